# 32-bit Windows with Debian's mingw-w64 cross compiler (g++-mingw-w64-i686).
# The posix thread model is required: GCC 12's win32 model has no std::mutex,
# which GoogleTest and the standard library's threads need.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(VELK_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VELK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELK_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${VELK_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${VELK_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${VELK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Floating point in SSE2 registers, as every 64-bit build does: the x87 unit's
# extended precision would round conversions such as value / 255 (single
# precision) differently and move procedural pictures' edges. Windows keeps
# the stack 4-byte aligned, so functions that need more realign it themselves.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")

# The compiler's runtime as DLLs in every module: the shared libgcc unwinder
# (libgcc_s_dw2-1.dll) knows the frames of every module that registers with
# it, so an exception thrown in the plug-in reaches a handler in the host;
# with libgcc linked into each module, each unwinder knew only its own frames
# and the runtime ended the program instead. libstdc++-6.dll and
# libwinpthread-1.dll come with it (one standard library for the plug-in and
# its host, one type_info per exception type). The top-level
# CMakeLists.txt copies them beside the programs (VELK_RUNTIME_DLLS).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-shared-libgcc")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-shared-libgcc")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-shared-libgcc")

# Programs built here run under 32-bit Wine (tests, test discovery).
find_program(VELK_WINE wine)
if(VELK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELK_WINE})
endif()

# The copy the Windows package carries (lib/cmake/VelkOpenGL/, beside
# VelkOpenGLConfig.cmake) adds the package's own prefix to the search root:
# a host configured with it finds find_package(VelkOpenGL) with nothing more
# said, wherever the package was unpacked.
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/VelkOpenGLConfig.cmake")
  get_filename_component(VELK_PACKAGE_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
  list(APPEND CMAKE_FIND_ROOT_PATH "${VELK_PACKAGE_PREFIX}")
endif()
