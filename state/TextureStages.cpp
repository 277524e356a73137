// Texture stages: binding and the combiners.
#include "context/Extensions.h"
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"
#include "resources/OGLTexture.h"
#include "resources/OwnObject.h"
#include "state/StateTables.h"

namespace CorvaleNS {

namespace {

// The name of a texture of this plug-in while its context lives; 0 for null,
// for a texture whose context is gone (its number may name another context's
// texture) and for an object that is not exactly a COGLTexture.
GLuint LiveTextureName(ITextureBase* texture)
{
    const COGLTexture* ours = AsOwnObject<const COGLTexture>(texture);
    return ours != nullptr ? ours->GetName().GetLiveName() : 0;
}

// Steps shared by SetTexture and BindTexture, on the active unit.
void BindOnActiveUnit(ITextureBase* texture)
{
    const GLuint name = LiveTextureName(texture);
    if (name != 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, name);
    } else {
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

} // namespace

void COGLRenderer::SetTexture(int stage, ITextureBase* texture)
{
    ext::ActiveTexture(static_cast<GLenum>(stage));
    BindOnActiveUnit(texture);
}

void COGLRenderer::BindTexture(int, ITextureBase* texture)
{
    // The stage argument is not used: the texture goes to the active unit.
    BindOnActiveUnit(texture);
}

void COGLRenderer::SetTextureCombine(int stage, TCombineOp op, TCombineArg input0, TCombineArg input1,
                                     const CColor& constant)
{
    // Values outside the enumerations have no row: nothing at all is done.
    const state::TCombineOpRow* info = FindRow(state::kCombineOps, op);
    const GLint* source0 = FindRow(state::kCombineSources, input0);
    const GLint* source1 = FindRow(state::kCombineSources, input1);
    if (info == nullptr || source0 == nullptr || source1 == nullptr)
        return;

    ext::ActiveTexture(static_cast<GLenum>(stage));
    // Texturing is switched on for the stage being programmed, after it is
    // selected: enabling it before would reach whichever unit happened to be
    // active, and leave the programmed stage off.
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    const state::TCombineHalf& half = *info->half;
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
