#!/usr/bin/env bash
# CI: the on-screen path once, under a virtual X server. The reference test's
# screen-window case renders the full scene into an X11 window through EGL,
# presents it and reads back what the window shows, which must match the same
# frame rendered headless; then the sample host runs with --window and its
# window picture must match its own capture of the frame.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/env.sh

source .ci/packages.sh
velk_install_missing xvfb xauth

cmake --preset default
cmake --build --preset default -j "$JOBS" --target velk_test_reference_scenes velk_sample VelkOpenGL

xvfb-run -a -s "-screen 0 1024x768x24" env VELK_REQUIRE_DISPLAY=1 \
    ./build/default/tests/velk_test_reference_scenes --gtest_filter='ScreenWindow.*'

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
xvfb-run -a -s "-screen 0 1024x768x24" \
    ./build/default/examples/velk_sample --window --frames 10 --size 320x240 --output "$scratch/scene.bmp" \
    | tee "$scratch/log.txt"
grep -q "on screen" "$scratch/log.txt"
# Absolute-error count of pixels more than 1% apart; compare exits non-zero when any differ.
compare -metric AE -fuzz 1% "$scratch/sceneCapture.ppm" "$scratch/sceneWindow.ppm" "$scratch/difference.png"
echo
