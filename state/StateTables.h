// The engine's render-state enumerations and the OpenGL values they stand
// for: one dense table per enumeration whose values map to values, its
// length tied to the enumeration, each read through FindRow
// (resources/TableLookup.h). A value outside its table finds no row, and the
// operation that asked does nothing.
#pragma once

#include "host/Types.h"
#include "platform/GL.h"
#include "resources/TableLookup.h"

#include <cstdint>
#include <iterator>

namespace CorvaleNS {
namespace state {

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

// TRenderState and TFillMode choose an action, not a value: SetRenderState
// and SetFillMode switch on them directly, and a value outside the
// enumeration falls to the switch's default, which does nothing.

// TMatrixKind -> the stack glMatrixMode selects and the name GetMatrix reads.
struct TMatrixModeRow {
    GLenum mode;
    GLenum query;
};

inline constexpr TMatrixModeRow kMatrixModes[] = {
    {GL_MODELVIEW, GL_MODELVIEW_MATRIX},    // MATRIX_MODELVIEW
    {GL_PROJECTION, GL_PROJECTION_MATRIX},  // MATRIX_PROJECTION
    {GL_TEXTURE, GL_TEXTURE_MATRIX},        // MATRIX_TEXTURE0
    {GL_TEXTURE, GL_TEXTURE_MATRIX},        // MATRIX_TEXTURE1
    {GL_TEXTURE, GL_TEXTURE_MATRIX},        // MATRIX_TEXTURE2
    {GL_TEXTURE, GL_TEXTURE_MATRIX},        // MATRIX_TEXTURE3
};
static_assert(std::size(kMatrixModes) == MATRIX_TEXTURE3 + 1, "one matrix mode per TMatrixKind");

// TCombineOp -> the half of the combiner it programs (colour or alpha, with
// the texture-environment names of that half) and its function.
struct TCombineHalf {
    GLenum combine;
    GLenum source0;
    GLenum source1;
    GLenum operand0;
    GLenum operand1;
    GLint operand;  // what both operands read of their source
};

inline constexpr TCombineHalf kColorHalf = {GL_COMBINE_RGB_ARB, GL_SOURCE0_RGB_ARB, GL_SOURCE1_RGB_ARB,
                                            GL_OPERAND0_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR};
inline constexpr TCombineHalf kAlphaHalf = {GL_COMBINE_ALPHA_ARB, GL_SOURCE0_ALPHA_ARB, GL_SOURCE1_ALPHA_ARB,
                                            GL_OPERAND0_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA};

struct TCombineOpRow {
    const TCombineHalf* half;
    GLint function;
};

inline constexpr TCombineOpRow kCombineOps[] = {
    {&kColorHalf, GL_REPLACE},   // COMBINE_COLOR_REPLACE
    {&kColorHalf, GL_ADD},       // COMBINE_COLOR_ADD
    {&kColorHalf, GL_MODULATE},  // COMBINE_COLOR_MODULATE
    {&kAlphaHalf, GL_REPLACE},   // COMBINE_ALPHA_REPLACE
    {&kAlphaHalf, GL_ADD},       // COMBINE_ALPHA_ADD
    {&kAlphaHalf, GL_MODULATE},  // COMBINE_ALPHA_MODULATE
};
static_assert(std::size(kCombineOps) == COMBINE_ALPHA_MODULATE + 1, "one row per TCombineOp");

// TCombineArg -> the combiner source.
inline constexpr GLint kCombineSources[] = {
    GL_PRIMARY_COLOR_ARB,  // COMBINE_ARG_PRIMARY
    GL_TEXTURE,            // COMBINE_ARG_TEXTURE
    GL_PREVIOUS_ARB,       // COMBINE_ARG_PREVIOUS
    GL_CONSTANT_ARB,       // COMBINE_ARG_CONSTANT
};
static_assert(std::size(kCombineSources) == COMBINE_ARG_CONSTANT + 1, "one source per TCombineArg");

} // namespace state
} // namespace CorvaleNS
