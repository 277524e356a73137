#pragma once

#include "host/Color.h"
#include "host/Export.h"
#include "host/Geometry.h"
#include "host/Resources.h"
#include "host/Types.h"
#include "platform/Win32.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace CorvaleNS {

#pragma pack(push, 1)

// The engine's renderer. The order of the virtual operations is the binary
// interface between the engine and its renderer plug-ins: never reorder it.
//
// What every operation has in common:
// - A plug-in's LoadPlugin hands its one renderer to Change; the host reaches
//   it through Get and drives it on one thread, the thread on which
//   CreateContext made the OpenGL context current. Nothing is locked.
// - Operations report no failure and query no OpenGL error. State an
//   operation sets stays set: nothing is saved or restored, except the
//   bindings named below that an operation borrows and gives back.
// - Enumerations outside their tables are refused as a no-op (see each type).
// - Colours as integers are on the scale 0 to 255; OpenGL receives value /
//   255. CColor is 0xAARRGGBB.
// - Matrices are 16 doubles in OpenGL's column-major order: element 4 * c + r
//   is row r of column c, so elements 12, 13 and 14 hold the translation.
// - Exceptions: only std::bad_alloc from the calls that allocate (the
//   captures, CreateTexture and ITextureBase::Update, the buffer and
//   declaration creations, DrawPositionsNormalsArrays, GetDescription) and
//   the std::out_of_range of the three indexed glBegin draws reach the host.
//   On 32-bit Windows they reach a host built with the same compiler that
//   uses the same shared runtime DLLs (libgcc_s_dw2-1.dll, libstdc++-6.dll).
// - Resources (textures, buffers, declarations) are created here, owned by
//   the host and deleted with delete. Delete them before UnloadPlugin: their
//   destructors live in the plug-in library.
class CORVALE_API IRenderer {
public:
    IRenderer();
    // Deleted through Destroy (UnloadPlugin calls it). Releases whatever
    // context and device context Shutdown has not released, silently.
    virtual ~IRenderer();                                                    // slot 0

