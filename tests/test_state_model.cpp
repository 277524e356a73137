// Every operation against the state model: run from a new context and from
// one whose every piece of state a host moved away from its default first,
// the whole of OpenGL's state is compared with the model after each step. A
// mistake that does one thing more than its operation, or puts a value in
// the wrong place, shows as a difference on an item the operation should
// not have touched.
#include "resources/OGLBuffer.h"
#include "resources/OGLTexture.h"
#include "support/GLProcs.h"
#include "support/RendererFixture.h"
#include "support/StateModel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace CorvaleNS;
using velk_test::CStateModel;
using velk_test::TModelDeclaration;

namespace {

const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// A rotation about z by 90 degrees with a translation: a light's direction
// comes out turned, and a matrix read back out of order shows.
const double kTurn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0.25, -0.5, 0.75, 1};
// Three different factors and a translation, so a mixed-up axis or a reversed product shows. Read
// by columns as OpenGL does, kTurn times kScale has the translation (-1.75, 0.5, 3.75), while
// kScale times kTurn would have (1.5, 0.5, 6).
const double kScale[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};

// What a row works with, made through the renderer before its steps.
struct TResources {
    // Owned by the row. A step that deletes one sets its pointer to null, which is how
    // DeleteResources knows not to delete it a second time; the two buffers below follow the same
    // rule.
    ITextureBase* textures[2] = {nullptr, nullptr};
    IBufferBase* vertices = nullptr;
    IBufferBase* indices = nullptr;
    IDeclaration* declaration = nullptr;
    // The model's own description of the declaration, built from the same elements. It is handed
    // to the model by address, so it has to stay in place while the row's steps run and until the
    // model has been told that the declaration is gone.
    TModelDeclaration record;
    // The renderer's GetMatrix is given this array first and the model's afterwards, so the
    // model's step receives it as the renderer left it.
    double matrix[16] = {};
    std::vector<TVertexP> positions = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    // Three different unit normals (0.6 squared plus 0.8 squared is 1). OpenGL keeps the last
    // normal given in immediate mode as its current one, so the difference tells which vertex was
    // sent last.
    std::vector<TVertexPN> normals = {{-1, -1, 0, 0, 0, 1}, {1, -1, 0, 0, 1, 0}, {0, 1, 0, 0.6f, 0, 0.8f}};
    // Colour and coordinates differ from vertex to vertex for the same reason as the normals. The
    // coordinates are sums of powers of two, which a float holds exactly, so no rounding enters a
    // comparison.
    std::vector<TVertexPCT> textured = {{-1, -1, 0, 0xff0000ffu, 0.25f, 0.5f},
                                        {1, -1, 0, 0xff00ff00u, 0.75f, 0.125f},
                                        {0, 1, 0, 0xffff0000u, 0.5f, 1.0f}};
    // All values lie in 0 to 2, so each index is valid for any of the three-vertex arrays above.
    std::vector<std::uint16_t> triangle = {0, 1, 2, 0};
    GLuint deleted = 0;   // the name of what a step deleted, for the model's step

    // The cast is unchecked: it relies on the object having come from the OpenGL renderer. The
    // pointer must still be set, so a step that deletes a texture copies the name into deleted
    // before it clears the slot.
    GLuint Texture(int i) const { return static_cast<COGLTexture*>(textures[i])->GetGLName(); }
    // The same name serves whichever target the buffer is bound to: one row sets the vertex buffer
    // as the index buffer, another sets the index buffer as a vertex stream.
    GLuint Vertices() const { return static_cast<COGLVertexBuffer*>(vertices)->GetGLName(); }
    GLuint Indices() const { return static_cast<COGLIndexBuffer*>(indices)->GetGLName(); }
};

// One operation told twice: run performs it through the renderer, model applies the expected
// effect to the state model. run is called first, so model may use what run left in TResources,
// such as the name of a deleted object. The name appears in the failure message.
struct TStep {
    std::string name;
    std::function<void(IRenderer&, TResources&)> run;
    std::function<void(CStateModel&, TResources&)> model;
};

// The name is also the test's parameter and the last part of its GoogleTest name. It therefore has
// to be unique in the table and made only of letters, digits and underscores, or GoogleTest
// refuses to register the suite.
struct TRow {
    std::string name;
    std::vector<TStep> steps;
};

// A step whose operation the model takes with the same arguments.
#define BOTH(call)                                                                                         \
    TStep                                                                                                  \
    {                                                                                                      \
        #call, [](IRenderer& r, TResources& x) { (void)x; r.call; }, [](CStateModel& m, TResources& x) { \
            (void)x;                                                                                       \
            m.call;                                                                                        \
        }                                                                                                  \
    }

// Nothing here reads a captured file back; a capture row is about the state the reading of pixels
// leaves behind. The row with the path under "missing" counts on nobody having created that
// folder.
std::string Capture(const char* name) { return velk_test::OutputPath(name); }

// Position, normal, colour and two texture-coordinate sets in stream 0, one
// more set in stream 1, one usage the renderer passes over and one of bytes
// that a position cannot take.
const TDeclarationElement kElements[] = {
    {0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3}, {0, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3},
    {0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4},    {0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2},
    {0, DECL_USAGE_TEXCOORD2, DECL_TYPE_FLOAT4}, {1, DECL_USAGE_TEXCOORD1, DECL_TYPE_FLOAT2},
    {0, static_cast<TDeclUsage>(7), DECL_TYPE_FLOAT1}, {1, DECL_USAGE_POSITION, DECL_TYPE_UBYTE4},
};

