// Host-side data the draw and texture workloads share: vertex vectors and
// index arrays made once per size, pixel data that is not all zero.
#pragma once

#include "host/Types.h"
#include "platform/GL.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velk_bench {

// 16-bit indices reach 65,536 vertices at most.
constexpr std::size_t kIndexedVertexCount = 65536;

// Small triangles scattered over the clip square, unit normals.
const std::vector<CorvaleNS::TVertexPN>& PNVertices(std::size_t count);
const std::vector<CorvaleNS::TVertexPCT>& PCTVertices(std::size_t count);
// count indices spread over vertexCount vertices.
const std::vector<std::uint16_t>& Indices(std::size_t count, std::size_t vertexCount);

// Fills bytes with a fixed pseudo-random pattern.
void FillPattern(std::uint8_t* data, std::size_t bytes, std::uint32_t seed);

} // namespace velk_bench
