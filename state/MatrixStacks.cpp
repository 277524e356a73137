// Model-view, projection and texture matrix stacks.
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"

namespace CorvaleNS {

void COGLRenderer::PushMatrix(TMatrixKind) {}
void COGLRenderer::PopMatrix(TMatrixKind) {}
void COGLRenderer::LoadMatrix(TMatrixKind, const double*) {}
void COGLRenderer::MultMatrix(TMatrixKind, const double*) {}
void COGLRenderer::GetMatrix(TMatrixKind, double*) {}

} // namespace CorvaleNS