// Builds the whole table anew at each call. It is called once to list the names and again inside
// each test, so building it must not touch OpenGL or a renderer: the lambdas hold only the work to
// do and receive the renderer, the model and the resources as arguments when a step runs.
std::vector<TRow> Rows()
{
    // Many arguments are picked to expose a slip. The clear colour 510 over 255 is 2.0, beyond the
    // range 0 to 1. OpenGL clamps a stipple factor of 300 to 256. An offset of 70000 does not fit
    // 16 bits and would turn into 4464 if narrowed. Rows with "Outside" in the name pass a number
    // cast to an enum. Where an operation is expected to leave the state alone, as with
    // GetDescription, the model's lambda is empty.
    std::vector<TRow> rows = {
        // frame
        {"SetClearColor", {BOTH(SetClearColor(10, 20, 200, 40))}},
        {"SetClearColorOutOfRange", {BOTH(SetClearColor(510, -3, 128, 255))}},
        {"SetViewport", {BOTH(SetViewport(40, 30))}},
        {"SetViewportRefused", {BOTH(SetViewport(-1, 5))}},
        {"Clear", {BOTH(Clear())}},
        {"Present", {BOTH(Present())}},
        {"GetDescription", {{"GetDescription", [](IRenderer& r, TResources&) { (void)r.GetDescription(); }, [](CStateModel&, TResources&) {}}}},
        {"ConvertColor", {{"ConvertColor", [](IRenderer& r, TResources&) { (void)r.ConvertColor(CColor(1, 2, 3, 4)); }, [](CStateModel&, TResources&) {}}}},
        {"DetectCapabilities", {{"DetectCapabilities", [](IRenderer& r, TResources&) { r.DetectCapabilities(); }, [](CStateModel&, TResources&) {}}}},
        {"GetPixel", {{"GetPixel", [](IRenderer& r, TResources&) { CColor c; r.GetPixel(3, 4, c); }, [](CStateModel& m, TResources&) { m.ReadBack(true); }}}},
        {"CaptureBmp", {{"CaptureBmp", [](IRenderer& r, TResources&) { r.CaptureBmp(Capture("state_model.bmp").c_str()); }, [](CStateModel& m, TResources&) { m.ReadBack(true); }}}},
        {"CapturePpm", {{"CapturePpm", [](IRenderer& r, TResources&) { r.CapturePpm(Capture("state_model.bmp").c_str()); }, [](CStateModel& m, TResources&) { m.ReadBack(true); }}}},
        {"CaptureIntoAMissingFolder", {{"CaptureBmp", [](IRenderer& r, TResources&) { r.CaptureBmp(Capture("missing/state_model.bmp").c_str()); }, [](CStateModel& m, TResources&) { m.ReadBack(false); }}}},

        // switches
        {"EnableDepthTestOn", {BOTH(EnableDepthTest(true))}},
        {"EnableDepthTestOff", {BOTH(EnableDepthTest(false))}},
        {"SetDepthReadOnlyOn", {BOTH(SetDepthReadOnly(true))}},
        {"SetDepthReadOnlyOff", {BOTH(SetDepthReadOnly(false))}},
        {"EnableCullingOn", {BOTH(EnableCulling(true))}},
        {"EnableCullingOff", {BOTH(EnableCulling(false))}},
        {"EnableLineSmoothOn", {BOTH(EnableLineSmooth(true))}},
        {"EnableLineSmoothOff", {BOTH(EnableLineSmooth(false))}},
        {"SetLineWidth", {BOTH(SetLineWidth(2.5f))}},
        {"SetLineWidthRefused", {BOTH(SetLineWidth(-1.0f))}},
        {"SetPointSize", {BOTH(SetPointSize(3.0f))}},
        {"EnableStencilTestOn", {BOTH(EnableStencilTest(true))}},
        {"EnableStencilTestOff", {BOTH(EnableStencilTest(false))}},
        {"EnableSmoothShadingOn", {BOTH(EnableSmoothShading(true))}},
        {"EnableSmoothShadingOff", {BOTH(EnableSmoothShading(false))}},
        {"SetLineStipple", {BOTH(SetLineStipple(true, 3, 0x0f0f))}},
        {"SetLineStippleWideFactor", {BOTH(SetLineStipple(true, 300, 0xabcd))}},
        {"SetLineStippleOff", {BOTH(SetLineStipple(false, 5, 1))}},

        // lighting and colour
        {"EnableLightingOn", {BOTH(EnableLighting(true))}},
        {"EnableLightingOff", {BOTH(EnableLighting(false))}},
        {"EnableLightingOnThenOff", {BOTH(EnableLighting(true)), BOTH(EnableLighting(false))}},
        {"SetLightWhileOff", {BOTH(SetLight(0.3f, 0.6f, 0.5f, -0.25f))}},
        {"SetLight", {BOTH(EnableLighting(true)), BOTH(SetLight(0.3f, 0.6f, 0.5f, -0.25f))}},
        {"SetLightUnderATurnedModelView", {BOTH(LoadMatrix(MATRIX_MODELVIEW, kTurn)), BOTH(EnableLighting(true)), BOTH(SetLight(0.1f, 0.9f, 1.0f, 2.0f))}},
        {"SetColor", {BOTH(SetColor(CColor(255, 0, 64, 128)))}},
        {"SetColorBlack", {BOTH(SetColor(CColor(0, 0, 0, 255)))}},
        {"SetColorTranslucentWhite", {BOTH(SetColor(CColor(255, 255, 255, 128)))}},
        {"SetColorTwiceOnlyAlphaApart", {BOTH(SetColor(CColor(10, 20, 30, 255))), BOTH(SetColor(CColor(10, 20, 30, 100)))}},
        {"SetColorLit", {BOTH(EnableLighting(true)), BOTH(SetColor(CColor(200, 100, 50, 25)))}},
        {"SetColorAcrossLighting", {BOTH(SetColor(CColor(1, 2, 3, 4))), BOTH(EnableLighting(true)), BOTH(SetColor(CColor(1, 2, 3, 4))), BOTH(EnableLighting(false)), BOTH(SetColor(CColor(1, 2, 3, 4)))}},

        // fill and offsets
        {"SetFillModeSolid", {BOTH(SetFillMode(FILL_SOLID))}},
        {"SetFillModeOffset", {BOTH(SetFillMode(FILL_OFFSET))}},
        {"SetFillModeTwo", {BOTH(SetFillMode(static_cast<TFillMode>(2)))}},
        {"SetFillModeWireframe", {BOTH(SetFillMode(FILL_WIREFRAME))}},
        {"SetFillModeOutside", {BOTH(SetFillMode(static_cast<TFillMode>(7)))}},
        {"SetDepthBiasSmall", {BOTH(SetDepthBias(0.0005f))}},
        {"SetDepthBiasNegative", {BOTH(SetDepthBias(-2.0f))}},
        {"SetDepthBiasTwice", {BOTH(SetDepthBias(1.0f)), BOTH(SetDepthBias(-1.0f))}},
        {"SetPolygonOffsetAtThreshold", {BOTH(SetPolygonOffset(0.001f))}},
        {"SetPolygonOffset", {BOTH(SetPolygonOffset(-3.0f))}},
        {"SetPolygonOffsetFactors", {BOTH(SetPolygonOffsetFactors(1.5f, -2.0f))}},
        {"SetPolygonOffsetUniform", {BOTH(SetPolygonOffsetUniform(-3))}},
        {"SetPolygonOffsetUniformWide", {BOTH(SetPolygonOffsetUniform(70000))}},

        // blending, render states
        {"SetBlendFunc", {BOTH(SetBlendFunc(BF_ONE, BF_ZERO))}},
        {"SetBlendFuncColours", {BOTH(SetBlendFunc(BF_DST_COLOR, BF_ONE_MINUS_SRC_COLOR))}},
        {"SetBlendFuncOutside", {BOTH(SetBlendFunc(static_cast<TBlendFactor>(10), BF_ONE))}},
        {"SetRenderStateDepthWriteOn", {BOTH(SetRenderState(RS_DEPTH_WRITE, true))}},
        {"SetRenderStateDepthWriteOff", {BOTH(SetRenderState(RS_DEPTH_WRITE, false))}},
        {"SetRenderStateBlendOn", {BOTH(SetRenderState(RS_BLEND, true))}},
        {"SetRenderStateBlendOff", {BOTH(SetRenderState(RS_BLEND, false))}},
        {"SetRenderStateOutside", {BOTH(SetRenderState(static_cast<TRenderState>(2), true))}},

        // presets
        {"ClearStencil", {BOTH(ClearStencil())}},
        {"BeginStencilMask", {BOTH(BeginStencilMask())}},
        {"ApplyStencilMask", {BOTH(ApplyStencilMask())}},
        {"BackVolumeDepth", {BOTH(BackVolumeDepth())}},
        {"BackVolumeIncrement", {BOTH(BackVolumeIncrement())}},
        {"BackVolumeDecrement", {BOTH(BackVolumeDecrement())}},
        {"BackVolumeResolve", {BOTH(BackVolumeResolve())}},
        {"DepthOverwrite", {BOTH(DepthOverwrite())}},
        {"FrontVolumeDepth", {BOTH(FrontVolumeDepth())}},
        {"FrontVolumeIncrement", {BOTH(FrontVolumeIncrement())}},
        {"FrontVolumeDecrement", {BOTH(FrontVolumeDecrement())}},
        {"FrontVolumeResolve", {BOTH(FrontVolumeResolve())}},

        // texture stages
        {"SetTexture", {{"SetTexture(0, t)", [](IRenderer& r, TResources& x) { r.SetTexture(0, x.textures[0]); }, [](CStateModel& m, TResources& x) { m.SetTexture(0, x.Texture(0)); }}}},
        {"SetTextureStageTwo", {{"SetTexture(2, t)", [](IRenderer& r, TResources& x) { r.SetTexture(2, x.textures[1]); }, [](CStateModel& m, TResources& x) { m.SetTexture(2, x.Texture(1)); }}}},
        {"SetTextureStageFive", {{"SetTexture(5, t)", [](IRenderer& r, TResources& x) { r.SetTexture(5, x.textures[0]); }, [](CStateModel& m, TResources& x) { m.SetTexture(5, x.Texture(0)); }}}},
        {"SetTextureNull", {{"SetTexture(1, null)", [](IRenderer& r, TResources&) { r.SetTexture(1, nullptr); }, [](CStateModel& m, TResources&) { m.SetTexture(1, 0); }}}},
        {"BindTexture", {{"SetTexture(3, t)", [](IRenderer& r, TResources& x) { r.SetTexture(3, x.textures[0]); }, [](CStateModel& m, TResources& x) { m.SetTexture(3, x.Texture(0)); }},
                         {"BindTexture(0, t)", [](IRenderer& r, TResources& x) { r.BindTexture(0, x.textures[1]); }, [](CStateModel& m, TResources& x) { m.BindTexture(x.Texture(1)); }},
                         {"BindTexture(0, null)", [](IRenderer& r, TResources&) { r.BindTexture(0, nullptr); }, [](CStateModel& m, TResources&) { m.BindTexture(0); }}}},
        {"SetTextureCombineColour", {BOTH(SetTextureCombine(1, COMBINE_COLOR_MODULATE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PREVIOUS, CColor(9, 8, 7, 6)))}},
        {"SetTextureCombineAlphaConstant", {BOTH(SetTextureCombine(0, COMBINE_ALPHA_REPLACE, COMBINE_ARG_CONSTANT, COMBINE_ARG_PRIMARY, CColor(255, 128, 64, 32)))}},
        {"SetTextureCombineSecondConstant", {BOTH(SetTextureCombine(2, COMBINE_COLOR_ADD, COMBINE_ARG_PRIMARY, COMBINE_ARG_CONSTANT, CColor(1, 100, 200, 255)))}},
        {"SetTextureCombineAlphaAdd", {BOTH(SetTextureCombine(3, COMBINE_ALPHA_ADD, COMBINE_ARG_TEXTURE, COMBINE_ARG_PREVIOUS, CColor(5, 5, 5, 5)))}},
        {"SetTextureCombineOutside", {BOTH(SetTextureCombine(0, static_cast<TCombineOp>(6), COMBINE_ARG_TEXTURE, COMBINE_ARG_PREVIOUS, CColor(5, 5, 5, 5)))}},

        // resources
        {"CreateTexture", {{"CreateTexture", [](IRenderer& r, TResources&) { delete r.CreateTexture(CVector2<int>(16, 8), PXF_A8R8G8B8, 1); }, [](CStateModel& m, TResources&) { m.CreateTexture(); }}}},
        {"UpdateTexture", {{"Update", [](IRenderer&, TResources& x) { x.textures[0]->Update(CRectangle(0, 0, 8, 8)); }, [](CStateModel& m, TResources&) { m.UpdateTexture(); }},
                           {"Update part", [](IRenderer&, TResources& x) { x.textures[0]->Update(CRectangle(2, 1, 3, 5)); }, [](CStateModel& m, TResources&) { m.UpdateTexture(); }}}},
        {"DeleteTextureWhileBound", {{"SetTexture(1, t)", [](IRenderer& r, TResources& x) { r.SetTexture(1, x.textures[1]); }, [](CStateModel& m, TResources& x) { m.SetTexture(1, x.Texture(1)); }},
                                     {"delete t", [](IRenderer&, TResources& x) { x.deleted = x.Texture(1); delete x.textures[1]; x.textures[1] = nullptr; }, [](CStateModel& m, TResources& x) { m.DeleteTexture(x.deleted); }}}},
        {"LockAndUnlock", {{"Lock vertices", [](IRenderer&, TResources& x) { (void)x.vertices->Lock(0, 16, LOCK_WRITE_ONLY); }, [](CStateModel& m, TResources& x) { m.Lock(x.Vertices(), false); }},
                           {"Unlock vertices", [](IRenderer&, TResources& x) { x.vertices->Unlock(); }, [](CStateModel& m, TResources&) { m.Unlock(); }},
                           {"Lock indices", [](IRenderer&, TResources& x) { (void)x.indices->Lock(4, 4, 0); }, [](CStateModel& m, TResources& x) { m.Lock(x.Indices(), true); }},
                           {"Unlock indices", [](IRenderer&, TResources& x) { x.indices->Unlock(); }, [](CStateModel& m, TResources&) { m.Unlock(); }}}},
        {"UnlockAfterAnotherIndexBuffer", {{"Lock indices", [](IRenderer&, TResources& x) { (void)x.indices->Lock(0, 8, LOCK_WRITE_ONLY); }, [](CStateModel& m, TResources& x) { m.Lock(x.Indices(), true); }},
                                           {"SetIndexBuffer(vertices)", [](IRenderer& r, TResources& x) { r.SetIndexBuffer(x.vertices, 2); }, [](CStateModel& m, TResources& x) { m.SetIndexBuffer(x.Vertices()); }},
                                           {"Unlock indices", [](IRenderer&, TResources& x) { x.indices->Unlock(); }, [](CStateModel& m, TResources&) { m.Unlock(); }}}},
        {"CreateDeclaration", {{"CreateDeclaration", [](IRenderer& r, TResources&) { delete r.CreateDeclaration(kElements, 3); }, [](CStateModel&, TResources&) {}}}},

        // buffered draws
        {"SetDeclaration", {{"SetDeclaration(d)", [](IRenderer& r, TResources& x) { r.SetDeclaration(x.declaration); }, [](CStateModel& m, TResources& x) { m.SetDeclaration(x.declaration, &x.record); }}}},
        {"SetDeclarationNull", {{"SetDeclaration(null)", [](IRenderer& r, TResources&) { r.SetDeclaration(nullptr); }, [](CStateModel& m, TResources&) { m.SetDeclaration(nullptr, nullptr); }}}},
        {"SetVertexBuffer", {{"SetDeclaration(d)", [](IRenderer& r, TResources& x) { r.SetDeclaration(x.declaration); }, [](CStateModel& m, TResources& x) { m.SetDeclaration(x.declaration, &x.record); }},
                             {"SetVertexBuffer(0, vb, 48, 5)", [](IRenderer& r, TResources& x) { r.SetVertexBuffer(0, x.vertices, 48, 5, 0); }, [](CStateModel& m, TResources& x) { m.SetVertexBuffer(0, x.Vertices(), 48, 5); }},
                             {"SetVertexBuffer(1, ib, 8, 0)", [](IRenderer& r, TResources& x) { r.SetVertexBuffer(1, x.indices, 8, 0, 0); }, [](CStateModel& m, TResources& x) { m.SetVertexBuffer(1, x.Indices(), 8, 0); }},
                             {"SetIndexBuffer(ib, 2)", [](IRenderer& r, TResources& x) { r.SetIndexBuffer(x.indices, 2); }, [](CStateModel& m, TResources& x) { m.SetIndexBuffer(x.Indices()); }},
                             {"DrawPrimitives", [](IRenderer& r, TResources&) { r.DrawPrimitives(PT_TRIANGLE_LIST, 0, 1); }, [](CStateModel& m, TResources&) { m.DrawPrimitives(PT_TRIANGLE_LIST); }},
                             {"DrawIndexedPrimitives", [](IRenderer& r, TResources&) { r.DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 1); }, [](CStateModel& m, TResources&) { m.DrawIndexedPrimitives(PT_TRIANGLE_LIST); }},
                             {"DrawPrimitives outside", [](IRenderer& r, TResources&) { r.DrawPrimitives(static_cast<TPrimitiveType>(8), 0, 1); }, [](CStateModel& m, TResources&) { m.DrawPrimitives(8); }},
                             {"SetDeclaration(null)", [](IRenderer& r, TResources&) { r.SetDeclaration(nullptr); }, [](CStateModel& m, TResources&) { m.SetDeclaration(nullptr, nullptr); }}}},
        {"SetVertexBufferWithoutDeclaration", {{"SetVertexBuffer(0, vb, 48, 0)", [](IRenderer& r, TResources& x) { r.SetVertexBuffer(0, x.vertices, 48, 0, 0); }, [](CStateModel& m, TResources& x) { m.SetVertexBuffer(0, x.Vertices(), 48, 0); }}}},
        {"SetIndexBuffer", {{"SetIndexBuffer(ib, 4)", [](IRenderer& r, TResources& x) { r.SetIndexBuffer(x.indices, 4); }, [](CStateModel& m, TResources& x) { m.SetIndexBuffer(x.Indices()); }}}},
        {"DeleteVertexBufferWhileCurrent", {{"SetDeclaration(d)", [](IRenderer& r, TResources& x) { r.SetDeclaration(x.declaration); }, [](CStateModel& m, TResources& x) { m.SetDeclaration(x.declaration, &x.record); }},
                                            {"SetVertexBuffer(0, vb, 48, 0)", [](IRenderer& r, TResources& x) { r.SetVertexBuffer(0, x.vertices, 48, 0, 0); }, [](CStateModel& m, TResources& x) { m.SetVertexBuffer(0, x.Vertices(), 48, 0); }},
                                            {"delete vb", [](IRenderer&, TResources& x) { x.deleted = x.Vertices(); delete x.vertices; x.vertices = nullptr; }, [](CStateModel& m, TResources& x) { m.DeleteBuffer(x.deleted); }},
                                            {"DrawPrimitives", [](IRenderer& r, TResources&) { r.DrawPrimitives(PT_TRIANGLE_LIST, 0, 1); }, [](CStateModel& m, TResources&) { m.DrawPrimitives(PT_TRIANGLE_LIST); }},
                                            // A client-memory draw borrows the array binding and puts back
                                            // what OpenGL holds, not the deleted buffer.
                                            {"DrawPositionsNormalsArrays", [](IRenderer& r, TResources& x) { r.DrawPositionsNormalsArrays(PT_POINT_LIST, x.normals); }, [](CStateModel& m, TResources& x) { m.DrawPositionsNormalsArrays(PT_POINT_LIST, x.normals.size()); }},
                                            {"DrawIndexedUserVertices", [](IRenderer& r, TResources& x) { r.DrawIndexedUserVertices(PT_POINT_LIST, x.triangle.data(), 3, x.textured.data()); }, [](CStateModel& m, TResources& x) { m.DrawIndexedUserVertices(PT_POINT_LIST, 3, x.textured.data()); }},
                                            {"SetDeclaration(null)", [](IRenderer& r, TResources&) { r.SetDeclaration(nullptr); }, [](CStateModel& m, TResources&) { m.SetDeclaration(nullptr, nullptr); }}}},
        {"DeleteIndexBufferWhileCurrent", {{"SetIndexBuffer(ib, 2)", [](IRenderer& r, TResources& x) { r.SetIndexBuffer(x.indices, 2); }, [](CStateModel& m, TResources& x) { m.SetIndexBuffer(x.Indices()); }},
                                           {"delete ib", [](IRenderer&, TResources& x) { x.deleted = x.Indices(); delete x.indices; x.indices = nullptr; }, [](CStateModel& m, TResources& x) { m.DeleteBuffer(x.deleted); }},
                                           {"DrawIndexedUserVertices", [](IRenderer& r, TResources& x) { r.DrawIndexedUserVertices(PT_POINT_LIST, x.triangle.data(), 3, x.textured.data()); }, [](CStateModel& m, TResources& x) { m.DrawIndexedUserVertices(PT_POINT_LIST, 3, x.textured.data()); }},
                                           {"SetDeclaration(null)", [](IRenderer& r, TResources&) { r.SetDeclaration(nullptr); }, [](CStateModel& m, TResources&) { m.SetDeclaration(nullptr, nullptr); }}}},

        // immediate and user-memory draws
        {"DrawPositions", {{"DrawPositions", [](IRenderer& r, TResources& x) { r.DrawPositions(PT_TRIANGLE_LIST, x.positions); }, [](CStateModel& m, TResources& x) { m.DrawPositions(PT_TRIANGLE_LIST, x.positions); }}}},
        {"DrawPositionsNormals", {{"DrawPositionsNormals", [](IRenderer& r, TResources& x) { r.DrawPositionsNormals(PT_TRIANGLE_FAN, x.normals); }, [](CStateModel& m, TResources& x) { m.DrawPositionsNormals(PT_TRIANGLE_FAN, x.normals); }}}},
        {"DrawPositionsNormalsLines", {{"DrawPositionsNormals lines", [](IRenderer& r, TResources& x) { r.DrawPositionsNormals(PT_LINE_STRIP, x.normals); }, [](CStateModel& m, TResources& x) { m.DrawPositionsNormals(PT_LINE_STRIP, x.normals); }}}},
        {"DrawPositionsTexCoords", {{"DrawPositionsTexCoords", [](IRenderer& r, TResources& x) { r.DrawPositionsTexCoords(PT_TRIANGLE_STRIP, x.textured); }, [](CStateModel& m, TResources& x) { m.DrawPositionsTexCoords(PT_TRIANGLE_STRIP, x.textured); }}}},
        {"DrawIndexedPositions", {{"DrawIndexedPositions", [](IRenderer& r, TResources& x) { r.DrawIndexedPositions(PT_POINT_LIST, x.triangle.data(), 6, x.positions); }, [](CStateModel& m, TResources& x) { m.DrawIndexedPositions(PT_POINT_LIST, x.triangle.data(), 6, x.positions); }}}},
        {"DrawIndexedPositionsNormals", {{"DrawIndexedPositionsNormals", [](IRenderer& r, TResources& x) { r.DrawIndexedPositionsNormals(PT_QUAD_LIST, x.triangle.data(), 7, x.normals); }, [](CStateModel& m, TResources& x) { m.DrawIndexedPositionsNormals(PT_QUAD_LIST, x.triangle.data(), 7, x.normals); }}}},
        {"DrawIndexedPositionsTexCoords", {{"DrawIndexedPositionsTexCoords", [](IRenderer& r, TResources& x) { r.DrawIndexedPositionsTexCoords(PT_TRIANGLE_LIST, x.triangle.data(), 6, x.textured); }, [](CStateModel& m, TResources& x) { m.DrawIndexedPositionsTexCoords(PT_TRIANGLE_LIST, x.triangle.data(), 6, x.textured); }}}},
        {"DrawIndexedUserVertices", {{"DrawIndexedUserVertices", [](IRenderer& r, TResources& x) { r.DrawIndexedUserVertices(PT_TRIANGLE_STRIP, x.triangle.data(), 2, x.textured.data()); }, [](CStateModel& m, TResources& x) { m.DrawIndexedUserVertices(PT_TRIANGLE_STRIP, 2, x.textured.data()); }},
                                     {"SetDeclaration(null)", [](IRenderer& r, TResources&) { r.SetDeclaration(nullptr); }, [](CStateModel& m, TResources&) { m.SetDeclaration(nullptr, nullptr); }}}},
        {"DrawIndexedUserVerticesOutside", {{"DrawIndexedUserVertices type 8", [](IRenderer& r, TResources& x) { r.DrawIndexedUserVertices(static_cast<TPrimitiveType>(8), x.triangle.data(), 2, x.textured.data()); }, [](CStateModel& m, TResources& x) { m.DrawIndexedUserVertices(8, 2, x.textured.data()); }},
                                            {"SetDeclaration(null)", [](IRenderer& r, TResources&) { r.SetDeclaration(nullptr); }, [](CStateModel& m, TResources&) { m.SetDeclaration(nullptr, nullptr); }}}},
        {"DrawIndexedUserVerticesCountZero", {{"DrawIndexedUserVertices count 0", [](IRenderer& r, TResources&) { r.DrawIndexedUserVertices(PT_TRIANGLE_LIST, nullptr, 0, nullptr); }, [](CStateModel& m, TResources&) { m.DrawIndexedUserVertices(PT_TRIANGLE_LIST, 0, nullptr); }}}},
        {"DrawPositionsNormalsArrays", {{"DrawPositionsNormalsArrays", [](IRenderer& r, TResources& x) { r.DrawPositionsNormalsArrays(PT_TRIANGLE_LIST, x.normals); }, [](CStateModel& m, TResources& x) { m.DrawPositionsNormalsArrays(PT_TRIANGLE_LIST, x.normals.size()); }}}},
        {"DrawPositionsNormalsArraysLines", {{"DrawPositionsNormalsArrays lines", [](IRenderer& r, TResources& x) { r.DrawPositionsNormalsArrays(PT_LINE_LOOP, x.normals); }, [](CStateModel& m, TResources& x) { m.DrawPositionsNormalsArrays(PT_LINE_LOOP, x.normals.size()); }}}},
        {"DrawPositionsNormalsArraysOutside", {{"DrawPositionsNormalsArrays type 9", [](IRenderer& r, TResources& x) { r.DrawPositionsNormalsArrays(static_cast<TPrimitiveType>(9), x.normals); }, [](CStateModel& m, TResources& x) { m.DrawPositionsNormalsArrays(9, x.normals.size()); }}}},
    };

    // Every matrix operation on every kind, and a kind outside the table.
    static const char* const kKinds[] = {"ModelView", "Projection", "Texture0", "Texture1", "Texture2", "Texture3", "Outside"};
    // The bound and the list of names belong together: seven names, indices 0 to 6, with 6
    // standing for a kind outside the table. A new matrix kind needs a change in both.
    for (int k = 0; k <= 6; ++k) {
        const auto kind = static_cast<TMatrixKind>(k);
        const std::string name = kKinds[k];
        // Makes one matrix step from an operation number. The kind is captured by value because
        // the finished step outlives this pass of the loop. The step's name leaves out the kind,
        // which the row's name already gives.
        auto step = [kind](const char* what, int op) {
            // The renderer and the model are asked the same, by the same names.
            const auto apply = [kind, op](auto& target, TResources& x) {
                // This generic lambda is compiled once for IRenderer and once for CStateModel, so
                // both need these five methods with matching arguments. A signature changed on one
                // side alone stops the build here.
                switch (op) {
                case 0: target.PushMatrix(kind); break;
                case 1: target.PopMatrix(kind); break;
                case 2: target.LoadMatrix(kind, kTurn); break;
                // Used after a load of kTurn in the long row, so the two matrices are really
                // multiplied and their order matters.
                case 3: target.MultMatrix(kind, kScale); break;
                // Number 4, the read, arrives here, as would any number not listed above.
                default: target.GetMatrix(kind, x.matrix); break;
                }
            };
            // The same lambda is copied into both halves of the step, so the renderer and the
            // model cannot be given different arguments by mistake.
            return TStep{what, apply, apply};
        };
        // The order carries the test. Push saves the matrix, Load and Mult change only the copy on
        // top, Get reads the product, and the first Pop has to bring back what was there before.
        // The second Pop then goes one level below where the row began; on a stack at OpenGL's
        // default depth of one that is an underflow, which OpenGL refuses without changing the
        // stack.
        rows.push_back({"Matrix" + name, {step("Push", 0), step("Load", 2), step("Mult", 3), step("Get", 4), step("Pop", 1), step("Pop again", 1)}});
        // The read on its own, so that a side effect of reading, such as a changed matrix mode, is
        // not hidden by the writes around it in the longer row.
        rows.push_back({"GetMatrix" + name, {step("Get", 4)}});
        // The load on its own, without a push before it, so it replaces the matrix the context
        // started with.
        rows.push_back({"LoadMatrix" + name, {step("Load", 2)}});
    }
    return rows;
}

