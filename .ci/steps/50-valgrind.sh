#!/usr/bin/env bash
# CI: the plug-in's own test programs (build/default/tests/velk_test_*, and
# the fuzz corpus replays) once under valgrind memcheck. Any memcheck error or
# definite leak fails the step; tests/valgrind/mesa.supp keeps out the
# system's own start-up noise (loader, driver), never a frame of ours.
# --keep-debuginfo=yes keeps the driver's symbols for reports that come after
# the plug-in was unloaded.
#
# Left out, and why:
#   velk_test_capture_alloc, velk_test_declaration_alloc,
#     velk_test_context_alloc, velk_test_version_alloc: each refuses an
#     allocation through its own global operator new, which valgrind replaces
#     with its own (the sanitizer step runs them).
#   velk_test_long_runs: a hundred thousand resource lifetimes take far too
#     long under memcheck; the sanitizer step runs them with LeakSanitizer.
#   captures of a back buffer that nothing was drawn into (CaptureVga.*,
#     CaptureOps.PpmDerivedNames, CaptureFiles.PpmIsTheP6HeaderThenRowsTopDown,
#     the state model's capture rows, which check the state a capture leaves;
#     CaptureEdges.CapturesLargerThanOneBlockAreWrittenWhole, whose area lies
#     mostly beyond the window, where llvmpipe's read-back hands over bytes
#     of its tiles nothing wrote):
#     OpenGL leaves such pixels undefined, and memcheck rightly reports the
#     undefined bytes reaching the file.
#   Scenes/ReferenceScene.*: memcheck does not follow the flush-to-zero and
#     denormal modes llvmpipe sets, so the rendered pictures differ from the
#     references by more than their tolerance (with no memcheck error).
#   MissingEntryPoint.*: seventeen plug-in lives, each compiling llvmpipe's
#     shaders anew, take six minutes under memcheck; the sanitizer step runs it.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/env.sh

source .ci/packages.sh
velk_install_missing valgrind

build=${VELK_VALGRIND_BUILD:-build/default}
if [ ! -d "$build/tests" ]; then
    cmake --preset default
    cmake --build --preset default -j "$JOBS"
fi

logs=$(mktemp -d /tmp/velk-valgrind-XXXXXX)
exclude_programs="velk_test_capture_alloc velk_test_declaration_alloc velk_test_context_alloc velk_test_version_alloc velk_test_long_runs"
exclude_programs+=" velk_test_capture_header_alloc"  # its own operator new, as the two above
# The stand-in's context pool leaves the driver lists, queries and client
# state open on purpose before it recycles a context; what the driver keeps of
# them is its own (the asan suite runs the program with Mesa's leaks
# suppressed, ours not).
exclude_programs+=" velk_test_context_pool"
gtest_filter="-CaptureVga.*:CaptureOps.PpmDerivedNames:*CaptureFiles.PpmIsTheP6HeaderThenRowsTopDown*"
gtest_filter+=":*StateModel.LeavesWhatTheModelSays/Capture*:CaptureEdges.CapturesLargerThanOneBlockAreWrittenWhole"
gtest_filter+=":*ReferenceScene.*:MissingEntryPoint.*"

run_one() {
    local program=$1 logs=$2 filter=$3
    local name=${program##*/}
    local args=()
    case "$name" in
        velk_fuzz_replay_*) args=("$PWD/tests/fuzz/corpus/${name#velk_fuzz_replay_}") ;;
        *) args=("--gtest_filter=$filter") ;;
    esac
    if valgrind --tool=memcheck --keep-debuginfo=yes --error-exitcode=99 \
            --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite \
            --suppressions="$PWD/tests/valgrind/mesa.supp" --num-callers=40 \
            "$program" "${args[@]}" > "$logs/$name.log" 2>&1; then
        echo "valgrind $name: clean"
    else
        echo "valgrind $name: FAILED (log: $logs/$name.log)"
        grep -E "ERROR SUMMARY|FAILED" "$logs/$name.log" || true
        return 1
    fi
}
export -f run_one

programs=()
for program in "$build"/tests/velk_test_* "$build"/tests/fuzz/velk_fuzz_replay_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    case " $exclude_programs " in *" ${program##*/} "*) continue ;; esac
    programs+=("$program")
done

status=0
printf '%s\n' "${programs[@]}" |
    xargs -P "$JOBS" -I{} bash -c 'run_one "$@"' _ {} "$logs" "$gtest_filter" || status=1
echo "50-valgrind: ${#programs[@]} programs"
exit "$status"
