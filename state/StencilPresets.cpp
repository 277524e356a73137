// Stencil and shadow-volume pass presets: fixed sequences of depth, colour
// mask, stencil and culled-face state. They switch depth testing through the
// virtual EnableDepthTest so that the renderer's member follows. None enables
// or disables face culling itself, and none sets the stencil write mask.
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"

namespace CorvaleNS {

namespace {

// Where the depth test passes, the stencil value is incremented; the volume's
// front faces are drawn (back faces culled).
void IncrementVolumeStencil()
{
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glCullFace(GL_BACK);
}

// The second half of the pair: decrement where the depth test passes, the
// volume's back faces drawn. Everything else stays as the increment left it.
void DecrementVolumeStencil()
{
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    glCullFace(GL_FRONT);
}

void ColourMask(GLboolean on)
{
    glColorMask(on, on, on, on);
}

} // namespace

void COGLRenderer::ClearStencil()
{
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
}

// Writes 1 into the stencil buffer wherever something is drawn, with colour
// and depth writes off.
void COGLRenderer::BeginStencilMask()
{
    ColourMask(GL_FALSE);
    glDepthMask(GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
}

// Draws colour and depth where the lowest stencil bit is not 1.
void COGLRenderer::ApplyStencilMask()
{
    glDepthMask(GL_TRUE);
    ColourMask(GL_TRUE);
    glStencilFunc(GL_NOTEQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void COGLRenderer::BackVolumeDepth()
{
    glDepthFunc(GL_LESS);
    this->EnableDepthTest(true);
    ColourMask(GL_FALSE);
    glCullFace(GL_FRONT);
}

void COGLRenderer::BackVolumeIncrement()
{
    IncrementVolumeStencil();
}

void COGLRenderer::BackVolumeDecrement()
{
    DecrementVolumeStencil();
}

// Colour where the lowest stencil bit is 1 (inside a volume), every fragment
// passing with depth testing off.
void COGLRenderer::BackVolumeResolve()
{
    glDepthMask(GL_TRUE);
    ColourMask(GL_TRUE);
    glStencilFunc(GL_NOTEQUAL, 0, 1);
    this->EnableDepthTest(false);
    glCullFace(GL_FRONT);
}

// Depth only, every fragment passing; the depth mask stays as it was.
void COGLRenderer::DepthOverwrite()
{
    ColourMask(GL_FALSE);
    this->EnableDepthTest(true);
    glDisable(GL_STENCIL_TEST);
    glDepthFunc(GL_ALWAYS);
}

void COGLRenderer::FrontVolumeDepth()
{
    glDepthFunc(GL_LESS);
    this->EnableDepthTest(true);
    ColourMask(GL_FALSE);
    glCullFace(GL_BACK);
}

void COGLRenderer::FrontVolumeIncrement()
{
    IncrementVolumeStencil();
}

void COGLRenderer::FrontVolumeDecrement()
{
    DecrementVolumeStencil();
}

// Colour where the lowest stencil bit is 0 (outside every volume).
void COGLRenderer::FrontVolumeResolve()
{
    glDepthMask(GL_TRUE);
    ColourMask(GL_TRUE);
    glStencilFunc(GL_EQUAL, 0, 1);
    this->EnableDepthTest(false);
    glCullFace(GL_BACK);
}

} // namespace CorvaleNS