// The parameter is a row's name, not the row itself, since a string prints readably in
// GoogleTest's output while a row full of lambdas does not. GoogleTest makes a new fixture object
// for each test, so rows share no model; the two runs of one row do.
class StateModel : public velk_test::RendererTest, public ::testing::WithParamInterface<std::string> {
protected:
    // RunRow makes the context itself, twice in each test, and has to do so at a known point
    // before the model is set up.
    bool MakesContext() const override { return false; }

    // The model against OpenGL, and no error queued by the operation.
    void Check(const CStateModel& model, const std::string& after)
    {
        // The model compares itself with what OpenGL holds now and returns a list of the items
        // that differ; an empty list means a match.
        const auto differences = model.Check();
        // An expectation, not an assertion: the row goes on after a difference, so the remaining
        // steps still run and the resources are still deleted.
        EXPECT_TRUE(differences.empty()) << "after " << after << ":\n" << velk_test::Describe(differences);
        // Emptied after each comparison so that an error from one step does not wait in the queue
        // for the next. The errors are not judged, because some rows pass bad arguments on
        // purpose.
        const auto errors = velk_test::DrainGLErrors();
        (void)errors;   // refused arguments queue OpenGL's own errors
    }

    // Makes each object through the renderer and tells the model at once, since creating a texture
    // or buffer can itself change state such as a binding. The assertion below leaves only this
    // method, so the caller has to test HasFatalFailure before it uses the resources.
    void MakeResources(CStateModel& model, TResources& x)
    {
        // By reference, so the new texture lands in the array and not in a copy of the pointer.
        for (ITextureBase*& t : x.textures) {
            t = R().CreateTexture(CVector2<int>(8, 8), PXF_A8R8G8B8, 0);
            ASSERT_NE(t, nullptr);
            model.CreateTexture();
        }
        // 48 is the number the rows pass again when they set this buffer on stream 0.
        x.vertices = R().CreateVertexBuffer(64, 48, 0);
        // The model cannot know which name OpenGL handed out, so the name is read from the new
        // buffer.
        model.CreateBuffer(x.Vertices());
        x.indices = R().CreateIndexBuffer(64, 2, 0);
        model.CreateBuffer(x.Indices());
        // The model is not told of this call: making a declaration is expected to leave OpenGL's
        // state alone, as the CreateDeclaration row also says.
        x.declaration = R().CreateDeclaration(kElements, static_cast<std::uint32_t>(std::size(kElements)));
        // Built from the same array and count as the renderer's declaration, so a difference seen
        // later comes from how the elements are applied, not from different input.
        x.record = velk_test::ModelDeclaration(kElements, static_cast<std::uint32_t>(std::size(kElements)));
        // Compared before the first step, so that a mistake in making the resources is not blamed
        // on the row's own operation.
        Check(model, "the row's resources were made");
    }

