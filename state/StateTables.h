// The engine's render-state enumerations and the OpenGL values they stand
// for: one dense table per enumeration, its length tied to the enumeration.
// A value outside its table finds no row, and the operation that asked does
// nothing: the engine's values reach OpenGL only through these lookups.
#pragma once

#include "host/Types.h"
#include "platform/GL.h"

#include <cstdint>
#include <iterator>

namespace CorvaleNS {
namespace state {

// Index of value in a table of count rows, or -1 when it has none.
constexpr std::int32_t TableIndex(std::int32_t value, std::size_t count)
{
    return value >= 0 && static_cast<std::size_t>(value) < count ? value : -1;
}

// TBlendFactor -> glBlendFunc factor.
inline constexpr GLenum kBlendFactors[] = {
    GL_SRC_ALPHA,            // BF_SRC_ALPHA
    GL_ONE_MINUS_SRC_ALPHA,  // BF_ONE_MINUS_SRC_ALPHA
    GL_DST_ALPHA,            // BF_DST_ALPHA
    GL_ONE_MINUS_DST_ALPHA,  // BF_ONE_MINUS_DST_ALPHA
    GL_SRC_COLOR,            // BF_SRC_COLOR
    GL_ONE_MINUS_SRC_COLOR,  // BF_ONE_MINUS_SRC_COLOR
    GL_DST_COLOR,            // BF_DST_COLOR
    GL_ONE_MINUS_DST_COLOR,  // BF_ONE_MINUS_DST_COLOR
    GL_ONE,                  // BF_ONE
    GL_ZERO,                 // BF_ZERO
};
static_assert(std::size(kBlendFactors) == BF_ZERO + 1, "one blend factor per TBlendFactor");

// The OpenGL factor of a TBlendFactor; false (factor untouched) outside the table.
inline bool BlendFactor(TBlendFactor value, GLenum& factor)
{
    const std::int32_t i = TableIndex(value, std::size(kBlendFactors));
    if (i < 0)
        return false;
    factor = kBlendFactors[i];
    return true;
}

// TRenderState -> the capability it switches. Depth writes are no capability
// (glDepthMask), so SetRenderState answers RS_DEPTH_WRITE before the table.
inline constexpr GLenum kRenderStateCapabilities[] = {
    GL_NONE,   // RS_DEPTH_WRITE: glDepthMask, never looked up
    GL_BLEND,  // RS_BLEND
};
static_assert(std::size(kRenderStateCapabilities) == RS_BLEND + 1, "one capability per TRenderState");

// The capability of a TRenderState; false for RS_DEPTH_WRITE and outside the table.
inline bool RenderStateCapability(TRenderState value, GLenum& capability)
{
    const std::int32_t i = TableIndex(value, std::size(kRenderStateCapabilities));
    if (i <= RS_DEPTH_WRITE)
        return false;
    capability = kRenderStateCapabilities[i];
    return true;
}

// What a TFillMode does: set the polygon mode, add the fixed offset, or nothing.
enum class FillAction : std::uint8_t { None, PolygonMode, Offset };

struct TFillRow {
    FillAction action;
    GLenum polygonMode;  // for FillAction::PolygonMode
};

inline constexpr TFillRow kFillModes[] = {
    {FillAction::PolygonMode, GL_FILL},  // FILL_SOLID
    {FillAction::Offset, GL_NONE},       // FILL_OFFSET: the polygon mode stays
    {FillAction::None, GL_NONE},         // 2: unnamed, no effect
    {FillAction::PolygonMode, GL_LINE},  // FILL_WIREFRAME
};
static_assert(std::size(kFillModes) == FILL_WIREFRAME + 1, "one row per TFillMode value");

// The row of a TFillMode; the no-effect row outside the table.
inline const TFillRow& FillMode(TFillMode value)
{
    static constexpr TFillRow none{FillAction::None, GL_NONE};
    const std::int32_t i = TableIndex(value, std::size(kFillModes));
    return i < 0 ? none : kFillModes[i];
}

// TMatrixKind -> the stack glMatrixMode selects and the name GetMatrix reads.
struct TMatrixRow {
    GLenum mode;
    GLenum query;
};

inline constexpr TMatrixRow kMatrixModes[] = {
    {GL_MODELVIEW, GL_MODELVIEW_MATRIX},    // MATRIX_MODELVIEW
    {GL_PROJECTION, GL_PROJECTION_MATRIX},  // MATRIX_PROJECTION
    {GL_TEXTURE, GL_TEXTURE_MATRIX},        // MATRIX_TEXTURE0
    {GL_TEXTURE, GL_TEXTURE_MATRIX},        // MATRIX_TEXTURE1
    {GL_TEXTURE, GL_TEXTURE_MATRIX},        // MATRIX_TEXTURE2
    {GL_TEXTURE, GL_TEXTURE_MATRIX},        // MATRIX_TEXTURE3
};
static_assert(std::size(kMatrixModes) == MATRIX_TEXTURE3 + 1, "one matrix mode per TMatrixKind");

// The row of a TMatrixKind; null (the operation does nothing) outside the table.
inline const TMatrixRow* MatrixMode(TMatrixKind kind)
{
    const std::int32_t i = TableIndex(kind, std::size(kMatrixModes));
    return i < 0 ? nullptr : &kMatrixModes[i];
}

// The texture unit whose matrix a kind names, counted from GL_TEXTURE0_ARB;
// -1 for the model-view and projection kinds, which select no unit.
constexpr std::int32_t MatrixTextureUnit(TMatrixKind kind)
{
    return kind >= MATRIX_TEXTURE0 ? kind - MATRIX_TEXTURE0 : -1;
}

} // namespace state
} // namespace CorvaleNS
