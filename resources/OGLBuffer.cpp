// Vertex and index buffers.
#include "resources/OGLBuffer.h"

#include "context/Extensions.h"
#include "plugin/OGLRenderer.h"

#include <cstdint>
#include <limits>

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
    : IBufferBase(count), m_glName(name)
{
}

template <GLenum Target>
COGLBuffer<Target>::~COGLBuffer()
{
    // Deleted only in the context that made it: a later context may have
    // given the same number to an object of its own.
    const GLuint name = m_glName.GetLiveName();
    // The renderer stops reading this buffer (as index buffer or through its
    // arrays) before it goes; its name is forgotten only where it is ours.
    COGLRenderer::ForgetBuffer(name);
    if (name != 0 && ext::HasBufferEntryPoints(ext::BufferOp::Delete))
        ext::glDeleteBuffersARB(1, &name);
}

template <GLenum Target>
void* COGLBuffer<Target>::Lock(std::uint32_t offset, std::uint32_t, std::uint32_t flags)
{
    // A buffer without an object (name 0) has no store, nor has one whose
    // context is gone (its number may be another buffer's now), and without
    // both entry points mapping whatever else is bound would hand out another
    // buffer's store: null then.
    const GLuint name = m_glName.GetLiveName();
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
    const GLuint name = m_glName.GetLiveName();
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

// The most glBufferDataARB takes: its size is a GLsizeiptrARB, signed and as
// wide as a pointer (2^31 - 1 bytes in the 32-bit DLL).
constexpr std::uint64_t kMaxStoreBytes = static_cast<std::uint64_t>(std::numeric_limits<GLsizeiptrARB>::max());

// Whether the driver gave the buffer bound to the array target its store: it
// refuses one it cannot allocate (GL_OUT_OF_MEMORY) and leaves the buffer
// empty. Mapping answers without asking OpenGL for an error (which would take
// the host's own pending error from it): an empty store cannot be mapped.
// Without the entry points to map, no Lock can hand out the store anyway.
bool StoreAllocated()
{
    if (!ext::HasBufferEntryPoints(ext::BufferOp::Map) || !ext::HasBufferEntryPoints(ext::BufferOp::Unmap))
        return true;
    if (ext::glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB) == nullptr)
        return false;
    ext::glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
    return true;
}

// Both kinds of buffer are allocated through the array target: buffer objects
// carry no type, and an index buffer serves as one once it is bound to the
// element-array target. The new buffer stays bound to GL_ARRAY_BUFFER_ARB.
// Without the entry points the object still comes back, with name 0.
//
// The store holds count x stride bytes, computed in 64 bits: the 32-bit
// product would wrap (134217729 x 32 is 32), and a store smaller than the
// count claims would be overrun by the host's writes. A size the platform
// cannot pass to OpenGL, or one the driver cannot allocate, gives a buffer
// without a store: name 0, as without the entry points (Lock gives null, and
// SetVertexBuffer and SetIndexBuffer change nothing, so a draw set up from it
// draws nothing), and the array binding as it was.
template <GLenum Target>
IBufferBase* CreateBuffer(std::uint32_t count, std::uint32_t stride, std::uint32_t usage)
{
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * stride;
    GLuint name = 0;
    if (bytes <= kMaxStoreBytes && ext::HasBufferEntryPoints(ext::BufferOp::Create)) {
        const GLuint found = COGLRenderer::BoundBuffer(GL_ARRAY_BUFFER_ARB);
        ext::glGenBuffersARB(1, &name);
        COGLRenderer::BindBuffer(GL_ARRAY_BUFFER_ARB, name);
        ext::glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(bytes), nullptr, GetGLUsage(usage));
        // An empty store (count or stride 0) is what was asked for.
        if (bytes != 0 && !StoreAllocated()) {
            if (ext::HasBufferEntryPoints(ext::BufferOp::Delete))
                ext::glDeleteBuffersARB(1, &name);
            COGLRenderer::ForgetBuffer(name);
            if (found != 0)
                COGLRenderer::BindBuffer(GL_ARRAY_BUFFER_ARB, found);
            name = 0;
        }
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