    // The host's own: fills the headers of an uncompressed 24-bit bottom-up
    // BMP of that size, which CaptureBmp writes unchanged.
    virtual void CreerEnteteBmp(int width, int height, BITMAPFILEHEADER& fileHeader,
                                BITMAPINFOHEADER& infoHeader);               // slot 1
    // Ends the OpenGL context: deletes the rendering context (no context is
    // current afterwards) and gives the device context back, to its window
    // with ReleaseDC when it came from GetDC, else with DeleteDC. The host
    // must not release that device context itself; it destroys its window
    // after Shutdown. Shows the message boxes "wglMakeCurrent(NULL, NULL)"
    // (caption COGLRenderer), then "Libération du contexte de fenêtre
    // reussie." ("Libération du device context reussie." for a device
    // context of no window; caption 3D) or, when the release failed,
    // "Libération du contexte de fenêtre raté." (caption SHUTDOWN ERROR).
    // The boxes are modal on Windows; the Linux platform layer prints each
    // as one line "[caption] text" on stderr instead. A host without a user
    // hands them to its own function with SetMessageBoxHandler
    // (platform/Win32.h), called before the plug-in is loaded. A second Shutdown
    // releases nothing and shows nothing. Textures and buffers made before
    // it delete nothing of a later context.
    virtual void Shutdown() = 0;                                             // 2
    // The back buffer's viewport-sized area, from the window's lower-left
    // corner, as a 24-bit BMP named fileName (rows bottom-up, blue, green,
    // red, padded to four bytes). Read before Present: a window's swap leaves
    // the back buffer undefined. A name that cannot be opened (missing
    // folder, a directory, empty, null) writes nothing and reports nothing.
    // May throw std::bad_alloc (no file is left then).
    virtual void CaptureBmp(const char* fileName) = 0;                       // 3
    // The same area as a binary PPM (P6, rows top-down, red, green, blue)
    // named fileName without its last four characters, then "Capture.ppm":
    // shot.bmp gives shotCapture.ppm, shot.ppm gives shotCapture.ppm too.
    // Bad names and std::bad_alloc as CaptureBmp.
    virtual void CapturePpm(const char* fileName) = 0;                       // 4
    // The host's own: CreateContext(deviceContext, mode), then
    // DetectCapabilities; returns CreateContext's result.
    virtual bool Initialize(HDC& deviceContext, std::int32_t mode);          // 5
    // Sets a fixed pixel format (32-bit colour, double buffer, depth and
    // stencil) on deviceContext, taken with GetDC of the host's window (the
    // renderer gives it back there; on Linux the window must be one the
    // platform layer made); creates an OpenGL context, makes it
    // current on this thread and sets the default state: clear colour as
    // SetClearColor last gave it (0, 0, 0, 0 at first), depth 1, stencil 0,
    // smooth shading, blending on with source alpha / one minus source
    // alpha; depth test and culling off.
    // The renderer keeps deviceContext until Shutdown (deviceContext itself
    // is only read). mode 1 asks for the version test: the result is whether
    // the driver's GL_VERSION is 1.5 or later (false leaves the context made
    // and current all the same). Any other mode: always true. A second call
    // replaces the first context; resources made in the first delete nothing
    // of the new one. A second call on another device context gives the
    // earlier one back (ReleaseDC, or DeleteDC for one of no window), as
    // Shutdown would, without its messages. Call DetectCapabilities
    // afterwards (Initialize does).
    // All or nothing: when it (or Initialize) throws std::bad_alloc, the
    // renderer is as before the call: the earlier context, if any, still
    // current and in use, its device context kept, deviceContext not taken
    // (a first call leaves no context, as before it).
    virtual bool CreateContext(HDC& deviceContext, std::int32_t mode) = 0;   // 6
    // Each 0 to 255 (not clamped: 510 gives 2.0). Before CreateContext the
    // colour is kept and applied by it.
    virtual void SetClearColor(int red, int green, int blue, int alpha) = 0; // 7
    // One back-buffer pixel, alpha 255. x counts from the left (0 is the
    // first column), y from the top with the top row at y = 1: the row read
    // is the viewport's height - y from the bottom, so y = 0 lies above the
    // window. A pixel outside the window reads black.
    virtual void GetPixel(int x, int y, CColor& color) = 0;                  // 8
    virtual void EnableDepthTest(bool enable) = 0;                           // 9
    // True switches depth writes off (the opposite sense of
    // SetRenderState(RS_DEPTH_WRITE, value)).
    virtual void SetDepthReadOnly(bool readOnly) = 0;                        // 10
    // Switches face culling; which face is culled only the presets below set
    // (OpenGL's default culls back faces, counter-clockwise is front).
    virtual void EnableCulling(bool enable) = 0;                             // 11
    // On sets the line width to 0.1 and smooths lines; off sets the width to
    // 1.0, overriding an earlier SetLineWidth.
    virtual void EnableLineSmooth(bool enable) = 0;                          // 12
    virtual void SetLineWidth(float width) = 0;                              // 13
    virtual void SetPointSize(float size) = 0;                               // 14
    virtual void EnableStencilTest(bool enable) = 0;                         // 15
    // Light 0, directional: (x, y, 1) is the direction towards the light (not
    // the way its rays go), in the eye space of the model-view matrix current
    // at the call. ambient and diffuse are grey intensities, 0 (none) to 1
    // (full), not clamped. Does nothing while lighting is off: switch
    // lighting on first.
    virtual void SetLight(float ambient, float diffuse, float x, float y) = 0; // 16
    // On also switches the depth test on, with two-sided lighting and no
    // global ambient; off leaves the depth test as it is.
    virtual void EnableLighting(bool enable) = 0;                            // 17
    virtual void EnableSmoothShading(bool smooth) = 0;                       // 18
    // With lighting on: the ambient and diffuse material of both faces; with
    // lighting off: the current vertex colour. A repeat of the last colour
    // under the same lighting state makes no OpenGL call (the renderer
    // forgets it whenever OpenGL's colour changes under it).
    virtual void SetColor(CColor color) = 0;                                 // 19
    // factor and pattern as glLineStipple takes them; ignored when disabling.
    virtual void SetLineStipple(bool enable, int factor, std::uint16_t pattern) = 0; // 20
    // FILL_SOLID, FILL_WIREFRAME (both faces), or FILL_OFFSET: a polygon
    // offset of -1, -1 on filled polygons, the fill mode unchanged. Other
    // values change nothing.
    virtual void SetFillMode(TFillMode mode) = 0;                            // 21
    // Offsets filled polygons (not lines or points) by factor bias, units
    // +-0.5 with bias's sign (0 within +-0.001). No operation switches the
    // polygon offset off again: set a zero offset to cancel it.
    virtual void SetDepthBias(float bias) = 0;                               // 22
    // Factor offset, units +-1 with its sign (both 0 within +-0.001).
    virtual void SetPolygonOffset(float offset) = 0;                         // 23
    virtual void SetPolygonOffsetFactors(float factor, float units) = 0;     // 24
    // Factor and units both offset; does not switch the offset on by itself.
    virtual void SetPolygonOffsetUniform(int offset) = 0;                    // 25
    // The stencil presets set fixed depth, colour-mask, stencil and cull-face
    // state in one call (the table and the recipes: docs/HOST_GUIDE.md,
    // "Stencil shadows"). None switches culling on or off: each only chooses
    // the face culled, so switch culling on (EnableCulling) for the volume
    // passes. Their stencil functions test the lowest stencil bit only; none
    // sets the stencil write mask or restores what it replaced. Only the
    // Increment presets switch the stencil test on and only DepthOverwrite
    // switches it off: the mask pair acts once the host has switched it on.
    // ClearStencil: the stencil buffer to 0, nothing else.
    virtual void ClearStencil() = 0;                                         // 26
    // Draws that follow write 1 into the stencil buffer where they pass (with
    // the stencil test on), no colour, no depth.
    virtual void BeginStencilMask() = 0;                                     // 27
    // Colour and depth writes back; draws pass only where the lowest stencil
    // bit is not 1, outside the mask.
    virtual void ApplyStencilMask() = 0;                                     // 28
    // Shadow-volume passes, counting in the stencil buffer where the depth
    // test passes; the back family darkens where the count is odd.
    // Depth: depth test on with the function less, colour writes off, front
    // faces chosen for culling; the depth mask is left as it is. Draw nothing
    // when an earlier pass laid the depth, else the occluders.
    // Increment: depth writes off, stencil test on (always, 0, 0), increment
    // where the depth test passes, back faces chosen, so with culling on the
    // volume's front faces count up. The colour mask is left as it is (off
    // after Depth).
    // Decrement: decrement instead, front faces chosen, so back faces count
    // down; nothing else changes.
    // Resolve: colour and depth writes back, depth test off (EnableLighting(true)
    // switches it on again), front faces chosen; draws pass where the count
    // is odd, in shadow. The stencil test stays on and its operation stays
    // decrement until the host switches the test off.
    virtual void BackVolumeDepth() = 0;                                      // 29
    virtual void BackVolumeIncrement() = 0;                                  // 30
    virtual void BackVolumeDecrement() = 0;                                  // 31
    virtual void BackVolumeResolve() = 0;                                    // 32
    // Depth test on with the function always, colour writes off, stencil
    // test off. The depth mask is left as it is: after an Increment preset no
    // depth is written until SetDepthReadOnly(false). The function stays
    // always, EnableDepthTest(true) included, until a Depth preset sets less.
    virtual void DepthOverwrite() = 0;                                       // 33
    // The front family: the same four passes, but Depth and Resolve choose
    // back faces, and the resolve's draws pass where the count is even, in
    // light: relight there after an ambient pass. Increment and Decrement
    // are the back family's.
    virtual void FrontVolumeDepth() = 0;                                     // 34
    virtual void FrontVolumeIncrement() = 0;                                 // 35
    virtual void FrontVolumeDecrement() = 0;                                 // 36
    virtual void FrontVolumeResolve() = 0;                                   // 37
    // From the window's lower-left corner. Also the area the captures read.
    virtual void SetViewport(int width, int height) = 0;                     // 38
    // "OpenGL " followed by the driver's GL_VERSION text; "OpenGL " alone
    // without a current context.
    virtual std::string GetDescription() = 0;                                // 39
    // Colour, depth and stencil at once.
    virtual void Clear() = 0;                                                // 40
    // Swaps the buffers of the device context CreateContext was last given,
    // whatever context the host made current since; afterwards the back
    // buffer is undefined.
    virtual void Present() = 0;                                              // 41
    // A buffered draw is SetDeclaration, SetVertexBuffer for each stream the
    // declaration uses, SetIndexBuffer for an indexed draw, then the draw;
    // several draws may follow one set-up.
    //
    // Points the client arrays of the current declaration's stream (0 to 7)
    // into buffer (every texture-coordinate usage feeds stage 0, and switches
    // texturing on there): stride is the bytes from one vertex to the next (the
    // declaration does not give it), firstVertex moves every array by
    // firstVertex * stride bytes; the fifth argument is not used. Nothing
    // changes without a current declaration, for a null buffer, a stream
    // above 7, a buffer that is not the renderer's own, or a stride OpenGL
    // refuses (2^31 or more, or above the driver's
    // GL_MAX_VERTEX_ATTRIB_STRIDE where it has one). A vertex buffer
    // deleted while its arrays point into it is forgotten: buffered draws
    // then draw nothing until SetVertexBuffer or SetDeclaration.
    virtual void SetVertexBuffer(std::uint32_t stream, IBufferBase* buffer, std::uint32_t stride,
                                 std::uint32_t firstVertex, std::uint32_t reserved) = 0; // 42
    // indexSize: 2 (16-bit indices) or 4 (32-bit) bytes per index. A vertex
    // buffer may serve as an index buffer. Null changes nothing. A current
    // index buffer that is deleted is forgotten: indexed draws then draw
    // nothing until another is set.
    virtual void SetIndexBuffer(IBufferBase* buffer, std::uint32_t indexSize) = 0; // 43
    // Makes declaration current, and first resets: the current colour to
    // opaque white, every client array off, texturing off on stages 0 to 3
    // (their bindings stay), stage 3 left active. SetVertexBuffer switches
    // stage 0 on again for a texture-coordinate element; other stages need
    // SetTexture after SetDeclaration.
    // Null lets go of the current declaration, and of the host's memory that
    // DrawIndexedUserVertices left the arrays pointing into. A declaration
    // deleted while current is forgotten (SetVertexBuffer then does nothing).
    // A declaration that is not the renderer's own counts as null.
    virtual void SetDeclaration(IDeclaration* declaration) = 0;              // 44
    // count is a number of primitives, not of vertices; OpenGL receives for
    // count c: triangle list 3c vertices, strip c + 2, fan c + 1, line list
    // 2c, line strip c + 1, points c, line loop c + 1, quads 4c. One
    // triangle is DrawPrimitives(PT_TRIANGLE_LIST, 0, 1). firstVertex counts
    // vertices from the start of the arrays that SetVertexBuffer set. A type
    // outside the table draws nothing.
    virtual void DrawPrimitives(TPrimitiveType type, std::uint32_t firstVertex,
                                std::uint32_t count) = 0;                    // 45
    // The glBegin/glEnd draws send every vertex of the vector, no count:
    // positions with normals (none for the three line types), positions
    // alone, positions with texture coordinates of stage 0 (the colour field
    // is not sent: the current colour applies). A type outside the table
    // sends nothing.
    virtual void DrawPositionsNormals(TPrimitiveType type, const std::vector<TVertexPN>& vertices) = 0; // 46
    virtual void DrawPositions(TPrimitiveType type, const std::vector<TVertexP>& vertices) = 0; // 47
    virtual void DrawPositionsTexCoords(TPrimitiveType type, const std::vector<TVertexPCT>& vertices) = 0; // 48
    // As DrawPrimitives, from the index buffer that SetIndexBuffer set;
    // firstIndex counts indices from the buffer's start. With no index
    // buffer set, nothing is drawn.
    virtual void DrawIndexedPrimitives(TPrimitiveType type, std::uint32_t firstIndex,
                                       std::uint32_t count) = 0;             // 49
    // The indexed glBegin draws: indexBytes is the size of the index array
    // in bytes (indexBytes / 2 indices are sent, rounded down). An index at
    // or past the vertices ends the primitive (glEnd after the vertices
    // before it), then throws std::out_of_range("invalid vector<T>
    // subscript"); the renderer stays usable.
    virtual void DrawIndexedPositionsNormals(TPrimitiveType type, const std::uint16_t* indices,
                                             std::uint32_t indexBytes,
                                             const std::vector<TVertexPN>& vertices) = 0; // 50
    virtual void DrawIndexedPositions(TPrimitiveType type, const std::uint16_t* indices,
                                      std::uint32_t indexBytes,
                                      const std::vector<TVertexP>& vertices) = 0; // 51
    virtual void DrawIndexedPositionsTexCoords(TPrimitiveType type, const std::uint16_t* indices,
                                               std::uint32_t indexBytes,
                                               const std::vector<TVertexPCT>& vertices) = 0; // 52
    // Client arrays straight from the host's records (positions, colours,
    // stage 0 texture coordinates) with one draw of 16-bit indices; count is
    // the primitive count plus one (a triangle list of one triangle: 2).
    // count 0 draws nothing. The arrays keep pointing into the host's memory
    // afterwards: SetDeclaration(nullptr) lets go of it. Switches texturing
    // on on the active stage (bind the texture with SetTexture first), and
    // the SetColor cache is forgotten (the colours come from the records).
    virtual void DrawIndexedUserVertices(TPrimitiveType type, const std::uint16_t* indices,
                                         std::uint32_t count, const TVertexPCT* vertices) = 0; // 53
    // The matrix stacks: model-view, projection, and the texture matrix of
    // stages 0 to 3. Each selects its stack (and for a texture kind makes
    // that stage active), then acts on it; the matrix mode stays selected.
    // matrix: 16 doubles, column-major as OpenGL takes them (translation in
    // elements 12, 13, 14), read or written in place, never transposed. A
    // kind outside the table does nothing (GetMatrix writes nothing).
    virtual void PushMatrix(TMatrixKind kind) = 0;                           // 54
    virtual void PopMatrix(TMatrixKind kind) = 0;                            // 55
    virtual void LoadMatrix(TMatrixKind kind, const double* matrix) = 0;     // 56
    virtual void MultMatrix(TMatrixKind kind, const double* matrix) = 0;     // 57
    virtual void GetMatrix(TMatrixKind kind, double* matrix) = 0;            // 58
    // The colour as vertex memory holds it (TVertexPCT::color):
    // 0xAABBGGRR, bytes red, green, blue, alpha on a little-endian machine.
    virtual std::uint32_t ConvertColor(const CColor& color) = 0;             // 59
    // Makes stage (0 to 3) active, switches texturing on it on and binds the
    // texture; null switches texturing off there and binds none. The stage
    // stays active. A texture that is not the renderer's own (a class of the
    // host's) counts as null.
    virtual void SetTexture(int stage, ITextureBase* texture) = 0;           // 60
    // As SetTexture on whatever stage is active: stage is not used.
    virtual void BindTexture(int stage, ITextureBase* texture) = 0;          // 61
    // A 2D texture of size.x by size.y pixels in format; flags
    // TEXTURE_MIPMAPS asks for the whole mip chain (built by the driver when
    // it has CapGenerateMipmap, else by Update through GLU). Always clamped
    // at the edges and sampled linearly from level 0. Contents undefined
    // until the host fills GetData() and calls Update. The renderer does not
    // refuse a compressed format or a size that is not a power of two on a
    // driver without those capabilities: ask HasCapability first. Clamped
    // means GL_CLAMP_TO_EDGE in both directions: no texture repeats. Puts
    // back the texture binding it found on the active stage. A format outside
    // the table gives null. May throw std::bad_alloc.
    virtual ITextureBase* CreateTexture(const CVector2<int>& size, TPixelFormat format,
                                        std::uint32_t flags) = 0;            // 62
    // Takes effect while blending is on (it is after CreateContext;
    // SetRenderState(RS_BLEND, ...) switches it). Values outside the table
    // change nothing.
    virtual void SetBlendFunc(TBlendFactor source, TBlendFactor destination) = 0; // 63
    // Programs one half (colour or alpha, as op says) of stage's combiner:
    // replace input0, input0 + input1, or input0 * input1. constant becomes
    // the stage's constant colour when input0 or input1 is
    // COMBINE_ARG_CONSTANT; otherwise it is not used.
    // Switches texturing on the stage on. Combiners stay programmed across
    // frames: reset stage 0 to texture times primary when done.
    virtual void SetTextureCombine(int stage, TCombineOp op, TCombineArg input0, TCombineArg input1,
                                   const CColor& constant) = 0;              // 64
    // RS_DEPTH_WRITE: true writes depth. RS_BLEND: blending on or off.
    virtual void SetRenderState(TRenderState state, bool value) = 0;         // 65
    // Fills the capability map from the driver's extension string; needs the
    // context. Initialize calls it.
    virtual void DetectCapabilities() = 0;                                   // 66
    // A buffer object of count * stride bytes (count elements of stride
    // bytes each), contents undefined until locked and written. usage is
    // not used: every buffer is static-draw. Leaves the new buffer bound to
    // the array target. Fill it with Lock and Unlock. May throw
    // std::bad_alloc. count * stride is computed in 64 bits; a size the
    // platform cannot pass to OpenGL (above 2^31 - 1 bytes in the 32-bit
    // DLL, 2^63 - 1 in a 64-bit build) or that the driver cannot allocate
    // gives a buffer without a store: GetCount() as asked, Lock gives null,
    // SetVertexBuffer and SetIndexBuffer take it as no buffer (a draw set up
    // from it draws nothing), and the bindings stay as they were.
    virtual IBufferBase* CreateVertexBuffer(std::uint32_t count, std::uint32_t stride,
                                            std::uint32_t usage) = 0;        // 67
    // The same; stride is the index size the host will give SetIndexBuffer.
    virtual IBufferBase* CreateIndexBuffer(std::uint32_t count, std::uint32_t stride,
                                           std::uint32_t usage) = 0;         // 68
    // count elements, each {stream 0 to 7, usage, type}. The byte offset of
    // an element within its stream's vertex is the sum of the sizes of the
    // earlier elements of that stream (float 4 bytes a component, UBYTE4 4,
    // DOUBLE3 24); the stride is given to SetVertexBuffer. Elements with a
    // type or stream outside the tables are left out. Null elements give an
    // empty declaration. May throw std::bad_alloc.
    virtual IDeclaration* CreateDeclaration(const TDeclarationElement* elements,
                                            std::uint32_t count) = 0;        // 69
    // Every vertex of the vector through client arrays of the renderer's own
    // copies (normals skipped for the line types), with no count rule and no
    // buffer object; the buffer bindings are put back. May throw
    // std::bad_alloc.
    virtual void DrawPositionsNormalsArrays(TPrimitiveType type,
                                            const std::vector<TVertexPN>& vertices) = 0; // 70

    // False for a capability the map does not hold (before DetectCapabilities).
    bool HasCapability(TCapability capability) const;
    // The host may state a capability itself (to take a driver's fallback
    // paths). The stand-in's own: the engine's IRenderer has no such member.
    void SetCapability(TCapability capability, bool value);

    // The renderer the engine drives: Change hands a new one over (deleting a
    // different one held before), Destroy deletes it, Get returns it (null
    // before Change and after Destroy). Get is the stand-in's own, for the
    // hosts of this repository: the engine's IRenderer has Change and
    // Destroy only.
    static void Change(IRenderer* renderer);
    static void Destroy();
    static IRenderer* Get();

protected:
    std::map<TCapability, bool> m_capabilities;

private:
    unsigned char m_reserved = 0;
};

#pragma pack(pop)

} // namespace CorvaleNS
