// Texture stages: binding and the combiners.
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"

namespace CorvaleNS {

void COGLRenderer::SetTexture(int, ITextureBase*) {}
void COGLRenderer::BindTexture(int, ITextureBase*) {}
void COGLRenderer::SetTextureCombine(int, TCombineOp, TCombineArg, TCombineArg, const CColor&) {}

} // namespace CorvaleNS
