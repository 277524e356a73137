# AddressSanitizer and UndefinedBehaviorSanitizer over every target of the
# build: the "asan" preset (gcc, the whole test suite) and the "fuzz" preset
# (clang, the fuzz targets) include this file after project(). Any report ends
# the program with a failure, so a test or fuzz input that provokes one fails.
set(VELK_SANITIZERS ON)
add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined)

# The alignment check alone is narrowed: the engine's ABI lays IRenderer,
# COGLRenderer, CImage and the other host classes out with 1-byte packing, so
# members such as COGLRenderer::m_extensions (a std::string) sit at odd
# addresses and every call on them is a "member call on misaligned address"
# by the letter of the language. x86 reads them correctly and the packing is
# deliberate; every other UBSan check stays on.
add_compile_options(-fno-sanitize=alignment)

# Fuzzing: the plug-in and the host are instrumented for coverage; only the
# fuzz programs link libFuzzer's main (tests/fuzz/CMakeLists.txt).
if(VELK_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# GCC's -Wmismatched-new-delete misfires in this build only: with the
# sanitizers' instrumentation it inlines a test's own replacement of the
# global operator delete (which calls free) and then reports free() on memory
# from operator new as mismatched, though both replacements are a matched pair.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-mismatched-new-delete)
endif()
