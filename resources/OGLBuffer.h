// A vertex or index buffer: one OpenGL buffer object whose store the host
// fills or reads between Lock and Unlock.
#pragma once

#include "host/Resources.h"
#include "resources/GLName.h"
#include "platform/GL.h"

#include <cstdint>

namespace CorvaleNS {

// The usage hint of every buffer: GL_STATIC_DRAW_ARB, whatever the host asks.
GLenum GetGLUsage(std::uint32_t usage);

// The map access for lock flags: write-only when LOCK_WRITE_ONLY is set (also
// with LOCK_READ_ONLY), else read-only when LOCK_READ_ONLY is set, else
// read-write. Other bits are ignored.
GLenum GetGLAccess(std::uint32_t flags);

#pragma pack(push, 1)

// Target is the binding target the buffer is locked through:
// GL_ARRAY_BUFFER_ARB for vertex buffers, GL_ELEMENT_ARRAY_BUFFER_ARB for
// index buffers. The object does not store it.
template <GLenum Target>
class COGLBuffer : public IBufferBase {
public:
    // Takes over the buffer object `name` (0 for none), which belongs to the
    // renderer's current context.
    COGLBuffer(std::uint32_t count, GLuint name);
    ~COGLBuffer() override;

    void* Lock(std::uint32_t offset, std::uint32_t size, std::uint32_t flags) override;
    void Unlock() override;

    // The OpenGL buffer name; 0 means none.
    GLuint GetGLName() const { return m_glName.GetGLName(); }
    // The name with its context: once that context is gone the number may
    // name an object of another context, and Lock, Unlock and the bindings
    // of SetVertexBuffer and SetIndexBuffer act as for a buffer without an
    // object.
    const CGLName& GetName() const { return m_glName; }

private:
    const CGLName m_glName;
};

#pragma pack(pop)

using COGLVertexBuffer = COGLBuffer<GL_ARRAY_BUFFER_ARB>;
using COGLIndexBuffer = COGLBuffer<GL_ELEMENT_ARRAY_BUFFER_ARB>;

extern template class COGLBuffer<GL_ARRAY_BUFFER_ARB>;
extern template class COGLBuffer<GL_ELEMENT_ARRAY_BUFFER_ARB>;

} // namespace CorvaleNS
