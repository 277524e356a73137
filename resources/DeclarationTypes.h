// The declaration-type table: for each TDeclType the bytes one element takes
// in a vertex, its component count, the OpenGL type of its components and the
// client arrays OpenGL takes it for; and, for each TDeclUsage, the array an
// element of that usage feeds. CreateDeclaration reads them once per element
// (the size for the offsets, the rest for the array the element feeds);
// SetVertexBuffer reads what the declaration kept.
#pragma once

#include "host/Types.h"
#include "platform/GL.h"
#include "resources/TableLookup.h"

#include <cstdint>
#include <iterator>

namespace CorvaleNS {

// The client arrays a declaration can feed, as bits of a set.
enum TClientArray : std::uint8_t {
    ARRAY_NONE = 0,
    ARRAY_VERTEX = 1,
    ARRAY_NORMAL = 2,
    ARRAY_COLOR = 4,
    ARRAY_TEXCOORD = 8,
    ARRAY_ALL = 15,
};

struct TDeclTypeRow {
    std::uint32_t bytes;
    GLint components;
    GLenum glType;
    // The arrays whose pointer call takes this type. OpenGL refuses positions
    // of one component or of bytes, normals of unsigned bytes, colours of
    // fewer than three components and texture coordinates of bytes: the call
    // fails and leaves the array's earlier pointer, often none (address 0),
    // which a draw would then read. Such an element feeds nothing.
    std::uint8_t arrays;
};

inline constexpr TDeclTypeRow kDeclTypes[] = {
    {4, 1, GL_FLOAT, ARRAY_NORMAL | ARRAY_TEXCOORD},                             // DECL_TYPE_FLOAT1
    {8, 2, GL_FLOAT, ARRAY_VERTEX | ARRAY_NORMAL | ARRAY_TEXCOORD},              // DECL_TYPE_FLOAT2
    {12, 3, GL_FLOAT, ARRAY_ALL},                                                // DECL_TYPE_FLOAT3
    {16, 4, GL_FLOAT, ARRAY_ALL},                                                // DECL_TYPE_FLOAT4
    {4, 4, GL_UNSIGNED_BYTE, ARRAY_COLOR},                                       // DECL_TYPE_UBYTE4
    {24, 3, GL_DOUBLE, ARRAY_ALL},                                               // DECL_TYPE_DOUBLE3
};
static_assert(std::size(kDeclTypes) == DECL_TYPE_DOUBLE3 + 1, "one row per declaration type");

// Every set of texture coordinates feeds unit 0's array, the one unit the
// engine's buffered meshes are textured through; with several sets in a
// stream the last one is in effect.
inline constexpr std::uint8_t kDeclUsageArrays[] = {
    ARRAY_VERTEX,    // DECL_USAGE_POSITION
    ARRAY_NORMAL,    // DECL_USAGE_NORMAL
    ARRAY_COLOR,     // DECL_USAGE_COLOR
    ARRAY_TEXCOORD,  // DECL_USAGE_TEXCOORD0
    ARRAY_TEXCOORD,  // DECL_USAGE_TEXCOORD1
    ARRAY_TEXCOORD,  // DECL_USAGE_TEXCOORD2
    ARRAY_TEXCOORD,  // DECL_USAGE_TEXCOORD3
};
static_assert(std::size(kDeclUsageArrays) == DECL_USAGE_TEXCOORD3 + 1, "one array per declaration usage");

// The array an element of this usage and type feeds, or ARRAY_NONE: a usage
// above 6 feeds none, nor does a type its array cannot take.
inline std::uint8_t ArrayFed(TDeclUsage usage, const TDeclTypeRow& type)
{
    const std::uint8_t* array = FindRow(kDeclUsageArrays, usage);
    return array != nullptr ? static_cast<std::uint8_t>(*array & type.arrays) : std::uint8_t{ARRAY_NONE};
}

// A type outside the enumeration finds no row (FindRow): such an element is
// left out of a declaration, and never reaches an array pointer.

} // namespace CorvaleNS
