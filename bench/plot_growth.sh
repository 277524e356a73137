#!/usr/bin/env bash
# Plots the growth curves of velk_bench: time against size, log-log, plug-in
# and raw, with a line of slope 1 (linear growth) through the largest
# plug-in point of each curve.
#
#   bench/plot_growth.sh [data file] [png]
#
# Without a data file it runs the growth workloads of the Release build
# first (./setup.sh bench builds it). Needs gnuplot (Debian: gnuplot-nox).
set -euo pipefail
cd "$(dirname "$0")/.."

data=${1:-}
png=${2:-docs/bench_growth.png}
if [ -z "$data" ]; then
    data=$(mktemp /tmp/velk_growth.XXXXXX)
    ./build/release/bench/velk_bench --benchmark_filter='^growth_' --velk_growth_data="$data"
fi
command -v gnuplot >/dev/null || { echo "plot_growth: gnuplot is missing (apt-get install gnuplot-nox)" >&2; exit 1; }

# The smallest and largest sizes of a curve and its largest plug-in point:
# "first last microseconds".
span() { awk -v c="$1" '$1 == c && $2 == "plugin" { if (first == "") first = $3; x = $3; y = $4 } END { print first, x, y }' "$data"; }

panel() {  # curve, title, x label
    read -r first x y < <(span "$1")
    cat <<EOF
set title "$2"
set xrange [($first) / 2.0 : ($x) * 2.0]
set xlabel "$3"
plot '$data' using 3:(strcol(1) eq "$1" && strcol(2) eq "plugin" ? \$4 : NaN) with linespoints lw 2 pt 7 lc rgb "#1f77b4" title "plug-in", \
     '$data' using 3:(strcol(1) eq "$1" && strcol(2) eq "raw" ? \$4 : NaN) with linespoints lw 2 pt 6 dt 2 lc rgb "#d62728" title "raw OpenGL", \
     ($y) * x / ($x) with lines dt 3 lc rgb "#555555" title "linear (slope 1)"
EOF
}

{
    cat <<EOF
set terminal pngcairo size 1400,1000 font "DejaVu Sans,11"
set output '$png'
set logscale xy
set grid
set key top left
set ylabel "time per call (us)"
set format x "10^{%L}"
set format y "10^{%L}"
set multiplot layout 2,2 title "velk\\\\_bench growth (medians; LP\\\\_NUM\\\\_THREADS=2)"
EOF
    panel growth_vertices "DrawPositionsNormals (glBegin/glEnd)" "vertices"
    panel growth_arrays "DrawPositionsNormalsArrays (temporary arrays)" "vertices"
    panel growth_capture_side "CapturePpm (square viewport)" "pixels"
    panel growth_texture_side "Update of a whole PXF\\\\_A8R8G8B8 texture" "texels"
    echo "unset multiplot"
} | gnuplot

echo "plot_growth: wrote $png"