    // Deletes what the steps have left and keeps the model in pace. Deletion is an operation under
    // test too: objects may still be bound at this point, and OpenGL resets the current context's
    // bindings of a texture or buffer that is deleted.
    void DeleteResources(CStateModel& model, TResources& x)
    {
        for (ITextureBase*& t : x.textures) {
            if (t != nullptr) {
                // The name has to be read while the object still exists, so the model is told
                // before the delete. The buffers below keep the same order.
                model.DeleteTexture(static_cast<COGLTexture*>(t)->GetGLName());
                delete t;
                t = nullptr;
            }
        }
        if (x.vertices != nullptr) {
            model.DeleteBuffer(x.Vertices());
            delete x.vertices;
        }
        if (x.indices != nullptr) {
            model.DeleteBuffer(x.Indices());
            delete x.indices;
        }
        // A row such as SetDeclaration ends with this declaration still current, so the model has
        // to hear of its end before the object is deleted and before the record is reset below.
        model.DeleteDeclaration(x.declaration);
        delete x.declaration;
        // Clears the pointers to deleted objects together with the record and the saved name, so
        // nothing stale is left in the caller's copy.
        x = TResources{};
        Check(model, "the row's resources were deleted");
    }

    // Runs one row from start to end: a context, the model brought level with it, the resources,
    // the steps, then the clean-up, with a comparison after each stage. The disturbed run differs
    // only in the state the row starts from.
    void RunRow(const TRow& row, bool disturbed)
    {
        // Adds the kind of run to each failure below, since both runs of a row report under the
        // same test name and step names.
        SCOPED_TRACE(disturbed ? "from a disturbed context" : "from a new context");
        // The context is made whatever the version test answers (a driver
        // held at 1.4 answers false).
        (void)R().CreateContext(m_dc, 1);
        // One model for the test: the renderer keeps the clear colour of
        // the run before for the next context, and so does the model.
        if (!m_model)
            m_model.emplace(velk_test::ReadLimits());
        // The limits are read from OpenGL, so the model can be built only once a context exists.
        // The second run finds it already built and keeps the limits read in the first.
        CStateModel& model = *m_model;
        // Puts the model back to what a new context holds, after the real context was made, so
        // that the second run does not inherit the first run's state.
        model.CreateContext();
        // Settles the starting point. If this fails, the fault lies in making the context and not
        // in the row's steps.
        Check(model, "CreateContext");
        // Some mistakes are invisible from the defaults: an operation that wrongly turns off a
        // switch changes nothing if the switch is already off. With the switch turned on first,
        // the same mistake shows.
        if (disturbed) {
            velk_test::DisturbState();
            // The disturbance goes past the renderer, so the model takes over what OpenGL really
            // holds. From here on, an item that no step should touch has to keep its disturbed
            // value.
            model.Adopt(velk_test::ReadState(model.Limits()));
        }
        TResources x;
        MakeResources(model, x);
        // A failed assertion in MakeResources returns only from that method. Without this test the
        // steps would run on null pointers.
        if (HasFatalFailure())
            return;
        for (const TStep& step : row.steps) {
            // The renderer goes first because the model's half may need its results: a delete step
            // stores the name in x.deleted, and the model's half reads it from there.
            step.run(R(), x);
            step.model(model, x);
            // Compared after each step, so a failure names the first operation that went wrong.
            // The model is not brought level again after a difference, so later steps may report
            // the same item once more; read the first report first.
            Check(model, step.name);
        }
        DeleteResources(model, x);
    }

