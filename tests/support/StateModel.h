// The renderer's contract as an executable model of OpenGL state.
//
// CStateModel holds what OpenGL must hold after each operation of the
// renderer: every piece of state an operation sets or must leave alone, kept
// as named items (enables, depth, stencil on both faces, culling, blending,
// masks, polygon modes and offsets, lines, points, light 0 and the material,
// the light model, shading, the current values, every matrix stack's top and
// depth, each texture unit's binding, enable, combiner and texture-coordinate
// array, the other client arrays, the buffer bindings, pixel store, viewport
// and clear values). Each operation of the renderer has a method of the same
// name that changes the model as the operation must change OpenGL; the
// resources enter as their OpenGL names, 0 for none (or for one whose
// context is gone, which the renderer takes as none).
//
// ReadState reads the same items from the current context, and Compare names
// every difference: item, expected, actual. An item the model cannot tell
// (the current colour after a draw that read a colour array) is left
// unknown and not compared.
//
// The model follows the renderer's beliefs too (the lighting switch, the
// colour cache, the polygon-offset flag, the current declaration), since
// what an operation does may depend on them; it learns them only from the
// operations, never from the renderer.
//
// Nothing here uses the test framework: the fuzz targets use the model too.
#pragma once

#include "host/Corvale.h"
#include "platform/GL.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace velk_test {

// One item's values; exact ones (enums, names, pointers, integers) compare
// exactly, the others within a small relative tolerance.
struct TStateItem {
    std::array<double, 16> values{};
    std::uint8_t count = 0;
    bool exact = true;

    TStateItem() = default;
    TStateItem(std::initializer_list<double> v, bool isExact) : count(static_cast<std::uint8_t>(v.size())), exact(isExact)
    {
        std::copy(v.begin(), v.end(), values.begin());
    }
    double operator[](std::size_t i) const { return values[i]; }

    template <typename T>
    TStateItem(const T* v, int n, bool isExact) : count(static_cast<std::uint8_t>(n)), exact(isExact)
    {
        for (int i = 0; i < n; ++i)
            values[i] = static_cast<double>(v[i]);
    }
};

// Every item the model knows, by its place in one list of names (ItemName);
// `items` holds an empty optional for one the model cannot tell, `followed`
// is false for one this driver does not answer (neither read nor compared).
struct TGLState {
    std::vector<std::optional<TStateItem>> items;
    std::vector<char> followed;
};

std::size_t ItemCount();
const std::string& ItemName(std::size_t index);

struct TStateDifference {
    std::string item;
    std::string expected;
    std::string actual;
};

// What the context offers, read once per context: how many units and stack
// entries the model follows, and which queries the driver answers.
struct TStateLimits {
    int units = 4;
    int modelviewDepth = 32;
    int projectionDepth = 2;
    int textureDepth = 2;
    bool version14 = false;   // blend factors of alpha, the blend equation
    bool version20 = false;   // the back face's stencil state
    bool version21 = false;   // the pixel buffer bindings
    bool doubleBuffered = true;
    std::uint32_t stencilMask = 0xff;   // every bit of the stencil buffer
    int width = 0;            // the drawable, the viewport of a new context
    int height = 0;
};

TStateLimits ReadLimits();

// Every item from the current context. Puts back the active and the client
// active unit it selects to read each unit.
TGLState ReadState(const TStateLimits& limits);

// Moves every item the model follows away from its value in a new context,
// through OpenGL itself, as an untidy host would; the buffer bindings stay
// (a host puts back what it binds: the renderer knows what it bound). The
// objects it makes live as long as the context.
void DisturbState();

// Items of `expected` whose value differs from `actual` (unknown items of
// `expected` are skipped; an item missing from `actual` is a difference).
std::vector<TStateDifference> Compare(const TGLState& expected, const TGLState& actual);

// The differences one to a line, for a failure message.
std::string Describe(const std::vector<TStateDifference>& differences);

