// The immediate-draw workloads that the growth curves run as well, over a
// vertex count of their own.
#pragma once

#include "Session.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace velk_bench {

// count vertices through DrawPositionsNormals (glBegin/glEnd), or the same
// calls issued directly.
void PositionsNormals(benchmark::State& state, Way way, std::size_t count);
// count vertices through DrawPositionsNormalsArrays (temporary arrays, one
// glDrawArrays), or the host's records used as the arrays directly.
void PositionsNormalsArrays(benchmark::State& state, Way way, std::size_t count);

} // namespace velk_bench
