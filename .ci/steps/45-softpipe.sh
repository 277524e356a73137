#!/usr/bin/env bash
# CI: the whole test suite a second time on Mesa's other software rasterizer,
# softpipe (GALLIUM_DRIVER=softpipe), so that no test leans on how llvmpipe
# happens to round, order or cache. The reference pictures come from the
# softpipe set (tests/reference/softpipe/, chosen from the context's renderer
# string); ReferenceSet.RasterizerIsTheOneAskedFor fails if Mesa did not give
# softpipe, so the step cannot pass on llvmpipe by mistake.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/env.sh

cmake --preset default
cmake --build --preset default -j "$JOBS"
GALLIUM_DRIVER=softpipe ctest --preset default -j "$JOBS"
