#!/usr/bin/env bash
# Set-up on a fresh Debian machine: installs the packages the command needs
# and are missing, configures and builds, then does what was asked.
#
#   ./setup.sh demo [options]   build, then render the sample scene headless
#                               (--window without a display: under Xvfb)
#   ./setup.sh test             build, then run every test
#   ./setup.sh bench            Release build, then the benchmark table
#   ./setup.sh build            build only
#
# JOBS=N sets the build's and the tests' parallelism (default: every core;
# .ci/env.sh, shared with CI).
# Installing needs root or sudo; without either the script names the missing
# packages and stops.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")"
repo=$PWD

command=${1:-build}
shift || true

# What every build needs; the default build also configures the tests.
build_packages=(cmake ninja-build g++ pkg-config
    libgl1-mesa-dev libegl-dev libglu1-mesa-dev libgl1-mesa-dri libegl-mesa0
    libstb-dev libx11-dev)
test_libraries=(libgtest-dev libgmock-dev)

case "$command" in
    build)   packages=("${build_packages[@]}" "${test_libraries[@]}") ;;
    demo)    packages=("${build_packages[@]}" "${test_libraries[@]}") ;;
    # Call traces (apitrace) and the picture checks (ImageMagick's convert).
    test)    packages=("${build_packages[@]}" "${test_libraries[@]}" apitrace imagemagick) ;;
    bench)   packages=("${build_packages[@]}" libbenchmark-dev) ;;
    *)
        echo "usage: $0 demo|test|bench|build" >&2
        exit 2
        ;;
esac

# --window with no display: the sample runs under a virtual X server.
virtual_display=false
if [ "$command" = demo ] && [ -z "${DISPLAY:-}" ]; then
    for a in "$@"; do
        [ "$a" = --window ] && virtual_display=true
    done
fi
$virtual_display && packages+=(xvfb xauth)

source .ci/packages.sh
velk_install_missing "${packages[@]}"

source .ci/env.sh

case "$command" in
    build)
        cmake --preset default
        cmake --build --preset default -j "$JOBS"
        ;;
    demo)
        cmake --preset default
        cmake --build --preset default -j "$JOBS" --target velk_sample VelkOpenGL
        # From the caller's folder, so that a relative --output or --plugin
        # means what it says there.
        cd "$caller"
        if $virtual_display; then
            echo "No display: the window opens on a virtual X server (xvfb-run)."
            xvfb-run -a -s "-screen 0 1024x768x24" "$repo/build/default/examples/velk_sample" "$@"
        else
            "$repo/build/default/examples/velk_sample" "$@"
        fi
        ;;
    test)
        cmake --preset default
        cmake --build --preset default -j "$JOBS"
        ctest --preset default -j "$JOBS"
        ;;
    bench)
        cmake --preset release
        cmake --build --preset release -j "$JOBS"
        ./build/release/bench/velk_bench "$@"
        ;;
esac
