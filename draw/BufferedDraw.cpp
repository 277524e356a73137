// Draws from buffer objects through the current declaration.
#include "draw/PrimitiveTypes.h"
#include "plugin/OGLRenderer.h"

namespace CorvaleNS {

void COGLRenderer::SetVertexBuffer(std::uint32_t, IBufferBase*, std::uint32_t, std::uint32_t, std::uint32_t) {}
void COGLRenderer::SetIndexBuffer(IBufferBase*, std::uint32_t) {}
void COGLRenderer::SetDeclaration(IDeclaration*) {}
void COGLRenderer::DrawPrimitives(TPrimitiveType, std::uint32_t, std::uint32_t) {}
void COGLRenderer::DrawIndexedPrimitives(TPrimitiveType, std::uint32_t, std::uint32_t) {}

} // namespace CorvaleNS
