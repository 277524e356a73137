// Immediate (glBegin/glEnd) and user-memory draws.
#include "draw/PrimitiveTypes.h"
#include "plugin/OGLRenderer.h"

namespace CorvaleNS {

void COGLRenderer::DrawPositionsNormals(TPrimitiveType, const std::vector<TVertexPN>&) {}
void COGLRenderer::DrawPositions(TPrimitiveType, const std::vector<TVertexP>&) {}
void COGLRenderer::DrawPositionsTexCoords(TPrimitiveType, const std::vector<TVertexPCT>&) {}
void COGLRenderer::DrawIndexedPositionsNormals(TPrimitiveType, const std::uint16_t*, std::uint32_t,
                                               const std::vector<TVertexPN>&) {}
void COGLRenderer::DrawIndexedPositions(TPrimitiveType, const std::uint16_t*, std::uint32_t,
                                        const std::vector<TVertexP>&) {}
void COGLRenderer::DrawIndexedPositionsTexCoords(TPrimitiveType, const std::uint16_t*, std::uint32_t,
                                                 const std::vector<TVertexPCT>&) {}
void COGLRenderer::DrawIndexedUserVertices(TPrimitiveType, const std::uint16_t*, std::uint32_t, const TVertexPCT*) {}
void COGLRenderer::DrawPositionsNormalsArrays(TPrimitiveType, const std::vector<TVertexPN>&) {}

} // namespace CorvaleNS
