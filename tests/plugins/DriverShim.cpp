// Preloaded into a host program (LD_PRELOAD, Linux) to make the layers under
// the plug-in fail as a driver can, chosen by VELK_DRIVER_SHIM:
//   no_context   every eglCreateContext fails: no window gets an OpenGL context
//   no_textures  a context whose GL_MAX_TEXTURE_SIZE is 0: no texture can be made
// Anything else, or nothing, passes every call on unchanged.
#include <EGL/egl.h>
#include <GL/gl.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

bool shimmed(const char* what)
{
    const char* asked = std::getenv("VELK_DRIVER_SHIM");
    return asked != nullptr && std::strcmp(asked, what) == 0;
}

// The real function, from the library that has it: the plug-in loads it
// later, and not into the process's global scope, where RTLD_NEXT looks.
template <typename F>
F real(const char* library, const char* name)
{
    void* handle = dlopen(library, RTLD_LAZY);
    return handle != nullptr ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
}

} // namespace

extern "C" __attribute__((visibility("default"))) EGLContext eglCreateContext(EGLDisplay display, EGLConfig config,
                                                                               EGLContext share,
                                                                               const EGLint* attributes)
{
    if (shimmed("no_context"))
        return EGL_NO_CONTEXT;
    using Create = EGLContext (*)(EGLDisplay, EGLConfig, EGLContext, const EGLint*);
    static const Create create = real<Create>("libEGL.so.1", "eglCreateContext");
    return create(display, config, share, attributes);
}

extern "C" __attribute__((visibility("default"))) void glGetIntegerv(GLenum name, GLint* values)
{
    using Get = void (*)(GLenum, GLint*);
    static const Get get = real<Get>("libOpenGL.so.0", "glGetIntegerv");
    get(name, values);
    if (name == GL_MAX_TEXTURE_SIZE && values != nullptr && shimmed("no_textures"))
        values[0] = 0;
}
