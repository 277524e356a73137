#!/usr/bin/env bash
# CI: the configuration most users build first, Release, with the tests and
# warnings as errors ("release-tests" preset: what a plain
# cmake -DCMAKE_BUILD_TYPE=Release gives, with -Werror): the optimiser's
# warnings differ from those of the other builds, and the whole suite runs on
# the optimised plug-in.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/env.sh

cmake --preset release-tests
cmake --build --preset release-tests -j "$JOBS"
ctest --preset release-tests -j "$JOBS"
