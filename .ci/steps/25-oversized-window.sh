#!/usr/bin/env bash
# CI: the sample host's on-screen window larger than the screen (1200x900 on
# a 1024x768 virtual screen). Reading such a window back raises an X error;
# the program must say so, still tear down (Shutdown's lines on stderr),
# keep its captures and leave no picture of the window.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/env.sh

source .ci/packages.sh
velk_install_missing xvfb xauth

cmake --preset default
cmake --build --preset default -j "$JOBS" --target velk_sample VelkOpenGL

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
xvfb-run -a -s "-screen 0 1024x768x24" \
    ./build/default/examples/velk_sample --window --frames 3 --size 1200x900 --output "$scratch/big.bmp" \
    > "$scratch/out.txt" 2> "$scratch/err.txt" || status=$?
cat "$scratch/out.txt" "$scratch/err.txt"
fail() { echo "25-oversized-window: $*" >&2; exit 1; }
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "on screen" "$scratch/out.txt" || fail "no on-screen window"
grep -q "BadMatch" "$scratch/err.txt" || fail "the X error is not reported"
grep -q "^\[3D\] Lib" "$scratch/err.txt" || fail "Shutdown did not run"
[ -s "$scratch/bigCapture.ppm" ] || fail "no capture"
[ ! -e "$scratch/bigWindow.ppm" ] || fail "a window picture was left"
echo "25-oversized-window: passed"
