/*
 * Stands between the plug-in and the driver: each exported function looks up the real one through
 * Real, then either acts out its fault or passes the call on. The faults and the call counts are
 * plain globals without a lock, set and read by the test through the accessors. Calls are counted
 * before the fault is looked at, so failed ones count too; glGetString has no count.
 */
#include "faults/DriverShim.h"

#include "platform/Win32.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace velk_faults {

namespace {

TDriverFaults g_faults;
TDriverCalls g_calls;

// The next definition of name after this program's: the driver's or the
// platform layer's. GLU is loaded only with the plug-in, outside the global
// scope that RTLD_NEXT searches: it is asked by its own handle.
template <typename F>
F Real(const char* name, const char* library = nullptr)
{
    void* found = dlsym(RTLD_NEXT, name);
    if (found == nullptr && library != nullptr) {
        // RTLD_NOLOAD gives a handle only if the library is already loaded, and adds a reference
        // to it, which dlclose gives back once the symbol is found.
        void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr) {
            found = dlsym(handle, name);
            dlclose(handle);
        }
    }
    return reinterpret_cast<F>(found);
}

// The driver's extension text without GL_SGIS_generate_mipmap, kept for the
// program's lifetime as glGetString's texts are.
const GLubyte* Narrowed(const GLubyte* text)
{
    // One string serves every call: a later call rewrites the text that an earlier pointer refers
    // to.
    static std::string narrowed;
    narrowed = text ? reinterpret_cast<const char*>(text) : "";
    const std::string cut = "GL_SGIS_generate_mipmap";
    // Only the name goes, not the spaces around it, so "A GL_SGIS_generate_mipmap B" keeps two
    // spaces between A and B.
    for (std::size_t at; (at = narrowed.find(cut)) != std::string::npos;)
        narrowed.erase(at, cut.size());
    return reinterpret_cast<const GLubyte*>(narrowed.c_str());
}

} // namespace

TDriverFaults& DriverFaults()
{
    return g_faults;
}

void ClearDriverFaults()
{
    // Assigns in place, so a reference taken earlier from DriverFaults or DriverCalls still refers
    // to the current values.
    g_faults = TDriverFaults{};
    g_calls = TDriverCalls{};
}

const TDriverCalls& DriverCalls()
{
    return g_calls;
}

} // namespace velk_faults

using velk_faults::g_calls;
using velk_faults::g_faults;
using velk_faults::Real;

extern "C" {

void glGenTextures(GLsizei n, GLuint* textures)
{
    // Looked up on the first call and kept, even if that call is made to fail.
    static const auto real = Real<void (*)(GLsizei, GLuint*)>("glGenTextures");
    ++g_calls.genTextures;
    if (g_faults.zeroTextureNames) {
        for (GLsizei i = 0; i < n && textures != nullptr; ++i)
            textures[i] = 0;
        return;
    }
    real(n, textures);
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    static const auto real = Real<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels");
    ++g_calls.readPixels;
    // The caller's buffer keeps its old bytes and no GL error is raised, so the caller must have
    // filled it beforehand to notice.
    if (g_faults.failReads)
        return;
    real(x, y, width, height, format, type, pixels);
}

const GLubyte* glGetString(GLenum name)
{
    static const auto real = Real<const GLubyte* (*)(GLenum)>("glGetString");
    // Tested before narrowExtensions, so with both set the answer is null.
    if (g_faults.noText)
        return nullptr;
    const GLubyte* text = real(name);
    if (g_faults.narrowExtensions && name == GL_EXTENSIONS)
        return velk_faults::Narrowed(text);
    return text;
}

GLint gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                        GLenum type, const void* data)
{
    static const auto real =
        Real<GLint (*)(GLenum, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>("gluBuild2DMipmaps", "libGLU.so.1");
    ++g_calls.buildMipmaps;
    if (g_faults.gluError != 0)
        return g_faults.gluError;
    return real(target, internalFormat, width, height, format, type, data);
}

HGLRC wglCreateContext(HDC dc)
{
    static const auto real = Real<HGLRC (*)(HDC)>("wglCreateContext");
    ++g_calls.createContext;
    if (g_faults.failCreateContext)
        return nullptr;
    return real(dc);
}

BOOL wglMakeCurrent(HDC dc, HGLRC context)
{
    static const auto real = Real<BOOL (*)(HDC, HGLRC)>("wglMakeCurrent");
    ++g_calls.makeCurrent;
    // A null context is passed on even with the fault set, so letting go of a context still works.
    if (g_faults.failMakeCurrent && context != nullptr) {
        // A failed wglMakeCurrent leaves the thread with no current context.
        real(nullptr, nullptr);
        return FALSE;
    }
    return real(dc, context);
}

} // extern "C"
