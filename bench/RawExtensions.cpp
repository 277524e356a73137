// The raw entry points, in the floor's library with the floor itself: the
// benchmark program and the floor share this one table.
#include "RawOps.h"

namespace velk_bench {

RawExtensions gl;

bool RawExtensions::Load()
{
    BindBuffer = reinterpret_cast<PFNGLBINDBUFFERARBPROC>(wglGetProcAddress("glBindBufferARB"));
    GenBuffers = reinterpret_cast<PFNGLGENBUFFERSARBPROC>(wglGetProcAddress("glGenBuffersARB"));
    DeleteBuffers = reinterpret_cast<PFNGLDELETEBUFFERSARBPROC>(wglGetProcAddress("glDeleteBuffersARB"));
    BufferData = reinterpret_cast<PFNGLBUFFERDATAARBPROC>(wglGetProcAddress("glBufferDataARB"));
    ActiveTexture = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(wglGetProcAddress("glActiveTextureARB"));
    ClientActiveTexture =
        reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(wglGetProcAddress("glClientActiveTextureARB"));
    CompressedTexSubImage2D =
        reinterpret_cast<PFNGLCOMPRESSEDTEXSUBIMAGE2DARBPROC>(wglGetProcAddress("glCompressedTexSubImage2DARB"));
    return BindBuffer && GenBuffers && DeleteBuffers && BufferData && ActiveTexture && ClientActiveTexture &&
           CompressedTexSubImage2D;
}

} // namespace velk_bench
