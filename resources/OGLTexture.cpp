// Textures.
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"

namespace CorvaleNS {

ITextureBase* COGLRenderer::CreateTexture(const CVector2<int>&, TPixelFormat, std::uint32_t) { return nullptr; }

} // namespace CorvaleNS
