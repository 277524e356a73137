// The OpenGL renderer: one object per process, reached by the engine only
// through IRenderer's virtual operations. Each subsystem implements its
// operations in its own folder (context/, state/, draw/, capture/).
#pragma once

#include "host/Corvale.h"
#include "platform/GL.h"
#include "platform/Win32.h"
#include "resources/DeclarationTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaleNS {

struct COGLRendererProbe;  // tests' window onto the members

#pragma pack(push, 1)

class COGLRenderer : public IRenderer, public CSingleton<COGLRenderer> {
public:
    COGLRenderer();
    ~COGLRenderer() override;

    // context/
    void Shutdown() override;
    bool CreateContext(HDC& deviceContext, std::int32_t mode) override;
    void SetClearColor(int red, int green, int blue, int alpha) override;
    void SetViewport(int width, int height) override;
    std::string GetDescription() override;
    void Clear() override;
    void Present() override;
    std::uint32_t ConvertColor(const CColor& color) override;
    void DetectCapabilities() override;

    // capture/
    void CaptureBmp(const char* fileName) override;
    void CapturePpm(const char* fileName) override;
    void GetPixel(int x, int y, CColor& color) override;

    // state/: fixed-function switches
    void EnableDepthTest(bool enable) override;
    void SetDepthReadOnly(bool readOnly) override;
    void EnableCulling(bool enable) override;
    void EnableLineSmooth(bool enable) override;
    void SetLineWidth(float width) override;
    void SetPointSize(float size) override;
    void EnableStencilTest(bool enable) override;
    void SetLight(float ambient, float diffuse, float x, float y) override;
    void EnableLighting(bool enable) override;
    void EnableSmoothShading(bool smooth) override;
    void SetColor(CColor color) override;
    void SetLineStipple(bool enable, int factor, std::uint16_t pattern) override;
    void SetFillMode(TFillMode mode) override;
    void SetDepthBias(float bias) override;
    void SetPolygonOffset(float offset) override;
    void SetPolygonOffsetFactors(float factor, float units) override;
    void SetPolygonOffsetUniform(int offset) override;
    void SetBlendFunc(TBlendFactor source, TBlendFactor destination) override;
    void SetRenderState(TRenderState state, bool value) override;

    // state/: stencil and volume presets
    void ClearStencil() override;
    void BeginStencilMask() override;
    void ApplyStencilMask() override;
    void BackVolumeDepth() override;
    void BackVolumeIncrement() override;
    void BackVolumeDecrement() override;
    void BackVolumeResolve() override;
    void DepthOverwrite() override;
    void FrontVolumeDepth() override;
    void FrontVolumeIncrement() override;
    void FrontVolumeDecrement() override;
    void FrontVolumeResolve() override;

    // state/: matrix stacks
    void PushMatrix(TMatrixKind kind) override;
    void PopMatrix(TMatrixKind kind) override;
    void LoadMatrix(TMatrixKind kind, const double* matrix) override;
    void MultMatrix(TMatrixKind kind, const double* matrix) override;
    void GetMatrix(TMatrixKind kind, double* matrix) override;

    // state/: texture stages
    void SetTexture(int stage, ITextureBase* texture) override;
    void BindTexture(int stage, ITextureBase* texture) override;
    void SetTextureCombine(int stage, TCombineOp op, TCombineArg input0, TCombineArg input1,
                           const CColor& constant) override;

    // resources/
    ITextureBase* CreateTexture(const CVector2<int>& size, TPixelFormat format, std::uint32_t flags) override;
    IBufferBase* CreateVertexBuffer(std::uint32_t count, std::uint32_t stride, std::uint32_t usage) override;
    IBufferBase* CreateIndexBuffer(std::uint32_t count, std::uint32_t stride, std::uint32_t usage) override;
    IDeclaration* CreateDeclaration(const TDeclarationElement* elements, std::uint32_t count) override;

    // draw/: buffered
    void SetVertexBuffer(std::uint32_t stream, IBufferBase* buffer, std::uint32_t stride,
                         std::uint32_t firstVertex, std::uint32_t reserved) override;
    void SetIndexBuffer(IBufferBase* buffer, std::uint32_t indexSize) override;
    void SetDeclaration(IDeclaration* declaration) override;
    void DrawPrimitives(TPrimitiveType type, std::uint32_t firstVertex, std::uint32_t count) override;
    void DrawIndexedPrimitives(TPrimitiveType type, std::uint32_t firstIndex, std::uint32_t count) override;

    // draw/: immediate and user memory
    void DrawPositionsNormals(TPrimitiveType type, const std::vector<TVertexPN>& vertices) override;
    void DrawPositions(TPrimitiveType type, const std::vector<TVertexP>& vertices) override;
    void DrawPositionsTexCoords(TPrimitiveType type, const std::vector<TVertexPCT>& vertices) override;
    void DrawIndexedPositionsNormals(TPrimitiveType type, const std::uint16_t* indices, std::uint32_t indexBytes,
                                     const std::vector<TVertexPN>& vertices) override;
    void DrawIndexedPositions(TPrimitiveType type, const std::uint16_t* indices, std::uint32_t indexBytes,
                              const std::vector<TVertexP>& vertices) override;
    void DrawIndexedPositionsTexCoords(TPrimitiveType type, const std::uint16_t* indices, std::uint32_t indexBytes,
                                       const std::vector<TVertexPCT>& vertices) override;
    void DrawIndexedUserVertices(TPrimitiveType type, const std::uint16_t* indices, std::uint32_t count,
                                 const TVertexPCT* vertices) override;
    void DrawPositionsNormalsArrays(TPrimitiveType type, const std::vector<TVertexPN>& vertices) override;

