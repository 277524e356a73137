// The per-frame operations, the two small queries, and Shutdown, which
// releases the rendering context and device context.
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"

namespace CorvaleNS {

void COGLRenderer::SetClearColor(int red, int green, int blue, int alpha)
{
    m_clearColor[0] = red;
    m_clearColor[1] = green;
    m_clearColor[2] = blue;
    m_clearColor[3] = alpha;
    glClearColor(static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                 static_cast<float>(blue) / 255.0f, static_cast<float>(alpha) / 255.0f);
}

void COGLRenderer::SetViewport(int width, int height)
{
    glViewport(0, 0, width, height);
}

void COGLRenderer::Clear()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void COGLRenderer::Present()
{
    SwapBuffers(m_deviceContext);
}

std::string COGLRenderer::GetDescription()
{
    const GLubyte* version = glGetString(GL_VERSION);
    std::string description = "OpenGL ";
    if (version != nullptr)
        description += reinterpret_cast<const char*>(version);
    return description;
}

std::uint32_t COGLRenderer::ConvertColor(const CColor& color)
{
    return color.ToABGR();
}

bool COGLRenderer::ReleaseDeviceContext()
{
    if (m_window != nullptr)
        return ReleaseDC(m_window, m_deviceContext) != 0;
    return DeleteDC(m_deviceContext) != FALSE;
}

// Shutdown forgets each handle it has released, so the destructor never
// releases one twice, and everything it believed of the context.
void COGLRenderer::Shutdown()
{
    // As before the first context: no serial (the resources made in the
    // context have nothing left to delete, its objects went with it), no
    // texture can be made, nothing is bound, and no colour is held.
    m_beliefs = TRendererBeliefs{};
    m_colorLit = TColorLit::Unknown();
    if (m_renderContext != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_renderContext);
        m_renderContext = nullptr;
        MessageBoxA(nullptr, "wglMakeCurrent(NULL, NULL)", "COGLRenderer", MB_OK);
    }
    if (m_deviceContext == nullptr)
        return;
    const bool fromWindow = m_window != nullptr;
    if (ReleaseDeviceContext()) {
        MessageBoxA(nullptr,
                    fromWindow ? "Lib\xE9ration du contexte de fen\xEAtre reussie."
                               : "Lib\xE9ration du device context reussie.",
                    "3D", MB_OK | MB_ICONINFORMATION);
    } else {
        MessageBoxA(nullptr, "Lib\xE9ration du contexte de fen\xEAtre rat\xE9.", "SHUTDOWN ERROR",
                    MB_OK | MB_ICONINFORMATION);
    }
    // Released or not, the handle is no longer ours to use.
    m_deviceContext = nullptr;
    m_window = nullptr;
}

} // namespace CorvaleNS
