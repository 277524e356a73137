// The declaration-type table: for each TDeclType the bytes one element takes
// in a vertex, its component count and the OpenGL type of its components.
// CreateDeclaration reads the size, SetVertexBuffer the count and the type.
#pragma once

#include "host/Types.h"
#include "platform/GL.h"
#include "resources/TableLookup.h"

#include <cstdint>
#include <iterator>

namespace CorvaleNS {

struct TDeclTypeInfo {
    std::uint32_t bytes;
    GLint components;
    GLenum glType;
};

inline constexpr TDeclTypeInfo kDeclTypes[] = {
    {4, 1, GL_FLOAT},           // DECL_TYPE_FLOAT1
    {8, 2, GL_FLOAT},           // DECL_TYPE_FLOAT2
    {12, 3, GL_FLOAT},          // DECL_TYPE_FLOAT3
    {16, 4, GL_FLOAT},          // DECL_TYPE_FLOAT4
    {4, 4, GL_UNSIGNED_BYTE},   // DECL_TYPE_UBYTE4
    {24, 3, GL_DOUBLE},         // DECL_TYPE_DOUBLE3
};
static_assert(std::size(kDeclTypes) == DECL_TYPE_DOUBLE3 + 1, "one row per declaration type");

// A type outside the enumeration finds no row (FindRow): such an element is
// left out of a declaration, and never reaches an array pointer.

} // namespace CorvaleNS
