// What the renderer holds of the host's resources. The host owns textures,
// buffers and declarations and deletes them when it likes, also while the
// renderer holds one as current; each destructor tells the renderer, which
// then never reads that resource again. The buffer bindings the plug-in makes
// are remembered too, so that no draw has to ask OpenGL what is bound.
#include "context/Extensions.h"
#include "plugin/DrawTracking.h"
#include "plugin/OGLRenderer.h"

namespace CorvaleNS {

void COGLRenderer::ForgetDeclaration(const IDeclaration* declaration)
{
    // Later SetVertexBuffer calls find no declaration and do nothing; the
    // arrays already pointed stay valid, their buffers being alive.
    if (s_live != nullptr && s_live->m_declaration == declaration)
        s_live->m_declaration = nullptr;
}

void COGLRenderer::ForgetBuffer(GLuint name)
{
    if (s_live == nullptr || name == 0)
        return;
    TRendererBeliefs& beliefs = s_live->m_beliefs;
    if (beliefs.indexBufferName == name)
        beliefs.indexBufferName = 0;
    // OpenGL unbinds a deleted buffer from every target; an array that read
    // from it would read its offset as an address: the draws refuse until
    // the array is pointed again or switched off.
    for (std::uint8_t i = 0; i < 4; ++i) {
        if (beliefs.arraySource[i] == name) {
            beliefs.arraySource[i] = 0;
            beliefs.arraysLost = static_cast<std::uint8_t>(beliefs.arraysLost | (1u << i));
        }
    }
    if (beliefs.arrayBinding == name)
        beliefs.arrayBinding = 0;
    if (beliefs.elementBinding == name)
        beliefs.elementBinding = 0;
}

void COGLRenderer::BindBuffer(GLenum target, GLuint name)
{
    if (!ext::HasBufferEntryPoints(ext::BufferOp::Bind))
        return;
    if (s_live != nullptr)
        s_live->BindForDraw(target, name);
    else
        ext::glBindBufferARB(target, name);
}

GLuint COGLRenderer::BoundBuffer(GLenum target)
{
    if (s_live == nullptr)
        return 0;
    return target == GL_ARRAY_BUFFER_ARB ? s_live->m_beliefs.arrayBinding : s_live->m_beliefs.elementBinding;
}

} // namespace CorvaleNS
