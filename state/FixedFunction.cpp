// Fixed-function switches, lighting, colour, fill and offsets, blending.
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"

namespace CorvaleNS {

void COGLRenderer::EnableDepthTest(bool) {}
void COGLRenderer::SetDepthReadOnly(bool) {}
void COGLRenderer::EnableCulling(bool) {}
void COGLRenderer::EnableLineSmooth(bool) {}
void COGLRenderer::SetLineWidth(float) {}
void COGLRenderer::SetPointSize(float) {}
void COGLRenderer::EnableStencilTest(bool) {}
void COGLRenderer::SetLight(float, float, float, float) {}
void COGLRenderer::EnableLighting(bool) {}
void COGLRenderer::EnableSmoothShading(bool) {}
void COGLRenderer::SetColor(CColor) {}
void COGLRenderer::SetLineStipple(bool, int, std::uint16_t) {}
void COGLRenderer::SetFillMode(TFillMode) {}
void COGLRenderer::SetDepthBias(float) {}
void COGLRenderer::SetPolygonOffset(float) {}
void COGLRenderer::SetPolygonOffsetFactors(float, float) {}
void COGLRenderer::SetPolygonOffsetUniform(int) {}
void COGLRenderer::SetBlendFunc(TBlendFactor, TBlendFactor) {}
void COGLRenderer::SetRenderState(TRenderState, bool) {}

} // namespace CorvaleNS
