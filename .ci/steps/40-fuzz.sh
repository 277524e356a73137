#!/usr/bin/env bash
# CI: every libFuzzer target (tests/fuzz/fuzz_*.cpp, built by the "fuzz"
# preset with clang-14, AddressSanitizer and UndefinedBehaviorSanitizer) for a
# bounded time, starting from its committed seed corpus tests/fuzz/corpus/<name>/:
# the whole-program target host_program for 120 s (VELK_FUZZ_PROGRAM_SECONDS),
# the others for 60 s (VELK_FUZZ_SECONDS), JOBS of them side by side. A target whose
# source exists but whose program was not built fails the step, and so does a
# build with no fuzz program at all: nothing fuzzed is no pass.
# New inputs go to a scratch directory, so the work tree stays as it was.
# A crash, a sanitizer report, a broken rule of the target, a timeout or a
# leak fails the step; the input is printed and kept. Add it to the target's
# corpus: it then runs in every build as the test FuzzCorpus.<name>.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/env.sh

source .ci/packages.sh
velk_install_missing clang-14 libclang-rt-14-dev

cmake --preset fuzz
# Everything the preset builds, not only the fuzz programs: the whole build
# must link.
cmake --build --preset fuzz -j "$JOBS"

seconds=${VELK_FUZZ_SECONDS:-60}
program_seconds=${VELK_FUZZ_PROGRAM_SECONDS:-120}
work=$(mktemp -d /tmp/velk-fuzz-XXXXXX)
# No leak checks while fuzzing: LeakSanitizer's tracer, stopping the driver's
# threads, has crashed now and then (a fatal error of the tool, which
# libFuzzer blames on an empty input), both between inputs and in the final
# check at exit. -detect_leaks=0 turns off only the first; detect_leaks=0 in
# ASAN_OPTIONS turns off the second. The corpus, and every input that joins
# it, is replayed with leak checks in the sanitizer step (FuzzCorpus.*).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Every target source must have given its program.
status=0
targets=0
for source in tests/fuzz/fuzz_*.cpp; do
    [ -e "$source" ] || continue
    name=${source##*/fuzz_}
    name=${name%.cpp}
    targets=$((targets + 1))
    if [ ! -x "build/fuzz/tests/fuzz/velk_fuzz_$name" ]; then
        echo "fuzz $name: FAILED, no program build/fuzz/tests/fuzz/velk_fuzz_$name was built"
        status=1
    fi
done
if [ "$targets" -eq 0 ]; then
    echo "40-fuzz: FAILED, no fuzz target in tests/fuzz/"
    exit 1
fi

# The targets run side by side, each for its bounded time, at most JOBS at
# once (each fuzzer is one busy process).
pids=()
names=()
times=()
for program in build/fuzz/tests/fuzz/velk_fuzz_*; do
    [ -x "$program" ] || continue
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 1; done
    name=${program##*/velk_fuzz_}
    limit=$seconds
    [ "$name" = host_program ] && limit=$program_seconds
    mkdir -p "$work/$name/corpus" "$work/$name/crash"
    "$program" -max_total_time="$limit" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 -detect_leaks=0 \
        -artifact_prefix="$work/$name/crash/" "$work/$name/corpus" "$PWD/tests/fuzz/corpus/$name" \
        > "$work/$name/log" 2>&1 &
    pids+=($!)
    names+=("$name")
    times+=("$limit")
done
if [ "${#pids[@]}" -eq 0 ]; then
    echo "40-fuzz: FAILED, no fuzz program was built"
    exit 1
fi

# One figure of -print_final_stats from a target's log.
final_stat() { grep -o "stat::$2: *[0-9]*" "$work/$1/log" | grep -o '[0-9]*$' || echo "?"; }

for i in "${!pids[@]}"; do
    name=${names[$i]}
    if wait "${pids[$i]}"; then
        coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$work/$name/log" | tail -n 1 || echo "cov: ?")
        echo "fuzz $name: $(final_stat "$name" number_of_executed_units) inputs in ${times[$i]} s" \
             "($(final_stat "$name" average_exec_per_sec) a second, $coverage, $(final_stat "$name" new_units_added) new inputs," \
             "peak $(final_stat "$name" peak_rss_mb) MB), no failure"
    else
        status=1
        echo "fuzz $name: FAILED"
        tail -n 40 "$work/$name/log"
        for input in "$work/$name"/crash/*; do
            [ -e "$input" ] || continue
            echo "failing input: $input ($(stat -c %s "$input") bytes): copy it to tests/fuzz/corpus/$name/"
            od -A d -t x1 "$input" | head -n 8
        done
    fi
done
[ "$status" -eq 0 ] && rm -rf "$work"
exit "$status"
