/*
 * Makes repeatable pseudo-random input for the draw and texture workloads. One small generator
 * feeds the vertex builders and the byte filler, each starting from a fixed or given seed, so runs
 * see the same data. The vertex and index builders keep their results in static maps by size, so
 * only the first request for a size pays for the building.
 */
#include "BenchData.h"

#include <cmath>
#include <map>

namespace velk_bench {

using namespace CorvaleNS;

namespace {

std::uint32_t Next(std::uint32_t& state)
{
    // Unsigned arithmetic wraps at 2^32, which the sequence depends on.
    state = state * 1664525u + 1013904223u;
    return state;
}

float Unit(std::uint32_t& state)
{
    // The upper 24 bits fit a float exactly. 0 gives -1, 2^23 gives 0, and 1 is never reached.
    return static_cast<float>(Next(state) >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
}

} // namespace

void FillPattern(std::uint8_t* data, std::size_t bytes, std::uint32_t seed)
{
    for (std::size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<std::uint8_t>(Next(seed) >> 24);
}

const std::vector<TVertexPN>& PNVertices(std::size_t count)
{
    static std::map<std::size_t, std::vector<TVertexPN>> cache;
    std::vector<TVertexPN>& v = cache[count];
    // A new map entry is empty, so any count but 0 is built here once.
    if (v.size() != count) {
        std::uint32_t s = 12345;
        v.resize(count);
        float cx = 0, cy = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (i % 3 == 0) {
                cx = Unit(s);
                cy = Unit(s);
            }
            float nx = Unit(s), ny = Unit(s), nz = 1.0f;
            const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            v[i] = {cx + 0.05f * Unit(s), cy + 0.05f * Unit(s), 0.5f * Unit(s), nx / len, ny / len, nz / len};
        }
    }
    return v;
}

const std::vector<TVertexPCT>& PCTVertices(std::size_t count)
{
    static std::map<std::size_t, std::vector<TVertexPCT>> cache;
    std::vector<TVertexPCT>& v = cache[count];
    if (v.size() != count) {
        std::uint32_t s = 54321;
        v.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            v[i] = {Unit(s), Unit(s), 0.5f * Unit(s), Next(s), 0.5f + 0.5f * Unit(s), 0.5f + 0.5f * Unit(s)};
    }
    return v;
}

// vertexCount must lie between 1 and 65536: zero breaks the remainder, and larger values lose bits
// in the cast.
const std::vector<std::uint16_t>& Indices(std::size_t count, std::size_t vertexCount)
{
    static std::map<std::pair<std::size_t, std::size_t>, std::vector<std::uint16_t>> cache;
    std::vector<std::uint16_t>& v = cache[{count, vertexCount}];
    if (v.size() != count) {
        v.resize(count);
        // A stride prime to the vertex count visits the vertices out of order,
        // as a mesh's triangles do.
        for (std::size_t i = 0; i < count; ++i)
            v[i] = static_cast<std::uint16_t>((i * 40503u) % vertexCount);
    }
    return v;
}

} // namespace velk_bench
