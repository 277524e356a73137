#!/usr/bin/env bash
# Where an iteration of one workload spends its instructions, each way: two
# callgrind runs with fixed iteration counts, collecting only inside the
# benchmark bodies, subtracted, so that each body's set-up cancels out. The
# counts do not depend on the machine's load, which the timings do.
#
#   bench/callgrind_per_call.sh <workload> [ways] [few] [many] [velk_bench]
#   e.g. bench/callgrind_per_call.sh setcolor_changing_x16 "plugin floor raw"
#   VELK_BENCH_ARGS="--velk_plugin=/path/to/libVelkOpenGL.so" bench/callgrind_per_call.sh ...
#
# Prints, per way, the instructions (Ir) of one iteration and the functions
# that take the most of them (the kernel's share, system calls, is not
# counted: see strace -c for those).
set -euo pipefail
cd "$(dirname "$0")/.."

workload=$1
ways=${2:-"plugin raw floor"}
few=${3:-2}
many=${4:-10}
bench=${5:-./build/release/bench/velk_bench}
work=$(mktemp -d /tmp/velk_callgrind.XXXXXX)
export LP_NUM_THREADS=2

profile() {  # way, iterations -> "Ir function" lines (self cost)
    local out="$work/$1.$2.out"
    valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='*LambdaBenchmark*::Run(*' "$bench" \
        --benchmark_filter="^$workload/$1/" --benchmark_repetitions=1 \
        --benchmark_enable_random_interleaving=false --velk_iterations="$2" ${VELK_BENCH_ARGS:-} >/dev/null 2>&1 || true
    callgrind_annotate --inclusive=no --threshold=100 "$out" 2>/dev/null |
        awk 'match($0, /^ *[0-9,]+ +\( *[0-9.]+%\) +/) {
                 ir = $1; gsub(",", "", ir); print ir "\t" substr($0, RLENGTH + 1) }'
}

for way in $ways; do
    # A first run fills Mesa's on-disk shader cache: otherwise the first run
    # of a new workload compiles (and stores) what the second only loads,
    # and the subtraction goes wrong, below zero even. (Without the cache,
    # MESA_SHADER_CACHE_DISABLE, llvmpipe compiles at moments that differ
    # from run to run.)
    profile "$way" "$few" > /dev/null
    profile "$way" "$few" > "$work/a"
    profile "$way" "$many" > "$work/b"
    awk -F'\t' -v n=$((many - few)) '
        NR == FNR { a[$2] = $1; next }
        { d = ($1 - a[$2]) / n; if ($2 ~ /PROGRAM TOTALS/) printf "%.0f\ttotal\n", d; else if (d >= 0.5 || d <= -0.5) printf "%.1f\t%s\n", d, $2 }
        ' "$work/a" "$work/b" | sort -t$'\t' -k1,1 -g -r > "$work/d"
    # Functions that cost less in the longer run come last, below zero: work
    # (shader compilation, say) that only the shorter run did.
    printf "== %s: %s Ir per iteration\n" "$way" "$(awk -F'\t' '$2 == "total" { print $1 }' "$work/d")"
    grep -v $'\ttotal$' "$work/d" | head -"${TOP:-12}" | awk -F'\t' '{ printf "%12s  %s\n", $1, $2 }'  || true
done
rm -rf "$work"
