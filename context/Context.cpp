// Context creation, the extension entry points and the capabilities.
#include "context/Extensions.h"
#include "context/Version.h"
#include "plugin/OGLRenderer.h"

namespace CorvaleNS {

namespace {

// The fixed pixel format asked of every device context. 32 stencil bits, like
// the depth bits: the driver answers with the closest format it has.
PIXELFORMATDESCRIPTOR pixelFormatDescriptor()
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 32;
    pfd.cStencilBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

const char* glText(GLenum name)
{
    return reinterpret_cast<const char*>(glGetString(name));
}

} // namespace

namespace {
// Counts every context made in the process, so that no two share a serial.
std::uint32_t s_contextsMade = 0;
} // namespace

bool COGLRenderer::CreateContext(HDC& deviceContext, std::int32_t mode)
{
    // A second context replaces the first instead of leaking it.
    if (m_renderContext != nullptr) {
        wglDeleteContext(m_renderContext);
        m_renderContext = nullptr;
    }

    m_deviceContext = deviceContext;
    // Knowing the window lets Shutdown and the destructor give its device
    // context back with ReleaseDC rather than DeleteDC.
    m_window = WindowFromDC(m_deviceContext);

    const PIXELFORMATDESCRIPTOR pfd = pixelFormatDescriptor();
    const int format = ChoosePixelFormat(m_deviceContext, &pfd);
    SetPixelFormat(m_deviceContext, format, &pfd);
    m_renderContext = wglCreateContext(m_deviceContext);
    wglMakeCurrent(m_deviceContext, m_renderContext);

    // No text (no current context) reads as empty.
    const char* extensions = glText(GL_EXTENSIONS);
    m_extensions = extensions ? extensions : "";

    LoadExtensions();
    m_maxTextureSize = 0;  // stays 0 without a current context: no texture then
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);

    glClearColor(static_cast<float>(m_clearColor[0]) / 255.0f, static_cast<float>(m_clearColor[1]) / 255.0f,
                 static_cast<float>(m_clearColor[2]) / 255.0f, static_cast<float>(m_clearColor[3]) / 255.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    m_lightingEnabled = false;
    // The cache starts with what a new context holds: opaque white, unlit.
    // No buffer of an earlier context is bound in this one.
    ResetContextBeliefs();
    m_contextSerial = ++s_contextsMade;
    m_depthTest = true;
    m_culling = true;
    m_lineSmooth = false;
    m_polygonOffsetEnabled = false;
    m_contextCreated = true;

    if (mode != 1)
        return true;
    return VersionAtLeast15(glText(GL_VERSION));
}

void COGLRenderer::LoadExtensions()
{
    ext::Load();
}

void COGLRenderer::DetectCapabilities()
{
    const char* extensions = m_extensions.c_str();
    m_capabilities[CapGenerateMipmap] = ContainsText(extensions, "GL_SGIS_generate_mipmap");
    m_capabilities[CapS3tcCompression] = ContainsText(extensions, "GL_ARB_texture_compression") &&
                                         ContainsText(extensions, "GL_EXT_texture_compression_s3tc");
    m_capabilities[CapNonPowerOfTwo] = ContainsText(extensions, "GL_ARB_texture_non_power_of_two");
}

} // namespace CorvaleNS
