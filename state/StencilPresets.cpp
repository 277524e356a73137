// Stencil and shadow-volume pass presets.
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"

namespace CorvaleNS {

void COGLRenderer::ClearStencil() {}
void COGLRenderer::BeginStencilMask() {}
void COGLRenderer::ApplyStencilMask() {}
void COGLRenderer::BackVolumeDepth() {}
void COGLRenderer::BackVolumeIncrement() {}
void COGLRenderer::BackVolumeDecrement() {}
void COGLRenderer::BackVolumeResolve() {}
void COGLRenderer::DepthOverwrite() {}
void COGLRenderer::FrontVolumeDepth() {}
void COGLRenderer::FrontVolumeIncrement() {}
void COGLRenderer::FrontVolumeDecrement() {}
void COGLRenderer::FrontVolumeResolve() {}

} // namespace CorvaleNS