    // Optional because it needs limits from a live context, which does not exist yet when the
    // fixture is constructed.
    std::optional<CStateModel> m_model;
};

// Finds the row by name and runs it twice with the same renderer, so the second run also covers
// making a context after an earlier one has been used.
TEST_P(StateModel, LeavesWhatTheModelSays)
{
    for (const TRow& row : Rows()) {
        if (row.name != GetParam())
            continue;
        RunRow(row, false);
        RunRow(row, true);
        return;
    }
    // Reached only when the table built here lacks a name that the table built for RowNames had.
    FAIL() << "no row " << GetParam();
}

// Called when GoogleTest registers the suite, before any test runs and so without a context. It
// builds the full table just to read the names, which keeps the list of tests and the table from
// drifting apart.
std::vector<std::string> RowNames()
{
    std::vector<std::string> names;
    for (const TRow& row : Rows())
        names.push_back(row.name);
    return names;
}

// The row's name becomes the test's suffix, as in
// Operations/StateModel.LeavesWhatTheModelSays/SetViewport, so a single row can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Operations, StateModel, ::testing::ValuesIn(RowNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A fixture without a parameter, so its test runs once and not once for each row.
class StateModelContext : public velk_test::RendererTest {
protected:
    // The test has to give the clear colour while no context exists yet, so it makes the context
    // itself.
    bool MakesContext() const override { return false; }
};

