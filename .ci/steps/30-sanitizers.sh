#!/usr/bin/env bash
# CI: the whole test suite a second time, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (gcc; "asan" preset, flags in
# cmake/Sanitizers.cmake). Any report fails its test. The run options are the
# preset's:
#   ASAN_OPTIONS  leaks detected; verify_asan_link_order=0 because the call
#                 trace tests record the ASan-built scenario program under
#                 apitrace, whose wrapper is preloaded ahead of the runtime;
#                 intercept_tls_get_addr=0 because LeakSanitizer's tracer
#                 misreads the dynamic TLS of Mesa's threads on some machines
#                 and dies at exit ("Tracer caught signal 11"); leaks are
#                 still found (a leak made on purpose fails the suite)
#   LSAN_OPTIONS  tests/sanitizers/lsan-mesa.supp keeps out what Mesa, the GL
#                 dispatch and apitrace leave behind, and nothing of ours;
#                 use_unaligned=1 sees the pointers held by packed classes
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/env.sh
cmake --preset asan
cmake --build --preset asan -j "$JOBS"
ctest --preset asan -j "$JOBS"
