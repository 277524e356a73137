// Texture stages: binding and the combiners.
#include "context/Extensions.h"
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"
#include "resources/OGLTexture.h"

#include <cstdint>
#include <iterator>

namespace CorvaleNS {

namespace {

// The texture-environment names of one half of the combiner.
struct TCombineHalf {
    GLenum combine;
    GLenum source0;
    GLenum source1;
    GLenum operand0;
    GLenum operand1;
    GLint operand;  // what both operands read of their source
};

constexpr TCombineHalf kColorHalf = {GL_COMBINE_RGB_ARB, GL_SOURCE0_RGB_ARB, GL_SOURCE1_RGB_ARB,
                                     GL_OPERAND0_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR};
constexpr TCombineHalf kAlphaHalf = {GL_COMBINE_ALPHA_ARB, GL_SOURCE0_ALPHA_ARB, GL_SOURCE1_ALPHA_ARB,
                                     GL_OPERAND0_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA};

struct TCombineOpInfo {
    const TCombineHalf* half;
    GLint function;
};

constexpr TCombineOpInfo kCombineOps[] = {
    {&kColorHalf, GL_REPLACE},   // COMBINE_COLOR_REPLACE
    {&kColorHalf, GL_ADD},       // COMBINE_COLOR_ADD
    {&kColorHalf, GL_MODULATE},  // COMBINE_COLOR_MODULATE
    {&kAlphaHalf, GL_REPLACE},   // COMBINE_ALPHA_REPLACE
    {&kAlphaHalf, GL_ADD},       // COMBINE_ALPHA_ADD
    {&kAlphaHalf, GL_MODULATE},  // COMBINE_ALPHA_MODULATE
};
static_assert(std::size(kCombineOps) == COMBINE_ALPHA_MODULATE + 1, "one row per combine op");

constexpr GLint kCombineSources[] = {
    GL_PRIMARY_COLOR_ARB,  // COMBINE_ARG_PRIMARY
    GL_TEXTURE,            // COMBINE_ARG_TEXTURE
    GL_PREVIOUS_ARB,       // COMBINE_ARG_PREVIOUS
    GL_CONSTANT_ARB,       // COMBINE_ARG_CONSTANT
};
static_assert(std::size(kCombineSources) == COMBINE_ARG_CONSTANT + 1, "one source per combine argument");

// Values outside the enumerations (negative ones too: the comparisons are
// unsigned) have no row: SetTextureCombine then does nothing at all.
const TCombineOpInfo* findCombineOp(TCombineOp op)
{
    const auto index = static_cast<std::uint32_t>(op);
    return index < std::size(kCombineOps) ? &kCombineOps[index] : nullptr;
}

const GLint* findCombineSource(TCombineArg arg)
{
    const auto index = static_cast<std::uint32_t>(arg);
    return index < std::size(kCombineSources) ? &kCombineSources[index] : nullptr;
}

// Steps shared by SetTexture and BindTexture, on the active unit.
void bindOnActiveUnit(ITextureBase* texture)
{
    if (texture != nullptr) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, static_cast<COGLTexture*>(texture)->GetGLName());
    } else {
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

} // namespace

void COGLRenderer::SetTexture(int stage, ITextureBase* texture)
{
    ext::ActiveTexture(static_cast<GLenum>(stage));
    bindOnActiveUnit(texture);
}

void COGLRenderer::BindTexture(int, ITextureBase* texture)
{
    // The stage argument is not used: the texture goes to the active unit.
    bindOnActiveUnit(texture);
}

void COGLRenderer::SetTextureCombine(int stage, TCombineOp op, TCombineArg input0, TCombineArg input1,
                                     const CColor& constant)
{
    const TCombineOpInfo* info = findCombineOp(op);
    const GLint* source0 = findCombineSource(input0);
    const GLint* source1 = findCombineSource(input1);
    if (info == nullptr || source0 == nullptr || source1 == nullptr)
        return;

    ext::ActiveTexture(static_cast<GLenum>(stage));
    // Texturing is switched on for the stage being programmed, after it is
    // selected: enabling it before would reach whichever unit happened to be
    // active, and leave the programmed stage off.
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    const TCombineHalf& half = *info->half;
    glTexEnvi(GL_TEXTURE_ENV, half.combine, info->function);
    glTexEnvi(GL_TEXTURE_ENV, half.source0, *source0);
    glTexEnvi(GL_TEXTURE_ENV, half.source1, *source1);
    glTexEnvi(GL_TEXTURE_ENV, half.operand0, half.operand);
    glTexEnvi(GL_TEXTURE_ENV, half.operand1, half.operand);

    // The host's argument is compared, not the OpenGL source.
    if (input0 == COMBINE_ARG_CONSTANT || input1 == COMBINE_ARG_CONSTANT) {
        float rgba[4];
        constant.ToFloat(rgba);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, rgba);
    }
}

} // namespace CorvaleNS
