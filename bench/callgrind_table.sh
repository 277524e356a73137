#!/usr/bin/env bash
# The table of velk_bench in instructions instead of time: for each workload
# and way, the instructions (Ir) one iteration executes in user space, from
# bench/callgrind_per_call.sh, with the ratios plug-in/raw and plug-in/floor.
# The counts do not move with the machine's load; the kernel's share (system
# calls: the captures' file writes) is not in them.
#
# A row is made right and then checked. Made right: each job has a Mesa
# shader cache of its own (MESA_SHADER_CACHE_DIR), which its first run fills,
# so that jobs side by side neither share nor evict each other's entries (a
# shared cache once let llvmpipe compile inside the measured difference: rows
# of 139 M instead of 50 M, one below zero). Checked: a difference below zero,
# or one of which more than 0.5% are instructions of the shader compiler
# (libLLVM, gallivm: llvmpipe loading a cached shader still links it, a few
# thousand instructions in the largest rows), is refused: the row says
# "refused" and why, and the script ends with a failure.
#
#   bench/callgrind_table.sh [velk_bench] [parallel jobs]
#   VELK_TABLE_ONLY=<regex> bench/callgrind_table.sh ...   (the rows whose workload matches)
set -euo pipefail
cd "$(dirname "$0")/.."

bench=${1:-./build/release/bench/velk_bench}
jobs=${2:-6}
work=$(mktemp -d /tmp/velk_cgtable.XXXXXX)

# workload, ways, iterations of the short and of the long run
cat > "$work/plan" <<'EOF'
state_churn_55ops plugin,raw,floor 20 220
setcolor_same_x16 plugin,raw,floor 20 220
setcolor_changing_x16 plugin,raw,floor 20 220
buffered_1000_meshes plugin,raw,floor 1 3
realistic_frame plugin,raw,floor 2 6
immediate_pn_100k plugin,raw 1 3
immediate_indexed_pct_100k plugin,raw 1 3
arrays_pn_100 plugin,raw 20 120
arrays_pn_100k plugin,raw 1 3
user_indexed_300 plugin,raw 20 120
user_indexed_300_bound plugin,raw 20 120
texture_whole_1024 plugin,raw 2 6
texture_sub_256_of_1024 plugin,raw 5 25
texture_dxt1_1024 plugin,raw 5 25
texture_glu_mipmaps_1024 plugin,raw 1 3
capture_bmp_1920x1080 plugin,raw 1 3
capture_ppm_1920x1080 plugin,raw 1 3
EOF
grep -E "^(${VELK_TABLE_ONLY:-.*}) " "$work/plan" > "$work/rows" || { echo "no workload matches ${VELK_TABLE_ONLY:-}" >&2; exit 1; }
mv "$work/rows" "$work/plan"

while read -r workload ways few many; do
    for way in ${ways//,/ }; do
        echo "$workload $way $few $many"
    done
done < "$work/plan" |
    xargs -P "$jobs" -L 1 sh -c 'mkdir -p "'"$work"'/cache/$0.$1" &&
        MESA_SHADER_CACHE_DIR="'"$work"'/cache/$0.$1" TOP=1000000 \
        bench/callgrind_per_call.sh "$0" "$1" "$2" "$3" "'"$bench"'" > "'"$work"'/$0.$1.txt" 2>&1' || true

refused=()
# workload way -> Ir per iteration; "refused: why" for a difference that is
# not the iteration's alone; - when the job gave nothing.
total() {
    local f="$work/$1.$2.txt" ir compile
    [ -f "$f" ] || { echo -; return; }
    ir=$(awk '/^== / { print $3; exit }' "$f")
    [ -n "$ir" ] || { echo -; return; }
    # Compilation in either run counts: in the longer one it adds to the
    # difference, in the shorter one it is taken off it (a row too small).
    compile=$(awk '/^== /{ next } /libLLVM|gallivm|lp_build_|MCJIT/ { n += ($1 < 0 ? -$1 : $1) } END { printf "%.0f", n }' "$f")
    if [[ $ir == -* ]]; then
        echo "refused: below zero ($ir)"
    elif awk -v c="${compile:-0}" -v t="$ir" 'BEGIN { exit !(c > t * 0.005) }'; then
        echo "refused: $compile of its $ir Ir compiling"
    else
        echo "$ir"
    fi
}

printf "| %-28s | %12s | %12s | %12s | %11s | %13s |\n" workload plug-in raw floor plug-in/raw plug-in/floor
printf "|%s|%s|%s|%s|%s|%s|\n" "$(printf '%.0s-' {1..30})" "$(printf '%.0s-' {1..14})" "$(printf '%.0s-' {1..14})" \
    "$(printf '%.0s-' {1..14})" "$(printf '%.0s-' {1..13})" "$(printf '%.0s-' {1..15})"
while read -r workload ways few many; do
    p=$(total "$workload" plugin)
    r=$(total "$workload" raw)
    f=-
    [[ $ways == *floor* ]] && f=$(total "$workload" floor)
    for cell in "plugin:$p" "raw:$r" "floor:$f"; do
        [[ ${cell#*:} == refused* ]] && refused+=("$workload ${cell%%:*}: ${cell#*: }")
    done
    short() { [[ $1 == refused* ]] && echo refused || echo "$1"; }
    p=$(short "$p")
    r=$(short "$r")
    f=$(short "$f")
    ratio() { [[ $1 =~ ^[0-9]+$ && $2 =~ ^[0-9]+$ && $2 -gt 0 ]] && awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }' || echo -; }
    printf "| %-28s | %12s | %12s | %12s | %11s | %13s |\n" "$workload" "$p" "$r" "$f" "$(ratio "$p" "$r")" "$(ratio "$p" "$f")"
done < "$work/plan"
echo
echo "Per-function detail: $work/<workload>.<way>.txt"
if [ "${#refused[@]}" -gt 0 ]; then
    echo "Refused rows (the difference holds more than one iteration's work):"
    printf '  %s\n' "${refused[@]}"
    exit 1
fi
