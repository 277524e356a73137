# The test suite on Windows, run under 32-bit Wine (CMAKE_CROSSCOMPILING_EMULATOR).

# Programs that cannot be built or run there:
# - call traces are recorded with apitrace over EGL, on Linux only: every
#   program that includes support/Trace.h;
# - programs written against Linux-only calls (dlfcn and nm).
set(VELK_LINUX_ONLY_TESTS test_plugin)

# Cases that cannot hold on Windows, each with its reason.
set(VELK_WINDOWS_SKIPPED_CASES
  # The plug-in links libgcc statically (no compiler runtime DLL): its
  # DWARF-2 unwinder knows only the DLL's own frames, so an exception thrown
  # in the DLL cannot reach the host's handler and the runtime terminates.
  ImmediateDraw.IndexPastTheEndThrowsWithThePrimitiveClosed
  ImmediateDraw.IndexByteSizes
  HostPlugin.LoadPluginThatThrowsLeavesTheLibraryClosed
  # Wine keeps the earlier context current after a failed wglMakeCurrent;
  # Windows, and the Linux stand-in with it, leaves none current.
  PlatformContexts.FailedMakeCurrentLeavesNoContextCurrent
)

function(velk_windows_test_sources list_var)
  set(sources ${${list_var}})
  list(FILTER sources EXCLUDE REGEX "/test_trace_[^/]*\\.cpp$")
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
  add_test(NAME ${target} COMMAND ${target} ${filter})
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "LP_NUM_THREADS=2;WINEDEBUG=-all" TIMEOUT 600)
endfunction()
