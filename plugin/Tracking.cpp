// What the renderer holds of the host's resources. The host owns textures,
// buffers and declarations and deletes them when it likes, also while the
// renderer holds one as current; each destructor tells the renderer, which
// then never reads that resource again. The buffer bindings the plug-in makes
// are remembered too, so that no draw has to ask OpenGL what is bound.
#include "context/Extensions.h"
#include "context/Version.h"
#include "plugin/DrawTracking.h"
#include "plugin/OGLRenderer.h"

namespace CorvaleNS {

COGLRenderer* COGLRenderer::s_live = nullptr;

#ifndef GL_MAX_VERTEX_ATTRIB_STRIDE
#define GL_MAX_VERTEX_ATTRIB_STRIDE 0x82E5
#endif

namespace {

// GL_MAX_VERTEX_ATTRIB_STRIDE of the current context, which OpenGL has from
// 4.4 on; 0 before (asking an older driver would only queue an error for the
// host) and without a context. The version is read without allocating: this
// runs inside CreateContext, which must not fail halfway for want of memory.
GLint VertexStrideLimit()
{
    if (!VersionAtLeast(reinterpret_cast<const char*>(glGetString(GL_VERSION)), 4, 4))
        return 0;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIB_STRIDE, &limit);
    return limit > 0 ? limit : 0;
}

} // namespace

void COGLRenderer::ForgetDeclaration(const IDeclaration* declaration)
{
    // Later SetVertexBuffer calls find no declaration and do nothing; the
    // arrays already pointed stay valid, their buffers being alive.
    if (s_live != nullptr && s_live->m_declaration == declaration)
        s_live->m_declaration = nullptr;
}

void COGLRenderer::ForgetBuffer(GLuint name)
{
    COGLRenderer* renderer = s_live;
    if (renderer == nullptr || name == 0)
        return;
    if (renderer->m_indexBufferName == name)
        renderer->m_indexBufferName = 0;
    // OpenGL unbinds a deleted buffer from every target; an array that read
    // from it would read its offset as an address: the draws refuse until
    // the array is pointed again or switched off.
    for (std::uint8_t i = 0; i < 4; ++i) {
        if (renderer->m_arraySource[i] == name) {
            renderer->m_arraySource[i] = 0;
            renderer->m_arraysLost = static_cast<std::uint8_t>(renderer->m_arraysLost | (1u << i));
        }
    }
    if (renderer->m_arrayBinding == name)
        renderer->m_arrayBinding = 0;
    if (renderer->m_elementBinding == name)
        renderer->m_elementBinding = 0;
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
    return target == GL_ARRAY_BUFFER_ARB ? s_live->m_arrayBinding : s_live->m_elementBinding;
}

void COGLRenderer::ResetContextBeliefs()
{
    // A fresh context holds no buffer, no array and opaque white, unlit.
    m_currentColor = CColor(0xffffffffu);
    m_colorLit = COLOR_UNLIT;
    m_indexBufferName = 0;
    m_arrayBinding = 0;
    m_elementBinding = 0;
    for (GLuint& source : m_arraySource)
        source = 0;
    m_arraysLost = 0;
    m_colorArrayOn = false;
    m_maxVertexStride = VertexStrideLimit();
}

} // namespace CorvaleNS
