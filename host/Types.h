// Enumerations and records shared by the engine and its renderers.
// Every value crosses the interface as 32 bits on every platform.
#pragma once

#include <cstdint>

// How a rectangle meets another (CRectangle::Intersects).
enum TIntersection : std::int32_t {
    INT_IN = 0,          // the argument lies wholly inside
    INT_OUT = 1,         // the two do not meet
    INT_INTERSECTS = 2   // they overlap in part
};

namespace CorvaleNS {

enum TCapability : std::int32_t {
    CapGenerateMipmap = 0,
    CapS3tcCompression = 1,
    CapNonPowerOfTwo = 2
};

enum TPixelFormat : std::int32_t {
    PXF_L8 = 0,
    PXF_A8L8 = 1,
    PXF_A1R5G5B5 = 2,
    PXF_A4R4G4B4 = 3,
    PXF_R8G8B8 = 4,
    PXF_A8R8G8B8 = 5,
    PXF_DXTC1 = 6,
    PXF_DXTC3 = 7,
    PXF_DXTC5 = 8
};

enum TPrimitiveType : std::int32_t {
    PT_TRIANGLE_LIST = 0,
    PT_TRIANGLE_STRIP = 1,
    PT_TRIANGLE_FAN = 2,
    PT_LINE_LIST = 3,
    PT_LINE_STRIP = 4,
    PT_POINT_LIST = 5,
    PT_LINE_LOOP = 6,
    PT_QUAD_LIST = 7
};

enum TMatrixKind : std::int32_t {
    MATRIX_MODELVIEW = 0,
    MATRIX_PROJECTION = 1,
    MATRIX_TEXTURE0 = 2,
    MATRIX_TEXTURE1 = 3,
    MATRIX_TEXTURE2 = 4,
    MATRIX_TEXTURE3 = 5
};

enum TBlendFactor : std::int32_t {
    BF_SRC_ALPHA = 0,
    BF_ONE_MINUS_SRC_ALPHA = 1,
    BF_DST_ALPHA = 2,
    BF_ONE_MINUS_DST_ALPHA = 3,
    BF_SRC_COLOR = 4,
    BF_ONE_MINUS_SRC_COLOR = 5,
    BF_DST_COLOR = 6,
    BF_ONE_MINUS_DST_COLOR = 7,
    BF_ONE = 8,
    BF_ZERO = 9
};

enum TRenderState : std::int32_t {
    RS_DEPTH_WRITE = 0,
    RS_BLEND = 1
};

enum TFillMode : std::int32_t {
    FILL_SOLID = 0,
    FILL_OFFSET = 1,
    FILL_WIREFRAME = 3
};

enum TCombineOp : std::int32_t {
    COMBINE_COLOR_REPLACE = 0,
    COMBINE_COLOR_ADD = 1,
    COMBINE_COLOR_MODULATE = 2,
    COMBINE_ALPHA_REPLACE = 3,
    COMBINE_ALPHA_ADD = 4,
    COMBINE_ALPHA_MODULATE = 5
};

enum TCombineArg : std::int32_t {
    COMBINE_ARG_PRIMARY = 0,
    COMBINE_ARG_TEXTURE = 1,
    COMBINE_ARG_PREVIOUS = 2,
    COMBINE_ARG_CONSTANT = 3
};

enum TDeclUsage : std::int32_t {
    DECL_USAGE_POSITION = 0,
    DECL_USAGE_NORMAL = 1,
    DECL_USAGE_COLOR = 2,
    DECL_USAGE_TEXCOORD0 = 3,
    DECL_USAGE_TEXCOORD1 = 4,
    DECL_USAGE_TEXCOORD2 = 5,
    DECL_USAGE_TEXCOORD3 = 6
};

enum TDeclType : std::int32_t {
    DECL_TYPE_FLOAT1 = 0,
    DECL_TYPE_FLOAT2 = 1,
    DECL_TYPE_FLOAT3 = 2,
    DECL_TYPE_FLOAT4 = 3,
    DECL_TYPE_UBYTE4 = 4,
    DECL_TYPE_DOUBLE3 = 5
};

// Lock flags of IBufferBase::Lock.
enum : std::uint32_t {
    LOCK_READ_ONLY = 1,
    LOCK_WRITE_ONLY = 2
};

// Texture flags of IRenderer::CreateTexture.
enum : std::uint32_t {
    TEXTURE_MIPMAPS = 1
};

#pragma pack(push, 1)

struct TDeclarationElement {
    std::int32_t stream;
    TDeclUsage usage;
    TDeclType type;
};

struct TVertexP {
    float x, y, z;
};

struct TVertexPN {
    float x, y, z;
    float nx, ny, nz;
};

// colour: four bytes red, green, blue, alpha in memory order.
struct TVertexPCT {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

#pragma pack(pop)

static_assert(sizeof(TDeclarationElement) == 12, "three 32-bit fields");
static_assert(sizeof(TVertexP) == 12, "three floats");
static_assert(sizeof(TVertexPN) == 24, "six floats");
static_assert(sizeof(TVertexPCT) == 24, "six 32-bit words");

} // namespace CorvaleNS
