# cmake --install: the host library, the platform layer, the plug-in and the
# public headers, with a CMake package configuration (find_package(VelkOpenGL)).
# CPack makes a .tar.gz of that tree on Linux and a .zip on Windows, where the
# sample host, Corvale.dll and the runtime DLLs of the build go beside the
# plug-in in bin/.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VELK_VERSION 1.0.0)
set(VELK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/VelkOpenGL)
set(VELK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/VelkOpenGL)

set_target_properties(VelkPlatform PROPERTIES EXPORT_NAME Platform)
set_target_properties(VelkOpenGL PROPERTIES EXPORT_NAME Plugin)
if(NOT WIN32)
  # The installed libraries find each other in their own folder.
  set_target_properties(Corvale VelkPlatform VelkOpenGL PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

# The headers go under a folder of the project's own (include/VelkOpenGL/host,
# include/VelkOpenGL/platform): "host" and "platform" are names an engine's
# own tree may well have. The installed targets name that folder as their
# include directory, in place of the plain include/ the build gives them, so
# a host still writes #include "host/Corvale.h".
set(VELK_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/VelkOpenGL)
foreach(target Corvale VelkPlatform)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  list(FILTER dirs EXCLUDE REGEX "^\\$<INSTALL_INTERFACE:")
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${dirs}")
endforeach()

if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # What a host must share with the DLLs (cmake/toolchain-mingw32.cmake says
  # why): SSE2 arithmetic, the 4-byte aligned stack of Windows, and the
  # compiler's runtime as DLLs, so that the plug-in's exceptions reach the
  # host. On the installed targets only; the build has them from the
  # toolchain file.
  target_compile_options(Corvale INTERFACE
    $<INSTALL_INTERFACE:-msse2;-mfpmath=sse;-mincoming-stack-boundary=2>)
  target_link_options(Corvale INTERFACE $<INSTALL_INTERFACE:-shared-libgcc>)
endif()

install(TARGETS Corvale VelkPlatform VelkOpenGL
  EXPORT VelkOpenGLTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${VELK_INCLUDE_DIR})
if(DEFINED VELK_RUNTIME_DLLS)
  install(FILES ${VELK_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The headers keep their folders: a host includes "host/Corvale.h", which
# includes "platform/Win32.h".
install(DIRECTORY host/ DESTINATION ${VELK_INCLUDE_DIR}/host FILES_MATCHING PATTERN "*.h")
install(FILES platform/Win32.h platform/GL.h DESTINATION ${VELK_INCLUDE_DIR}/platform)

install(EXPORT VelkOpenGLTargets NAMESPACE VelkOpenGL:: DESTINATION ${VELK_CMAKE_DIR})
configure_package_config_file(cmake/VelkOpenGLConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VelkOpenGLConfig.cmake
  INSTALL_DESTINATION ${VELK_CMAKE_DIR}
  PATH_VARS VELK_INCLUDE_DIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VelkOpenGLConfigVersion.cmake
  VERSION ${VELK_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VelkOpenGLConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/VelkOpenGLConfigVersion.cmake
  DESTINATION ${VELK_CMAKE_DIR})
if(WIN32)
  # The cross compiler's toolchain file travels with the DLLs it built: a host
  # built with it uses the same compiler and flags, and finds this package
  # (the installed copy adds its own prefix to the search root).
  install(FILES cmake/toolchain-mingw32.cmake DESTINATION ${VELK_CMAKE_DIR})
endif()

# pkg-config, for builds without CMake: pkg-config --cflags --libs velkopengl.
# The prefix is the file's own place, so an unpacked package works wherever
# it lies.
if(WIN32)
  set(VELK_PC_CFLAGS "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
  set(VELK_PC_LIBS "-shared-libgcc -L\${libdir} -lCorvale -lVelkPlatform -lopengl32 -lglu32 -lgdi32 -luser32")
  set(VELK_PC_PLUGIN "\${bindir}/VelkOpenGL.dll")
else()
  set(VELK_PC_CFLAGS "")
  set(VELK_PC_LIBS "-L\${libdir} -lCorvale -lVelkPlatform")
  set(VELK_PC_PLUGIN "\${libdir}/libVelkOpenGL.so")
endif()
configure_file(cmake/velkopengl.pc.in ${CMAKE_CURRENT_BINARY_DIR}/velkopengl.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/velkopengl.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The README with the pages it links (docs/, the host writer's guide among
# them), laid out as in the repository so that every link resolves, and the
# smallest host, as a project of its own.
install(FILES README.md DESTINATION ${VELK_DOC_DIR})
file(GLOB VELK_DOC_PAGES ${CMAKE_CURRENT_SOURCE_DIR}/docs/*.md ${CMAKE_CURRENT_SOURCE_DIR}/docs/*.png)
install(FILES ${VELK_DOC_PAGES} DESTINATION ${VELK_DOC_DIR}/docs)
install(FILES examples/minimal_host.cpp DESTINATION ${VELK_DOC_DIR}/examples)
install(FILES examples/host_project/CMakeLists.txt examples/host_project/shadow_host.cpp
  DESTINATION ${VELK_DOC_DIR}/examples/host_project)

set(CPACK_PACKAGE_NAME VelkOpenGL)
set(CPACK_PACKAGE_VENDOR Corvale)
set(CPACK_PACKAGE_VERSION ${VELK_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "OpenGL 1.x renderer plug-in of the Corvale engine")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${VELK_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
