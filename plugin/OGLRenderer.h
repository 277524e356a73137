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

// What the renderer believes of OpenGL beyond the engine's own members, in one
// place: these two types and the members m_currentColor, m_colorLit and
// m_beliefs. A belief spares a call or a query; it may never claim what
// OpenGL does not hold, so each one is set where the real value changes and
// forgotten where the renderer can no longer know it.

// Which of OpenGL's colours holds the colour SetColor last issued
// (m_currentColor): the current vertex colour, issued with lighting off; the
// material's ambient and diffuse, issued with lighting on; or neither, as far
// as the renderer knows. The rule, written here only: SetColor may skip a
// colour it last issued only while lighting is as it was then. Every
// transition is one of the functions below.
class TColorLit {
public:
    // No context holds a colour of ours yet (before the first context, after
    // Shutdown): the next SetColor issues whatever it is given.
    static constexpr TColorLit Unknown() { return TColorLit(TState::Unknown); }
    // What a new context holds: its current colour is opaque white and
    // lighting is off, as if SetColor had issued white unlit. (Its material
    // is known too, but it is no colour SetColor gives: ambient and diffuse
    // differ.)
    static constexpr TColorLit Unlit() { return TColorLit(TState::Unlit); }

    // SetColor's test: the colour cached counts under this lighting state.
    // The two known states are the lighting state's own 0 and 1, so the test
    // is one compare of two bytes; Unknown equals neither.
    bool Holds(bool lighting) const { return static_cast<std::uint8_t>(m_state) == static_cast<std::uint8_t>(lighting); }
    bool IsLit() const { return m_state == TState::Lit; }

    // SetColor issued its colour under this lighting state.
    void Issued(bool lighting) { m_state = lighting ? TState::Lit : TState::Unlit; }
    // The renderer set the current vertex colour itself (SetDeclaration's
    // white). True when the cache now holds that colour; under lighting it
    // keeps holding the material, which glColor leaves alone.
    bool CurrentColorSet()
    {
        if (m_state == TState::Lit)
            return false;
        m_state = TState::Unlit;
        return true;
    }
    // A draw with the colour array on leaves the current vertex colour
    // undefined; the material, which such a draw does not touch, stays known.
    void ColorArrayDrawn()
    {
        if (m_state == TState::Unlit)
            m_state = TState::Unknown;
    }

private:
    enum class TState : std::uint8_t { Unlit = 0, Lit = 1, Unknown = 2 };
    constexpr explicit TColorLit(TState state) : m_state(state) {}

    TState m_state;
};

static_assert(sizeof(TColorLit) == 1, "the engine's member m_colorLit is one byte");

// Everything else the renderer believes: of the context it holds (set when
// the context is made), and of what the plug-in has bound and pointed in it.
// The defaults are the beliefs of no context, as at construction; a new
// context and Shutdown each replace the whole set in one assignment, so no
// belief of an earlier context survives either.
struct TRendererBeliefs {
    // Of the context. The three come first: CreateContext gives them in this
    // order and leaves the rest at their defaults.
    std::uint32_t contextSerial = 0;  // unique in the process; 0: no context
    GLint maxTextureSize = 0;         // GL_MAX_TEXTURE_SIZE; 0: no texture can be made
    GLint maxVertexStride = 0;        // GL_MAX_VERTEX_ATTRIB_STRIDE where the driver has one; 0: no limit known

    // Of what the plug-in did in it. A new context holds no buffer and no
    // array.
    GLuint indexBufferName = 0;            // the index buffer SetIndexBuffer bound; 0: none
    GLuint arrayBinding = 0;               // GL_ARRAY_BUFFER_ARB as the plug-in left it
    GLuint elementBinding = 0;             // GL_ELEMENT_ARRAY_BUFFER_ARB likewise
    GLuint arraySource[4] = {0, 0, 0, 0};  // the buffer each array reads, by bit index; 0: none
    std::uint8_t arraysLost = 0;           // arrays whose buffer the host deleted
    bool colorArrayOn = false;             // the colour array is switched on
};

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
    // never does. Each reaches the renderer alive in the process, if any.

    // A number for the context the renderer holds now, unique in the process;
    // 0 when it holds none. A resource remembers the one it was made in and
    // deletes its OpenGL object only while that context is still the one.
    static std::uint32_t CurrentContextSerial() { return s_live ? s_live->m_beliefs.contextSerial : 0; }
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

    // The renderer alive in this process, or null: set by the constructor,
    // cleared by the destructor (plugin/Plugin.cpp). The static functions
    // above reach the renderer through it and do nothing without one.
    static COGLRenderer* s_live;

    void LoadExtensions();
    // Gives the device context back: ReleaseDC for a window's, DeleteDC otherwise.
    bool ReleaseDeviceContext();

    // The engine's members, with their values after construction.
    HWND m_window = nullptr;
    HDC m_deviceContext = nullptr;
    HGLRC m_renderContext = nullptr;
    IDeclaration* m_declaration = nullptr;
    std::uint32_t m_indexSize = 0;
    std::string m_extensions;
    std::int32_t m_clearColor[4] = {0, 0, 0, 0};
    // The flags start with the values CreateContext gives them, so that an
    // operation called before a context exists reads defined values. The
    // colour cache alone starts knowing nothing: no context holds a colour
    // of ours yet, whatever m_currentColor says.
    bool m_lightingEnabled = false;
    // The colour SetColor last issued, and where OpenGL holds it
    // (TColorLit, above).
    CColor m_currentColor{0xff000000u};
    TColorLit m_colorLit = TColorLit::Unknown();
    bool m_depthTest = true;
    bool m_culling = true;
    bool m_lineSmooth = false;
    bool m_polygonOffsetEnabled = false;
    bool m_contextCreated = false;

    // Beyond the engine's members: the context's serial and limits, and what
    // the plug-in bound and pointed in it.
    TRendererBeliefs m_beliefs;
};

#pragma pack(pop)

} // namespace CorvaleNS