// A declaration as the model keeps it: the elements the renderer stores,
// per stream, with their offsets.
struct TModelDeclaration {
    struct TElement {
        std::uint32_t usage;
        std::uint32_t type;
        std::uint32_t offset;
    };
    std::array<std::vector<TElement>, 8> streams;
};

TModelDeclaration ModelDeclaration(const CorvaleNS::TDeclarationElement* elements, std::uint32_t count);

class CStateModel {
public:
    using Matrix = std::array<double, 16>;

    explicit CStateModel(const TStateLimits& limits) : m_limits(limits) {}

    const TStateLimits& Limits() const { return m_limits; }
    const TGLState& Expected() const { return m_state; }

    // Compares the model with what OpenGL holds now.
    std::vector<TStateDifference> Check() const;

    // OpenGL's initial state with what CreateContext sets on it, the clear
    // colour taken from the last SetClearColor (0 to 255 per channel); the
    // beliefs as a new context starts them.
    void CreateContext();

    // Takes what OpenGL holds as the expected state: for changes a host made
    // through OpenGL itself. A matrix stack that grew by one keeps its
    // entries below the new top; one that changed otherwise loses them.
    void Adopt(const TGLState& read);

    // ---- frame -------------------------------------------------------
    void SetClearColor(int red, int green, int blue, int alpha);
    void SetViewport(int width, int height);
    void Clear() {}
    void Present() {}
    // GetPixel and both captures: the read buffer becomes the back buffer;
    // the host's pack state is put back. `read` false: the operation reads
    // nothing (a position far outside, a file that cannot be opened).
    void ReadBack(bool read);

    // ---- fixed-function state ---------------------------------------
    void EnableDepthTest(bool enable);
    void SetDepthReadOnly(bool readOnly);
    void EnableCulling(bool enable);
    void EnableLineSmooth(bool enable);
    void SetLineWidth(float width);
    void SetPointSize(float size);
    void EnableStencilTest(bool enable);
    void SetLight(float ambient, float diffuse, float x, float y);
    void EnableLighting(bool enable);
    void EnableSmoothShading(bool smooth);
    void SetColor(CorvaleNS::CColor colour);
    void SetLineStipple(bool enable, int factor, std::uint16_t pattern);
    void SetFillMode(int mode);
    void SetDepthBias(float bias);
    void SetPolygonOffset(float offset);
    void SetPolygonOffsetFactors(float factor, float units);
    void SetPolygonOffsetUniform(int offset);
    void SetBlendFunc(int source, int destination);
    void SetRenderState(int state, bool value);

    // ---- presets ------------------------------------------------------
    void ClearStencil();
    void BeginStencilMask();
    void ApplyStencilMask();
    void BackVolumeDepth();
    void BackVolumeIncrement();
    void BackVolumeDecrement();
    void BackVolumeResolve();
    void DepthOverwrite();
    void FrontVolumeDepth();
    void FrontVolumeIncrement() { BackVolumeIncrement(); }
    void FrontVolumeDecrement() { BackVolumeDecrement(); }
    void FrontVolumeResolve();

    // ---- matrices -------------------------------------------------------
    void PushMatrix(int kind);
    void PopMatrix(int kind);
    void LoadMatrix(int kind, const double* m);
    void MultMatrix(int kind, const double* m);
    void GetMatrix(int kind, const double* out);

    // ---- texture stages ---------------------------------------------------
    void SetTexture(int stage, GLuint texture);
    void BindTexture(GLuint texture);
    void SetTextureCombine(int stage, int op, int input0, int input1, CorvaleNS::CColor colour);

    // ---- resources ----------------------------------------------------------
    // CreateTexture and Update leave the host's binding and unpack state.
    void CreateTexture() {}
    void UpdateTexture() {}
    void DeleteTexture(GLuint texture);
    // The new buffer stays bound to the array target.
    void CreateBuffer(GLuint buffer);
    // Lock binds the buffer to its target; Unlock puts back what it found.
    void Lock(GLuint buffer, bool index);
    void Unlock() {}
    void DeleteBuffer(GLuint buffer);
    // The declaration object, only to know which one is current.
    void DeleteDeclaration(const void* declaration);

