// The extension entry points the renderer uses beyond OpenGL 1.1, fetched by
// LoadExtensions when a context is made. A null pointer means the driver did
// not give the entry point (it answered null, or 1, 2, 3 or -1, as some
// Windows drivers do for a name they lack): every caller then skips the call.
#pragma once

#include "platform/GL.h"

namespace CorvaleNS {
namespace ext {

// The seventeen, in table order: the one list from which the pointers are
// declared, defined and fetched (each by its own name).
#define VELK_EXTENSION_ENTRY_POINTS(X)                                  \
    X(PFNGLBINDBUFFERARBPROC, glBindBufferARB)                          \
    X(PFNGLDELETEBUFFERSARBPROC, glDeleteBuffersARB)                    \
    X(PFNGLGENBUFFERSARBPROC, glGenBuffersARB)                          \
    X(PFNGLBUFFERDATAARBPROC, glBufferDataARB)                          \
    X(PFNGLBUFFERSUBDATAARBPROC, glBufferSubDataARB)                    \
    X(PFNGLGETBUFFERSUBDATAARBPROC, glGetBufferSubDataARB)              \
    X(PFNGLMAPBUFFERARBPROC, glMapBufferARB)                            \
    X(PFNGLUNMAPBUFFERARBPROC, glUnmapBufferARB)                        \
    X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB)                    \
    X(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB)        \
    X(PFNGLCOMPRESSEDTEXIMAGE2DARBPROC, glCompressedTexImage2DARB)      \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DARBPROC, glCompressedTexSubImage2DARB) \
    X(PFNGLGENPROGRAMSARBPROC, glGenProgramsARB)                        \
    X(PFNGLBINDPROGRAMARBPROC, glBindProgramARB)                        \
    X(PFNGLPROGRAMSTRINGARBPROC, glProgramStringARB)                    \
    X(PFNGLDELETEPROGRAMSARBPROC, glDeleteProgramsARB)                  \
    X(PFNGLCOMBINERSTAGEPARAMETERFVNVPROC, glCombinerStageParameterfvNV)

#define VELK_DECLARE_ENTRY_POINT(type, name) extern type name;
VELK_EXTENSION_ENTRY_POINTS(VELK_DECLARE_ENTRY_POINT)
#undef VELK_DECLARE_ENTRY_POINT

// Fetches all seventeen, in table order, with the current context.
void Load();

// What a buffer operation needs of the buffer-object group. Without its
// entry points the operation does nothing (Lock gives null, a new buffer
// gets name 0), so that no call goes through a null pointer and no other
// buffer's store is handed out.
enum class BufferOp {
    Create,  // generate, bind, allocate the store
    Bind,
    Map,     // bind, then map
    Unmap,   // bind, then unmap
    Delete,
};

inline bool HasBufferEntryPoints(BufferOp op)
{
    switch (op) {
    case BufferOp::Create:
        return glGenBuffersARB && glBindBufferARB && glBufferDataARB;
    case BufferOp::Bind:
        return glBindBufferARB != nullptr;
    case BufferOp::Map:
        return glBindBufferARB && glMapBufferARB;
    case BufferOp::Unmap:
        return glBindBufferARB && glUnmapBufferARB;
    case BufferOp::Delete:
        return glDeleteBuffersARB != nullptr;
    }
    return false;
}

// Selects texture unit GL_TEXTURE0_ARB + unit, when the driver can.
inline void ActiveTexture(GLenum unit)
{
    if (glActiveTextureARB)
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

} // namespace ext
} // namespace CorvaleNS
