#include "context/Extensions.h"

namespace CorvaleNS {
namespace ext {

PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
PFNGLBUFFERSUBDATAARBPROC glBufferSubDataARB = nullptr;
PFNGLGETBUFFERSUBDATAARBPROC glGetBufferSubDataARB = nullptr;
PFNGLMAPBUFFERARBPROC glMapBufferARB = nullptr;
PFNGLUNMAPBUFFERARBPROC glUnmapBufferARB = nullptr;
PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB = nullptr;
PFNGLCOMPRESSEDTEXIMAGE2DARBPROC glCompressedTexImage2DARB = nullptr;
PFNGLCOMPRESSEDTEXSUBIMAGE2DARBPROC glCompressedTexSubImage2DARB = nullptr;
PFNGLGENPROGRAMSARBPROC glGenProgramsARB = nullptr;
PFNGLBINDPROGRAMARBPROC glBindProgramARB = nullptr;
PFNGLPROGRAMSTRINGARBPROC glProgramStringARB = nullptr;
PFNGLDELETEPROGRAMSARBPROC glDeleteProgramsARB = nullptr;
PFNGLCOMBINERSTAGEPARAMETERFVNVPROC glCombinerStageParameterfvNV = nullptr;

namespace {
template <typename F>
void fetch(F& pointer, const char* name)
{
    pointer = reinterpret_cast<F>(wglGetProcAddress(name));
}
} // namespace

void Load()
{
    fetch(glBindBufferARB, "glBindBufferARB");
    fetch(glDeleteBuffersARB, "glDeleteBuffersARB");
    fetch(glGenBuffersARB, "glGenBuffersARB");
    fetch(glBufferDataARB, "glBufferDataARB");
    fetch(glBufferSubDataARB, "glBufferSubDataARB");
    fetch(glGetBufferSubDataARB, "glGetBufferSubDataARB");
    fetch(glMapBufferARB, "glMapBufferARB");
    fetch(glUnmapBufferARB, "glUnmapBufferARB");
    fetch(glActiveTextureARB, "glActiveTextureARB");
    fetch(glClientActiveTextureARB, "glClientActiveTextureARB");
    fetch(glCompressedTexImage2DARB, "glCompressedTexImage2DARB");
    fetch(glCompressedTexSubImage2DARB, "glCompressedTexSubImage2DARB");
    fetch(glGenProgramsARB, "glGenProgramsARB");
    fetch(glBindProgramARB, "glBindProgramARB");
    fetch(glProgramStringARB, "glProgramStringARB");
    fetch(glDeleteProgramsARB, "glDeleteProgramsARB");
    fetch(glCombinerStageParameterfvNV, "glCombinerStageParameterfvNV");
}

} // namespace ext
} // namespace CorvaleNS
