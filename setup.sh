#!/usr/bin/env bash
# Set-up on a fresh Debian machine: installs the missing packages, configures
# and builds, then does what was asked.
#
#   ./setup.sh demo [options]   build, then render the sample scene headless
#   ./setup.sh test             build, then run every test
#   ./setup.sh bench            Release build, then the benchmark table
#   ./setup.sh build            build only
set -euo pipefail
cd "$(dirname "$0")"

command=${1:-build}
shift || true

source .ci/packages.sh
velk_install_missing cmake ninja-build g++ pkg-config \
    libgl1-mesa-dev libegl-dev libglu1-mesa-dev libgl1-mesa-dri libegl-mesa0 \
    libgtest-dev libgmock-dev libbenchmark-dev libstb-dev libx11-dev \
    apitrace imagemagick

export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
jobs=$(nproc)

case "$command" in
    build)
        cmake --preset default
        cmake --build --preset default -j "$jobs"
        ;;
    demo)
        cmake --preset default
        cmake --build --preset default -j "$jobs" --target velk_sample VelkOpenGL
        ./build/default/examples/velk_sample "$@"
        ;;
    test)
        cmake --preset default
        cmake --build --preset default -j "$jobs"
        ctest --preset default -j "$jobs"
        ;;
    bench)
        cmake --preset release
        cmake --build --preset release -j "$jobs"
        ./build/release/bench/velk_bench "$@"
        ;;
    *)
        echo "usage: $0 demo|test|bench|build" >&2
        exit 2
        ;;
esac
