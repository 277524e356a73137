// Vertex and index buffers.
#include "resources/OGLBuffer.h"

#include "context/Extensions.h"
#include "plugin/OGLRenderer.h"

namespace CorvaleNS {

GLenum GetGLUsage(std::uint32_t)
{
    return GL_STATIC_DRAW_ARB;
}

GLenum GetGLAccess(std::uint32_t flags)
{
    if (flags & LOCK_WRITE_ONLY)
        return GL_WRITE_ONLY_ARB;
    if (flags & LOCK_READ_ONLY)
        return GL_READ_ONLY_ARB;
    return GL_READ_WRITE_ARB;
}

template <GLenum Target>
COGLBuffer<Target>::COGLBuffer(std::uint32_t count, GLuint name)
    : IBufferBase(count), m_glName(name), m_contextSerial(COGLRenderer::CurrentContextSerial())
{
}

template <GLenum Target>
COGLBuffer<Target>::~COGLBuffer()
{
    // Deleted only in the context that made it: a later context may have
    // given the same number to an object of its own.
    const bool ours = m_glName != 0 && m_contextSerial == COGLRenderer::CurrentContextSerial();
    // The renderer stops reading this buffer (as index buffer or through its
    // arrays) before it goes; its name is forgotten only where it is ours.
    COGLRenderer::ForgetBuffer(ours ? m_glName : 0);
    if (ours && ext::HasBufferEntryPoints(ext::BufferOp::Delete))
        ext::glDeleteBuffersARB(1, &m_glName);
}

template <GLenum Target>
GLuint COGLBuffer<Target>::GetLiveName() const
{
    return m_contextSerial == COGLRenderer::CurrentContextSerial() ? m_glName : 0;
}

template <GLenum Target>
void* COGLBuffer<Target>::Lock(std::uint32_t offset, std::uint32_t, std::uint32_t flags)
{
    // A buffer without an object (name 0) has no store, nor has one whose
    // context is gone (its number may be another buffer's now), and without
    // both entry points mapping whatever else is bound would hand out another
    // buffer's store: null then.
    const GLuint name = GetLiveName();
    if (name == 0 || !ext::HasBufferEntryPoints(ext::BufferOp::Map))
        return nullptr;
    COGLRenderer::BindBuffer(Target, name);
    // The whole store is mapped; the size narrows nothing.
    auto* store = static_cast<unsigned char*>(ext::glMapBufferARB(Target, GetGLAccess(flags)));
    // A store that cannot be mapped (already mapped, or out of memory) gives
    // null, not null advanced by the offset, which no caller could recognise.
    if (store == nullptr)
        return nullptr;
    return store + offset;
}

template <GLenum Target>
void COGLBuffer<Target>::Unlock()
{
    const GLuint name = GetLiveName();
    if (name == 0 || !ext::HasBufferEntryPoints(ext::BufferOp::Unmap))
        return;
    // Binds itself first: another buffer bound to the target since Lock would
    // otherwise be unmapped in this one's place, and this one left mapped.
    // That binding is the host's (an index buffer set since Lock, say), so it
    // is put back afterwards.
    const GLuint found = COGLRenderer::BoundBuffer(Target);
    if (found != name)
        COGLRenderer::BindBuffer(Target, name);
    ext::glUnmapBufferARB(Target);
    if (found != name)
        COGLRenderer::BindBuffer(Target, found);
}

template class COGLBuffer<GL_ARRAY_BUFFER_ARB>;
template class COGLBuffer<GL_ELEMENT_ARRAY_BUFFER_ARB>;

namespace {

// Both kinds of buffer are allocated through the array target: buffer objects
// carry no type, and an index buffer serves as one once it is bound to the
// element-array target. The new buffer stays bound to GL_ARRAY_BUFFER_ARB.
// Without the entry points the object still comes back, with name 0.
template <GLenum Target>
IBufferBase* CreateBuffer(std::uint32_t count, std::uint32_t stride, std::uint32_t usage)
{
    GLuint name = 0;
    if (ext::HasBufferEntryPoints(ext::BufferOp::Create)) {
        ext::glGenBuffersARB(1, &name);
        COGLRenderer::BindBuffer(GL_ARRAY_BUFFER_ARB, name);
        const std::uint32_t bytes = count * stride;
        ext::glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(bytes), nullptr, GetGLUsage(usage));
    }
    try {
        return new COGLBuffer<Target>(count, name);
    } catch (...) {
        // The allocation failure goes to the host; the buffer object does not leak.
        if (name != 0 && ext::HasBufferEntryPoints(ext::BufferOp::Delete)) {
            ext::glDeleteBuffersARB(1, &name);
            COGLRenderer::ForgetBuffer(name);
        }
        throw;
    }
}

} // namespace

IBufferBase* COGLRenderer::CreateVertexBuffer(std::uint32_t count, std::uint32_t stride, std::uint32_t usage)
{
    return CreateBuffer<GL_ARRAY_BUFFER_ARB>(count, stride, usage);
}

IBufferBase* COGLRenderer::CreateIndexBuffer(std::uint32_t count, std::uint32_t stride, std::uint32_t usage)
{
    return CreateBuffer<GL_ELEMENT_ARRAY_BUFFER_ARB>(count, stride, usage);
}

} // namespace CorvaleNS
