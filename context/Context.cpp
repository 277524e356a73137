// Context creation, the extension entry points and the capabilities.
#include "context/Extensions.h"
#include "context/Version.h"
#include "plugin/OGLRenderer.h"

#ifndef GL_MAX_VERTEX_ATTRIB_STRIDE
#define GL_MAX_VERTEX_ATTRIB_STRIDE 0x82E5
#endif

namespace CorvaleNS {

namespace {

// The fixed pixel format asked of every device context. 32 stencil bits, like
// the depth bits: the driver answers with the closest format it has.
PIXELFORMATDESCRIPTOR PixelFormatDescriptor()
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

const char* DriverText(GLenum name)
{
    return reinterpret_cast<const char*>(glGetString(name));
}

// Counts every context made in the process, so that no two share a serial.
std::uint32_t s_contextsMade = 0;

// GL_MAX_TEXTURE_SIZE of the current context; 0 without one, so that no
// texture is made then.
GLint TextureSizeLimit()
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    return limit;
}

// GL_MAX_VERTEX_ATTRIB_STRIDE of the current context, which OpenGL has from
// 4.4 on; 0 before (asking an older driver would only queue an error for the
// host) and without a context. The version is read without allocating: this
// runs inside CreateContext, which must not fail halfway for want of memory.
GLint VertexStrideLimit()
{
    if (!VersionAtLeast(DriverText(GL_VERSION), 4, 4))
        return 0;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIB_STRIDE, &limit);
    return limit > 0 ? limit : 0;
}

} // namespace

// All or nothing against std::bad_alloc. What can throw (the platform's
// calls, the copy of the extension text, the capability entries that
// DetectCapabilities fills) happens while the earlier context, its device
// context and everything the renderer believes stay as they were; a throw
// there deletes the new context, makes current again what was current, and
// leaves the renderer as before the call. Only then is the earlier context
// let go, with nothing left that throws.
bool COGLRenderer::CreateContext(HDC& deviceContext, std::int32_t mode)
{
    HDC dc = deviceContext;
    // Knowing the window lets Shutdown and the destructor give its device
    // context back with ReleaseDC rather than DeleteDC.
    HWND window = WindowFromDC(dc);

    const HDC previousDC = wglGetCurrentDC();
    const HGLRC previousContext = wglGetCurrentContext();
    HGLRC context = nullptr;
    std::string extensions;
    try {
        const PIXELFORMATDESCRIPTOR pfd = PixelFormatDescriptor();
        const int format = ChoosePixelFormat(dc, &pfd);
        SetPixelFormat(dc, format, &pfd);
        context = wglCreateContext(dc);
        wglMakeCurrent(dc, context);
        // No text (no current context) reads as empty.
        if (const char* text = DriverText(GL_EXTENSIONS))
            extensions = text;
        // Initialize calls DetectCapabilities next: its three entries exist
        // from here on, so that it only assigns (absent and false read alike).
        m_capabilities.try_emplace(CapGenerateMipmap, false);
        m_capabilities.try_emplace(CapS3tcCompression, false);
        m_capabilities.try_emplace(CapNonPowerOfTwo, false);
    } catch (...) {
        wglMakeCurrent(previousDC, previousContext);
        if (context != nullptr)
            wglDeleteContext(context);
        throw;
    }

    // The earlier context goes (its objects with it; it is no longer current),
    // and a device context of another window, or none, is given back as
    // Shutdown does, without its messages. The same device context again is
    // kept: the host gave it once.
    if (m_renderContext != nullptr)
        wglDeleteContext(m_renderContext);
    if (m_deviceContext != nullptr && m_deviceContext != dc)
        ReleaseDeviceContext();
    m_deviceContext = dc;
    m_window = window;
    m_renderContext = context;
    m_extensions.swap(extensions);

    LoadExtensions();
    const GLint maxTextureSize = TextureSizeLimit();

    glClearColor(static_cast<float>(m_clearColor[0]) / 255.0f, static_cast<float>(m_clearColor[1]) / 255.0f,
                 static_cast<float>(m_clearColor[2]) / 255.0f, static_cast<float>(m_clearColor[3]) / 255.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    m_lightingEnabled = false;
    // Everything believed of the earlier context goes at once: this one has
    // its own serial and limits, and holds no buffer and no array yet.
    m_beliefs = TRendererBeliefs{++s_contextsMade, maxTextureSize, VertexStrideLimit()};
    // The colour cache starts with what a new context holds.
    m_currentColor = CColor(0xffffffffu);
    m_colorLit = TColorLit::Unlit();
    m_depthTest = true;
    m_culling = true;
    m_lineSmooth = false;
    m_polygonOffsetEnabled = false;
    m_contextCreated = true;

    if (mode != 1)
        return true;
    // Allocates nothing: cannot throw after the switch.
    return VersionAtLeast15(DriverText(GL_VERSION));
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
