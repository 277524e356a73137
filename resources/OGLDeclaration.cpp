// Vertex declarations.
#include "plugin/OGLRenderer.h"

namespace CorvaleNS {

IDeclaration* COGLRenderer::CreateDeclaration(const TDeclarationElement*, std::uint32_t) { return nullptr; }

} // namespace CorvaleNS