    // What the renderer holds of the host's resources, kept true as they
    // come and go (plugin/Tracking.cpp). The resources call these; the host
    // never does.

    // The renderer alive in this process, or null (before LoadPlugin, after
    // UnloadPlugin). Never makes one. No resource calls it: the members
    // below read s_live themselves.
    static COGLRenderer* Live() { return s_live; }
    // A number for the context the renderer holds now, unique in the process;
    // 0 when it holds none. A resource remembers the one it was made in and
    // deletes its OpenGL object only while that context is still the one.
    static std::uint32_t CurrentContextSerial() { return s_live ? s_live->m_contextSerial : 0; }
    // The host deletes a resource the renderer may hold as current.
    static void ForgetDeclaration(const IDeclaration* declaration);
    // A buffer object deleted by its name (0: one without an object in the
    // current context, which the renderer holds nothing of).
    static void ForgetBuffer(GLuint name);
    // Every buffer binding the plug-in makes goes through BindBuffer, so that
    // the renderer knows what each target holds without asking OpenGL.
    static void BindBuffer(GLenum target, GLuint name);
    static GLuint BoundBuffer(GLenum target);

private:
    friend struct COGLRendererProbe;

    enum : std::uint8_t { COLOR_UNLIT = 0, COLOR_LIT = 1, COLOR_UNKNOWN = 2 };

    // The one way a client array is switched on or off: each array of the set
    // (TClientArray bits, in the order vertex, normal, colour, texture
    // coordinates) is switched, the texture coordinates on client unit 0 (the
    // one unit the plug-in feeds) whatever unit the host left client-active,
    // and recorded: on, reading from the buffer object `buffer` (0: from
    // client memory); off, reading nothing. Client unit 0 stays selected, so
    // that a pointer call right after reaches the array just switched on.
    // Inline (plugin/DrawTracking.h): the draws call it with constant sets.
    inline void SwitchArrays(std::uint8_t arrays, bool on, GLuint buffer = 0);
    // BindBuffer for this renderer's own draws, which have found
    // glBindBufferARB already (plugin/DrawTracking.h).
    inline void BindForDraw(GLenum target, GLuint name);
    // A draw with the colour array on leaves OpenGL's current colour
    // undefined: SetColor must issue the next colour whatever it was.
    void ColorArrayDrawn()
    {
        if (m_colorLit == COLOR_UNLIT)
            m_colorLit = COLOR_UNKNOWN;
    }
    // A new context (or none): its bindings are empty, its colour white.
    void ResetContextBeliefs();

    static COGLRenderer* s_live;

    void LoadExtensions();
    // Gives the device context back: ReleaseDC for a window's, DeleteDC otherwise.
    bool ReleaseDeviceContext();

    HWND m_window;
    HDC m_deviceContext;
    HGLRC m_renderContext;
    IDeclaration* m_declaration;
    std::uint32_t m_indexSize;
    std::string m_extensions;
    std::int32_t m_clearColor[4];
    bool m_lightingEnabled;
    CColor m_currentColor;
    // Under which lighting state SetColor issued m_currentColor: COLOR_UNLIT
    // (false) or COLOR_LIT (true), compared with m_lightingEnabled as it is;
    // COLOR_UNKNOWN, which equals neither, once a draw with the colour array
    // has left OpenGL's current colour undefined (the material, which such a
    // draw does not touch, stays known).
    std::uint8_t m_colorLit;
    bool m_depthTest;
    bool m_culling;
    bool m_lineSmooth;
    bool m_polygonOffsetEnabled;
    bool m_contextCreated;

    // Beyond the engine's members: what the renderer knows of the context
    // and the host's resources it holds as current.
    std::uint32_t m_contextSerial;
    GLuint m_indexBufferName;     // the index buffer SetIndexBuffer bound; 0: none
    GLuint m_arrayBinding;        // GL_ARRAY_BUFFER_ARB as the plug-in left it
    GLuint m_elementBinding;      // GL_ELEMENT_ARRAY_BUFFER_ARB likewise
    GLuint m_arraySource[4];      // the buffer each array reads, by bit index; 0: none
    std::uint8_t m_arraysLost;    // arrays whose buffer the host deleted
    bool m_colorArrayOn;          // the colour array is switched on
    GLint m_maxTextureSize;       // GL_MAX_TEXTURE_SIZE of the context; 0 before one
    GLint m_maxVertexStride;      // GL_MAX_VERTEX_ATTRIB_STRIDE where the driver has one; 0: no limit known
};

#pragma pack(pop)

} // namespace CorvaleNS
