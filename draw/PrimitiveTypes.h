// The primitive types, their OpenGL modes and the rule that turns a count of
// primitives into a count of vertices or indices. Shared by every draw.
#pragma once

#include "host/Types.h"
#include "platform/GL.h"
#include "resources/TableLookup.h"

#include <cstdint>
#include <iterator>

namespace CorvaleNS {

struct TPrimitiveTypeRow {
    GLenum mode;
    std::uint32_t perPrimitive;  // vertices = perPrimitive * count + extra
    std::uint32_t extra;
};

// A fan of c triangles passes c + 1 vertices and a loop of c lines c + 1, not
// the c + 2 and c that OpenGL would need: the engine's meshes are counted so.
inline constexpr TPrimitiveTypeRow kPrimitiveTypes[] = {
    {GL_TRIANGLES, 3, 0},       // PT_TRIANGLE_LIST
    {GL_TRIANGLE_STRIP, 1, 2},  // PT_TRIANGLE_STRIP
    {GL_TRIANGLE_FAN, 1, 1},    // PT_TRIANGLE_FAN
    {GL_LINES, 2, 0},           // PT_LINE_LIST
    {GL_LINE_STRIP, 1, 1},      // PT_LINE_STRIP
    {GL_POINTS, 1, 0},          // PT_POINT_LIST
    {GL_LINE_LOOP, 1, 1},       // PT_LINE_LOOP
    {GL_QUADS, 4, 0},           // PT_QUAD_LIST
};
static_assert(std::size(kPrimitiveTypes) == PT_QUAD_LIST + 1, "one row per primitive type");
// A type outside the enumeration finds no row (FindRow): such a draw issues
// nothing.

// Vertices or indices handed to OpenGL for `count` primitives (32-bit arithmetic).
inline std::uint32_t PrimitiveVertexCount(const TPrimitiveTypeRow& rule, std::uint32_t count)
{
    return rule.perPrimitive * count + rule.extra;
}

} // namespace CorvaleNS
