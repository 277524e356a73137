// Vertex and index buffers.
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"

namespace CorvaleNS {

IBufferBase* COGLRenderer::CreateVertexBuffer(std::uint32_t, std::uint32_t, std::uint32_t) { return nullptr; }
IBufferBase* COGLRenderer::CreateIndexBuffer(std::uint32_t, std::uint32_t, std::uint32_t) { return nullptr; }

} // namespace CorvaleNS