// A new context holds OpenGL's defaults with what CreateContext sets, the
// clear colour given before it included; a second CreateContext starts the
// same again, whatever the first context held.
TEST_F(StateModelContext, NewContextHoldsTheDefaultsWithTheClearColourGivenBefore)
{
    // Four different values, so channels put in the wrong order show up in the comparison.
    R().SetClearColor(10, 200, 30, 128);
    // An assertion here, unlike in RunRow: without a context there is nothing to read the limits
    // from or to compare.
    ASSERT_TRUE(R().CreateContext(m_dc, 0));
    // Comes after the context because the limits are read from it. The colour is then given to the
    // model before its own CreateContext, in the same order the renderer saw.
    CStateModel model(velk_test::ReadLimits());
    model.SetClearColor(10, 200, 30, 128);
    model.CreateContext();
    auto differences = model.Check();
    EXPECT_TRUE(differences.empty()) << velk_test::Describe(differences);

    // Moves the first context's state away from the defaults. The model does not adopt it this
    // time: if any of it reached the second context, the last comparison would report it.
    velk_test::DisturbState();
    // Given while the first context is still current, so the colour must be carried over to the
    // next one. Each channel differs from the first colour, so an old value that was kept shows.
    R().SetClearColor(1, 2, 250, 3);
    ASSERT_TRUE(R().CreateContext(m_dc, 0));
    model.SetClearColor(1, 2, 250, 3);
    model.CreateContext();
    // The same model is used for both contexts, so this also needs its CreateContext to return to
    // the defaults and keep only the newest clear colour.
    differences = model.Check();
    EXPECT_TRUE(differences.empty()) << velk_test::Describe(differences);
}

} // namespace
