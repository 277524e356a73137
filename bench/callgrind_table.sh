#!/usr/bin/env bash
# The table of velk_bench in instructions instead of time: for each workload
# and way, the instructions (Ir) one iteration executes in user space, from
# bench/callgrind_per_call.sh, with the ratios plug-in/raw and plug-in/floor.
# The counts do not move with the machine's load; the kernel's share (system
# calls: the captures' file writes) is not in them.
#
#   bench/callgrind_table.sh [velk_bench] [parallel jobs]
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

while read -r workload ways few many; do
    for way in ${ways//,/ }; do
        echo "$workload $way $few $many"
    done
done < "$work/plan" |
    xargs -P "$jobs" -L 1 sh -c 'bench/callgrind_per_call.sh "$0" "$1" "$2" "$3" "'"$bench"'" > "'"$work"'/$0.$1.txt" 2>&1' || true

total() {  # workload way -> Ir per iteration, or -
    local f="$work/$1.$2.txt"
    [ -f "$f" ] && awk '/^== / { print $3; exit }' "$f" || echo -
}

printf "| %-28s | %12s | %12s | %12s | %11s | %13s |\n" workload plug-in raw floor plug-in/raw plug-in/floor
printf "|%s|%s|%s|%s|%s|%s|\n" "$(printf '%.0s-' {1..30})" "$(printf '%.0s-' {1..14})" "$(printf '%.0s-' {1..14})" \
    "$(printf '%.0s-' {1..14})" "$(printf '%.0s-' {1..13})" "$(printf '%.0s-' {1..15})"
while read -r workload ways few many; do
    p=$(total "$workload" plugin)
    r=$(total "$workload" raw)
    f=-
    [[ $ways == *floor* ]] && f=$(total "$workload" floor)
    ratio() { [[ $1 =~ ^[0-9]+$ && $2 =~ ^[0-9]+$ && $2 -gt 0 ]] && awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }' || echo -; }
    printf "| %-28s | %12s | %12s | %12s | %11s | %13s |\n" "$workload" "$p" "$r" "$f" "$(ratio "$p" "$r")" "$(ratio "$p" "$f")"
done < "$work/plan"
echo
echo "Per-function detail: $work/<workload>.<way>.txt"
