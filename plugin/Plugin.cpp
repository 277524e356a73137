// The plug-in's two exports and the renderer object's construction.
#include "plugin/OGLRenderer.h"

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

// The flag members start with the values CreateContext gives them, so that an
// operation called before a context exists reads defined values.
COGLRenderer::COGLRenderer()
    : m_window(nullptr),
      m_deviceContext(nullptr),
      m_renderContext(nullptr),
      m_declaration(nullptr),
      m_indexSize(0),
      m_extensions(),
      m_clearColor{0, 0, 0, 0},
      m_lightingEnabled(false),
      m_currentColor(0xff000000u),
      m_colorLit(COLOR_UNLIT),
      m_depthTest(true),
      m_culling(true),
      m_lineSmooth(false),
      m_polygonOffsetEnabled(false),
      m_contextCreated(false),
      m_contextSerial(0),
      m_indexBufferName(0),
      m_arrayBinding(0),
      m_elementBinding(0),
      m_arraySource{0, 0, 0, 0},
      m_arraysLost(0),
      m_colorArrayOn(false),
      m_maxTextureSize(0),
      m_maxVertexStride(0)
{
    // The one renderer of the process; the resources reach it through the
    // static members of plugin/Tracking.cpp, which read s_live.
    s_live = this;
}

} // namespace CorvaleNS