    // ---- buffered draws -------------------------------------------------------
    // `record` is the model's copy of the declaration (null for none).
    void SetDeclaration(const void* declaration, const TModelDeclaration* record);
    void SetVertexBuffer(std::uint32_t stream, GLuint buffer, std::uint32_t stride, std::uint32_t firstVertex);
    void SetIndexBuffer(GLuint buffer);
    void DrawPrimitives(int type);
    void DrawIndexedPrimitives(int type);

    // ---- immediate draws ----------------------------------------------------------
    void DrawPositions(int type, const std::vector<CorvaleNS::TVertexP>& v);
    void DrawPositionsNormals(int type, const std::vector<CorvaleNS::TVertexPN>& v);
    void DrawPositionsTexCoords(int type, const std::vector<CorvaleNS::TVertexPCT>& v);
    void DrawIndexedPositions(int type, const std::uint16_t* indices, std::uint32_t bytes,
                              const std::vector<CorvaleNS::TVertexP>& v);
    void DrawIndexedPositionsNormals(int type, const std::uint16_t* indices, std::uint32_t bytes,
                                     const std::vector<CorvaleNS::TVertexPN>& v);
    void DrawIndexedPositionsTexCoords(int type, const std::uint16_t* indices, std::uint32_t bytes,
                                       const std::vector<CorvaleNS::TVertexPCT>& v);
    void DrawIndexedUserVertices(int type, std::uint32_t count, const CorvaleNS::TVertexPCT* vertices);
    void DrawPositionsNormalsArrays(int type, std::size_t vertices);

private:
    struct TStack {
        std::vector<std::optional<Matrix>> entries;   // bottom first; the last is the top
        int limit = 2;
    };

    void Set(const std::string& name, std::initializer_list<double> values);
    void Set(const std::string& name, const std::vector<double>& values);
    void Unknown(const std::string& name);
    std::optional<TStateItem> Get(const std::string& name) const;
    void Enable(const std::string& capability, bool on) { Set(capability, {on ? 1.0 : 0.0}); }
    std::string Unit(int unit, const std::string& item) const;
    int ActiveUnit() const;
    // glActiveTexture(GL_TEXTURE0 + unit): refused outside the units.
    void SelectUnit(long long unit);
    TStack& StackOf(int kind);
    std::string StackName(int kind) const;
    void Publish(int kind);
    void SetMatrixMode(int kind);
    // Whether kind is a matrix of the table, its unit and mode selected if so.
    bool SelectMatrix(int kind);
    void VolumeDepth(GLenum cull);
    void VolumeResolve(GLenum func, GLenum cull);
    void ClientArray(const std::string& array, int size, double type, double stride, double pointer, double buffer);
    void StencilFunc(GLenum func, int ref, unsigned mask);
    void StencilOp(GLenum fail, GLenum depthFail, GLenum depthPass);
    void PolygonOffset(double factor, double units);
    // A draw from client arrays: the current value of every enabled array is
    // OpenGL's to leave as it likes, and the colour cache forgets.
    void ArrayDraw();
    template <typename Vertex, typename Send>
    void Immediate(int type, const std::uint16_t* indices, std::size_t count, const std::vector<Vertex>& v,
                   Send send);

    TStateLimits m_limits;
    TGLState m_state;
    std::array<TStack, 10> m_stacks;   // the kinds: 0, 1, and 2 + unit

    std::array<int, 4> m_clearColour = {0, 0, 0, 0};
    bool m_lighting = false;
    bool m_cacheValid = true;
    CorvaleNS::CColor m_cachedColour;
    bool m_cacheLit = false;
    bool m_offsetEnabled = false;
    const void* m_declarationObject = nullptr;
    std::optional<TModelDeclaration> m_declaration;
    // The index buffer SetIndexBuffer set (0: none, or deleted), and whether
    // an array may read a buffer the host deleted (a draw then draws nothing).
    GLuint m_indexBuffer = 0;
    bool m_arrayMayBeLost = false;
};

} // namespace velk_test
