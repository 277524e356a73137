#!/usr/bin/env bash
# CI: the whole test suite a second time on Mesa's other software rasterizer,
# softpipe (GALLIUM_DRIVER=softpipe), so that no test leans on how llvmpipe
# happens to round, order or cache. The reference pictures come from the
# softpipe set (tests/reference/softpipe/, chosen from the context's renderer
# string); ReferenceSet.RasterizerIsTheOneAskedFor fails if Mesa did not give
# softpipe, so the step cannot pass on llvmpipe by mistake.
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)

export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
cmake --preset default
cmake --build --preset default -j "$(nproc)"
GALLIUM_DRIVER=softpipe ctest --preset default -j "$(nproc)"
echo "45-softpipe: $(( $(date +%s) - start )) s"
