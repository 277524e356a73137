# The test suite on Windows, run under 32-bit Wine (CMAKE_CROSSCOMPILING_EMULATOR).

# Programs that cannot be built or run there:
# - call traces are recorded with apitrace over EGL, on Linux only: every
#   program that includes support/Trace.h;
# - programs written against Linux-only calls (dlfcn and nm): test_plugin,
#   whose check of the exports .ci/steps/60-windows.sh makes on the DLL with
#   objdump instead (the host's loader, CPlugin, and its error paths are
#   tested in test_host, which runs here);
# - test_context_pool: the context pool is the Linux stand-in's (SetContextPool
#   does nothing on Windows).
set(VELK_LINUX_ONLY_TESTS test_plugin test_context_pool)
# Replaces driver and GLU functions by the program's own definitions, which
# the loaded plug-in reaches first on Linux only.
list(APPEND VELK_LINUX_ONLY_TESTS test_texture_driver_answers)

# Cases that cannot hold on Windows, each with its reason. (The exceptions
# that leave the plug-in reach the host there too, now that every module
# shares the compiler's runtime DLLs: those cases run.)
set(VELK_WINDOWS_SKIPPED_CASES
  # ImageMagick's identify, the independent reader of the capture files, is
  # a Linux program.
  *CaptureFiles.AnIndependentReaderSeesTheFrame*
  # The count of write system calls is Linux's (/proc/self/io); under Wine it
  # counts Wine's own calls of the process too.
  CaptureVga.FilesGoOutInLargeWrites
  # Wine keeps the earlier context current after a failed wglMakeCurrent;
  # Windows, and the Linux stand-in with it, leaves none current.
  PlatformContexts.FailedMakeCurrentLeavesNoContextCurrent
)

function(velk_windows_test_sources list_var)
  set(sources ${${list_var}})
  # Programs for Windows alone, in tests/windows/.
  file(GLOB windows_only CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/test_*.cpp)
  if(NOT TARGET velk_sample)
    list(FILTER windows_only EXCLUDE REGEX "/test_windows_sample\\.cpp$")
  endif()
  list(APPEND sources ${windows_only})
  list(FILTER sources EXCLUDE REGEX "/test_[^/]*_calls\\.cpp$")
  foreach(name ${VELK_LINUX_ONLY_TESTS})
    list(FILTER sources EXCLUDE REGEX "/${name}\\.cpp$")
  endforeach()
  set(kept)
  foreach(source ${sources})
    file(STRINGS ${source} traces REGEX "#include \"support/Trace\\.h\"")
    if(NOT traces)
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(${list_var} ${kept} PARENT_SCOPE)
endfunction()

# One Wine process per program: starting Wine for each case would cost more
# than the cases themselves.
function(velk_add_windows_test target)
  set(filter)
  if(VELK_WINDOWS_SKIPPED_CASES)
    list(JOIN VELK_WINDOWS_SKIPPED_CASES ":" skipped)
    set(filter "--gtest_filter=-${skipped}")
  endif()
  if(target STREQUAL velk_test_windows_sample)
    # Runs velk_sample.exe itself and compares its capture with a reference.
    target_link_libraries(${target} PRIVATE velk_scenes)
    add_dependencies(${target} velk_sample)
  endif()
  add_test(NAME ${target} COMMAND ${target} ${filter})
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "LP_NUM_THREADS=2;WINEDEBUG=-all" TIMEOUT 600)
endfunction()
