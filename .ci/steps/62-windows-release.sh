#!/usr/bin/env bash
# CI: the 32-bit Windows Release build with the tests and warnings as errors
# ("windows-release" preset, mingw-w64 i686). Built only: the suite runs under
# Wine on the RelWithDebInfo build of 60-windows.sh; this step catches what
# only the optimiser warns about in the Windows build.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/env.sh

source .ci/packages.sh
velk_install_missing cmake ninja-build googletest libstb-dev g++-mingw-w64-i686 wine wine32:i386
cmake --preset windows-release
cmake --build --preset windows-release -j "$JOBS"
