// Read and write access to COGLRenderer's members for tests. The object may
// come from the loaded plug-in: its layout is the one declared here.
#pragma once

#include "plugin/OGLRenderer.h"

#include <string>

namespace CorvaleNS {

struct COGLRendererProbe {
    static COGLRenderer& Of(IRenderer& renderer) { return static_cast<COGLRenderer&>(renderer); }

    static HWND Window(const COGLRenderer& r) { return r.m_window; }
    static HDC DeviceContext(const COGLRenderer& r) { return r.m_deviceContext; }
    static HGLRC RenderContext(const COGLRenderer& r) { return r.m_renderContext; }
    static void SetRenderContext(COGLRenderer& r, HGLRC context) { r.m_renderContext = context; }
    static IDeclaration* Declaration(const COGLRenderer& r) { return r.m_declaration; }
    static std::uint32_t IndexSize(const COGLRenderer& r) { return r.m_indexSize; }
    static std::string Extensions(const COGLRenderer& r) { return r.m_extensions; }
    static void SetExtensions(COGLRenderer& r, const std::string& text) { r.m_extensions = text; }
    static int ClearColor(const COGLRenderer& r, int i) { return r.m_clearColor[i]; }
    static bool LightingEnabled(const COGLRenderer& r) { return r.m_lightingEnabled; }
    static CColor CurrentColor(const COGLRenderer& r) { return r.m_currentColor; }
    static bool ColorLit(const COGLRenderer& r) { return r.m_colorLit.IsLit(); }
    static bool DepthTest(const COGLRenderer& r) { return r.m_depthTest; }
    static bool Culling(const COGLRenderer& r) { return r.m_culling; }
    static bool LineSmooth(const COGLRenderer& r) { return r.m_lineSmooth; }
    static bool PolygonOffsetEnabled(const COGLRenderer& r) { return r.m_polygonOffsetEnabled; }
    static bool ContextCreated(const COGLRenderer& r) { return r.m_contextCreated; }
    static bool HasCapabilityEntry(const COGLRenderer& r, TCapability c) { return r.m_capabilities.count(c) != 0; }
    static GLint MaxVertexStride(const COGLRenderer& r) { return r.m_beliefs.maxVertexStride; }
    static void SetMaxVertexStride(COGLRenderer& r, GLint limit) { r.m_beliefs.maxVertexStride = limit; }
    static std::size_t CapabilityCount(const COGLRenderer& r) { return r.m_capabilities.size(); }
};

} // namespace CorvaleNS
