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

install(TARGETS Corvale VelkPlatform VelkOpenGL
  EXPORT VelkOpenGLTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(DEFINED VELK_RUNTIME_DLLS)
  install(FILES ${VELK_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The headers keep their folders: a host includes "host/Corvale.h", which
# includes "platform/Win32.h".
install(DIRECTORY host/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/host FILES_MATCHING PATTERN "*.h")
install(FILES platform/Win32.h platform/GL.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/platform)

install(EXPORT VelkOpenGLTargets NAMESPACE VelkOpenGL:: DESTINATION ${VELK_CMAKE_DIR})
configure_package_config_file(cmake/VelkOpenGLConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VelkOpenGLConfig.cmake
  INSTALL_DESTINATION ${VELK_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VelkOpenGLConfigVersion.cmake
  VERSION ${VELK_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VelkOpenGLConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/VelkOpenGLConfigVersion.cmake
  DESTINATION ${VELK_CMAKE_DIR})

# The README with the pages it links (docs/, the host writer's guide among
# them), laid out as in the repository so that every link resolves, and the
# smallest host, as a project of its own.
install(FILES README.md DESTINATION ${VELK_DOC_DIR})
file(GLOB VELK_DOC_PAGES ${CMAKE_CURRENT_SOURCE_DIR}/docs/*.md ${CMAKE_CURRENT_SOURCE_DIR}/docs/*.png)
install(FILES ${VELK_DOC_PAGES} DESTINATION ${VELK_DOC_DIR}/docs)
install(FILES examples/minimal_host.cpp examples/host_project/CMakeLists.txt
  DESTINATION ${VELK_DOC_DIR}/minimal_host)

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
