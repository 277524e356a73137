// The renderer's life: the plug-in's two exports, the object's construction
// and destruction, and the pointer to the one alive in the process.
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"
#include "platform/Win32.h"

#if defined(_WIN32)
#  define VELK_EXPORT extern "C" __declspec(dllexport)
#else
#  define VELK_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using CorvaleNS::COGLRenderer;
using CorvaleNS::IRenderer;

VELK_EXPORT void LoadPlugin()
{
    IRenderer::Change(COGLRenderer::GetInstance());
}

VELK_EXPORT void UnloadPlugin()
{
    IRenderer::Destroy();
}

namespace CorvaleNS {

COGLRenderer* COGLRenderer::s_live = nullptr;

// Every member has its value after construction beside its declaration; no
// OpenGL or window-system call is made here.
COGLRenderer::COGLRenderer()
{
    s_live = this;
}

COGLRenderer::~COGLRenderer()
{
    // Acts on whatever context is current on this thread; after Shutdown none is.
    glClear(GL_COLOR_BUFFER_BIT);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClear(GL_STENCIL_BUFFER_BIT);
    if (m_renderContext != nullptr) {
        wglMakeCurrent(m_deviceContext, nullptr);
        wglDeleteContext(m_renderContext);
    }
    if (m_deviceContext != nullptr)
        ReleaseDeviceContext();
    // The next LoadPlugin makes a new renderer rather than handing out this
    // one, and the resources the host still holds find none to tell.
    ForgetInstance(this);
    if (s_live == this)
        s_live = nullptr;
}

} // namespace CorvaleNS
