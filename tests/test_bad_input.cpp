// Bad input, one group of cases per row of the table in docs/BAD_INPUT.md:
// what the host can get wrong, and the defined thing the plug-in does then.
// Each case checks the driver's state (or the pixels, or the file system)
// before and after: a safe no-op changes nothing that OpenGL holds.
#include "support/GLProcs.h"
#include "support/RendererFixture.h"
#include "support/RendererProbe.h"

#include "resources/OGLDeclaration.h"
#include "resources/OGLTexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace CorvaleNS;
using velk_test::DrainGLErrors;

namespace {

template <typename T>
T Bad(int value)
{
    return static_cast<T>(value);
}

// --- What OpenGL holds, as one comparable list of named values --------------

using Snapshot = std::vector<std::pair<std::string, double>>;

void AddIntegers(Snapshot& s, const char* name, GLenum query, int count)
{
    GLint values[16] = {};
    glGetIntegerv(query, values);
    for (int i = 0; i < count; ++i)
        s.emplace_back(std::string(name) + "[" + std::to_string(i) + "]", values[i]);
}

void AddFloats(Snapshot& s, const char* name, GLenum query, int count)
{
    GLfloat values[16] = {};
    glGetFloatv(query, values);
    for (int i = 0; i < count; ++i)
        s.emplace_back(std::string(name) + "[" + std::to_string(i) + "]", values[i]);
}

void AddEnabled(Snapshot& s, const char* name, GLenum capability)
{
    s.emplace_back(name, glIsEnabled(capability) ? 1 : 0);
}

// The state the operations of the plug-in touch: switches, blending, fill,
// matrices and their stacks, and per texture unit 0 to 3 its texturing,
// binding, matrix and combiner.
Snapshot TakeSnapshot()
{
    static const auto activeTexture = velk_test::GLProc<PFNGLACTIVETEXTUREARBPROC>("glActiveTextureARB");
    Snapshot s;
    AddEnabled(s, "blend", GL_BLEND);
    AddIntegers(s, "blend src", GL_BLEND_SRC, 1);
    AddIntegers(s, "blend dst", GL_BLEND_DST, 1);
    AddEnabled(s, "depth test", GL_DEPTH_TEST);
    AddIntegers(s, "depth mask", GL_DEPTH_WRITEMASK, 1);
    AddIntegers(s, "colour mask", GL_COLOR_WRITEMASK, 4);
    AddEnabled(s, "cull face", GL_CULL_FACE);
    AddEnabled(s, "stencil test", GL_STENCIL_TEST);
    AddEnabled(s, "lighting", GL_LIGHTING);
    AddIntegers(s, "polygon mode", GL_POLYGON_MODE, 2);
    AddEnabled(s, "polygon offset fill", GL_POLYGON_OFFSET_FILL);
    AddFloats(s, "offset factor", GL_POLYGON_OFFSET_FACTOR, 1);
    AddFloats(s, "offset units", GL_POLYGON_OFFSET_UNITS, 1);
    AddFloats(s, "current colour", GL_CURRENT_COLOR, 4);
    AddIntegers(s, "matrix mode", GL_MATRIX_MODE, 1);
    AddFloats(s, "model-view", GL_MODELVIEW_MATRIX, 16);
    AddFloats(s, "projection", GL_PROJECTION_MATRIX, 16);
    AddIntegers(s, "model-view depth", GL_MODELVIEW_STACK_DEPTH, 1);
    AddIntegers(s, "projection depth", GL_PROJECTION_STACK_DEPTH, 1);
    AddEnabled(s, "vertex array", GL_VERTEX_ARRAY);
    AddEnabled(s, "normal array", GL_NORMAL_ARRAY);
    AddEnabled(s, "colour array", GL_COLOR_ARRAY);
    AddEnabled(s, "texcoord array", GL_TEXTURE_COORD_ARRAY);
    AddIntegers(s, "array buffer", GL_ARRAY_BUFFER_BINDING_ARB, 1);
    AddIntegers(s, "element buffer", GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB, 1);
    AddIntegers(s, "unpack alignment", GL_UNPACK_ALIGNMENT, 1);
    GLint active = GL_TEXTURE0_ARB;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    s.emplace_back("active unit", active);
    for (GLenum unit = 0; unit < 4; ++unit) {
        activeTexture(GL_TEXTURE0_ARB + unit);
        const std::string u = "unit " + std::to_string(unit) + " ";
        AddEnabled(s, (u + "texture 2D").c_str(), GL_TEXTURE_2D);
        AddIntegers(s, (u + "binding").c_str(), GL_TEXTURE_BINDING_2D, 1);
        AddFloats(s, (u + "matrix").c_str(), GL_TEXTURE_MATRIX, 16);
        AddIntegers(s, (u + "matrix depth").c_str(), GL_TEXTURE_STACK_DEPTH, 1);
        for (const GLenum name : {GLenum(GL_TEXTURE_ENV_MODE), GLenum(GL_COMBINE_RGB_ARB), GLenum(GL_COMBINE_ALPHA_ARB),
                                  GLenum(GL_SOURCE0_RGB_ARB), GLenum(GL_SOURCE1_RGB_ARB), GLenum(GL_SOURCE0_ALPHA_ARB),
                                  GLenum(GL_SOURCE1_ALPHA_ARB)}) {
            GLint value = 0;
            glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
            s.emplace_back(u + "env " + std::to_string(name), value);
        }
        GLfloat colour[4] = {};
        glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
        for (int i = 0; i < 4; ++i)
            s.emplace_back(u + "env colour " + std::to_string(i), colour[i]);
    }
    activeTexture(static_cast<GLenum>(active));
    return s;
}

// The entries that differ, as text (empty when the two are the same).
std::string Differences(const Snapshot& before, const Snapshot& after)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i].second != after[i].second)
            out << before[i].first << ": " << before[i].second << " -> " << after[i].second << "; ";
    return out.str();
}

// --- Case tables --------------------------------------------------------------

struct Case {
    const char* what;
    std::function<void(IRenderer&)> call;
};

class BadInput : public velk_test::RendererTest {
protected:
    // Something other than the defaults in each piece of state, so that a
    // call that wrongly resets it shows too.
    void SetDistinctState()
    {
        R().SetBlendFunc(BF_DST_COLOR, BF_ONE_MINUS_SRC_COLOR);
        R().SetFillMode(FILL_WIREFRAME);
        R().SetPolygonOffsetFactors(2.0f, 3.0f);
        const double scale[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
        R().LoadMatrix(MATRIX_TEXTURE1, scale);
        R().LoadMatrix(MATRIX_PROJECTION, scale);
        R().SetTextureCombine(2, COMBINE_COLOR_ADD, COMBINE_ARG_TEXTURE, COMBINE_ARG_CONSTANT, CColor(0x80402010u));
        R().SetTexture(0, nullptr);
        R().SetColor(CColor(0xff336699u));
        DrainGLErrors();
    }

    // Each call, from the same distinct state, changes nothing OpenGL holds
    // and leaves no OpenGL error.
    void ExpectNoChange(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SetDistinctState();
            const Snapshot before = TakeSnapshot();
            c.call(R());
            EXPECT_EQ(DrainGLErrors(), std::vector<GLenum>{}) << c.what;
            EXPECT_EQ(Differences(before, TakeSnapshot()), "") << c.what;
        }
    }
};

// Row: enumerations of render state, matrices and combiners outside their tables.
TEST_F(BadInput, RenderStateEnumerationsOutsideTheirTablesChangeNothing)
{
    const double matrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const CColor colour(0xffffffffu);
    ExpectNoChange({
        {"SetBlendFunc source 10", [](IRenderer& r) { r.SetBlendFunc(Bad<TBlendFactor>(10), BF_ONE); }},
        {"SetBlendFunc destination -1", [](IRenderer& r) { r.SetBlendFunc(BF_ONE, Bad<TBlendFactor>(-1)); }},
        {"SetRenderState 2", [](IRenderer& r) { r.SetRenderState(Bad<TRenderState>(2), false); }},
        {"SetRenderState -1", [](IRenderer& r) { r.SetRenderState(Bad<TRenderState>(-1), true); }},
        {"SetFillMode 2", [](IRenderer& r) { r.SetFillMode(Bad<TFillMode>(2)); }},
        {"SetFillMode 4", [](IRenderer& r) { r.SetFillMode(Bad<TFillMode>(4)); }},
        {"SetFillMode -1", [](IRenderer& r) { r.SetFillMode(Bad<TFillMode>(-1)); }},
        {"PushMatrix 6", [](IRenderer& r) { r.PushMatrix(Bad<TMatrixKind>(6)); }},
        {"PopMatrix -1", [](IRenderer& r) { r.PopMatrix(Bad<TMatrixKind>(-1)); }},
        {"LoadMatrix 6", [&](IRenderer& r) { r.LoadMatrix(Bad<TMatrixKind>(6), matrix); }},
        {"MultMatrix 1000", [&](IRenderer& r) { r.MultMatrix(Bad<TMatrixKind>(1000), matrix); }},
        {"SetTextureCombine op 6", [&](IRenderer& r) {
             r.SetTextureCombine(1, Bad<TCombineOp>(6), COMBINE_ARG_TEXTURE, COMBINE_ARG_CONSTANT, colour);
         }},
        {"SetTextureCombine op -1", [&](IRenderer& r) {
             r.SetTextureCombine(1, Bad<TCombineOp>(-1), COMBINE_ARG_TEXTURE, COMBINE_ARG_PRIMARY, colour);
         }},
        {"SetTextureCombine input0 4", [&](IRenderer& r) {
             r.SetTextureCombine(3, COMBINE_COLOR_MODULATE, Bad<TCombineArg>(4), COMBINE_ARG_CONSTANT, colour);
         }},
        {"SetTextureCombine input1 -1", [&](IRenderer& r) {
             r.SetTextureCombine(0, COMBINE_ALPHA_ADD, COMBINE_ARG_CONSTANT, Bad<TCombineArg>(-1), colour);
         }},
    });
}

// Row: a matrix kind outside the table also leaves the host's array alone.
TEST_F(BadInput, GetMatrixOfAKindOutsideTheTableWritesNothing)
{
    for (const int kind : {6, -1, 1 << 20}) {
        double out[16];
        for (double& v : out)
            v = -7.5;
        R().GetMatrix(Bad<TMatrixKind>(kind), out);
        for (const double v : out)
            EXPECT_EQ(v, -7.5) << "kind " << kind;
    }
    EXPECT_NO_GL_ERROR();
}

// Row: a pixel format outside 0 to 8 gives no texture, and no OpenGL object.
TEST_F(BadInput, PixelFormatOutsideTheTableGivesNoTexture)
{
    for (const int format : {9, 10, -1, 1 << 30}) {
        GLuint probe = 0;
        glGenTextures(1, &probe);  // the next name OpenGL would hand out
        glDeleteTextures(1, &probe);
        const Snapshot before = TakeSnapshot();
        EXPECT_EQ(R().CreateTexture(CVector2<int>(8, 8), Bad<TPixelFormat>(format), TEXTURE_MIPMAPS), nullptr)
            << "format " << format;
        EXPECT_FALSE(glIsTexture(probe)) << "format " << format;
        EXPECT_EQ(Differences(before, TakeSnapshot()), "") << "format " << format;
        EXPECT_NO_GL_ERROR();
    }
}

// Bits of the creation flags other than TEXTURE_MIPMAPS mean nothing: the
// mip chain is still made.
TEST_F(BadInput, TextureFlagsWithOtherBitsStillMakeTheMipChain)
{
    for (const std::uint32_t flags : {TEXTURE_MIPMAPS | 0x100u, TEXTURE_MIPMAPS | 0x80000000u, 0xffffffffu}) {
        std::unique_ptr<ITextureBase> texture(R().CreateTexture(CVector2<int>(8, 4), PXF_A8R8G8B8, flags));
        ASSERT_NE(texture, nullptr) << flags;
        EXPECT_TRUE(texture->HasMipmaps()) << flags;
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, static_cast<COGLTexture*>(texture.get())->GetGLName());
        GLint maxLevel = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        GLint lastWidth = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &lastWidth);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        EXPECT_EQ(maxLevel, 3) << flags;
        EXPECT_EQ(lastWidth, 1) << flags;
        EXPECT_NO_GL_ERROR();
    }
}

// --- Primitive types ----------------------------------------------------------

class BadPrimitive : public velk_test::RendererTest {
protected:
    BadPrimitive() : RendererTest(16, 16) {}
};

// Row: a primitive type outside 0 to 7 draws nothing in any draw. The
// glBegin/glEnd draws issue nothing at all (an index past the vertices does
// not even throw then); the client-array draws set their arrays up as for any
// type and draw nothing.
TEST_F(BadPrimitive, TypeOutsideTheTableDrawsNothing)
{
    // A full-screen triangle fan of each kind of vertex, and a bound mesh.
    const std::vector<TVertexP> p = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const std::vector<TVertexPN> pn = {{-1, -1, 0, 0, 0, 1}, {1, -1, 0, 0, 0, 1}, {1, 1, 0, 0, 0, 1}, {-1, 1, 0, 0, 0, 1}};
    const std::vector<TVertexPCT> pct = {{-1, -1, 0, 0xffffffffu, 0, 0},
                                         {1, -1, 0, 0xffffffffu, 1, 0},
                                         {1, 1, 0, 0xffffffffu, 1, 1},
                                         {-1, 1, 0, 0xffffffffu, 0, 1}};
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3, 9};  // 9 lies past every vector
    IBufferBase* vb = R().CreateVertexBuffer(4, sizeof(TVertexP), 0);
    std::memcpy(vb->Lock(0, 0, LOCK_WRITE_ONLY), p.data(), sizeof(TVertexP) * 4);
    vb->Unlock();
    IBufferBase* ib = R().CreateIndexBuffer(6, 2, 0);
    std::memcpy(ib->Lock(0, 0, LOCK_WRITE_ONLY), indices, 12);
    ib->Unlock();
    const TDeclarationElement position{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3};
    IDeclaration* declaration = R().CreateDeclaration(&position, 1);

    const std::vector<Case> draws = {
        {"DrawPrimitives", [](IRenderer& r) { r.DrawPrimitives(Bad<TPrimitiveType>(8), 0, 2); }},
        {"DrawIndexedPrimitives", [](IRenderer& r) { r.DrawIndexedPrimitives(Bad<TPrimitiveType>(-1), 0, 2); }},
        {"DrawPositions", [&](IRenderer& r) { r.DrawPositions(Bad<TPrimitiveType>(8), p); }},
        {"DrawPositionsNormals", [&](IRenderer& r) { r.DrawPositionsNormals(Bad<TPrimitiveType>(9), pn); }},
        {"DrawPositionsTexCoords", [&](IRenderer& r) { r.DrawPositionsTexCoords(Bad<TPrimitiveType>(-2), pct); }},
        {"DrawIndexedPositions", [&](IRenderer& r) { r.DrawIndexedPositions(Bad<TPrimitiveType>(8), indices, 14, p); }},
        {"DrawIndexedPositionsNormals",
         [&](IRenderer& r) { r.DrawIndexedPositionsNormals(Bad<TPrimitiveType>(100), indices, 14, pn); }},
        {"DrawIndexedPositionsTexCoords",
         [&](IRenderer& r) { r.DrawIndexedPositionsTexCoords(Bad<TPrimitiveType>(-1), indices, 14, pct); }},
        {"DrawIndexedUserVertices", [&](IRenderer& r) { r.DrawIndexedUserVertices(Bad<TPrimitiveType>(8), indices, 3, pct.data()); }},
        {"DrawPositionsNormalsArrays", [&](IRenderer& r) { r.DrawPositionsNormalsArrays(Bad<TPrimitiveType>(8), pn); }},
    };
    for (const Case& draw : draws) {
        R().SetClearColor(0, 0, 0, 255);
        R().Clear();
        R().SetDeclaration(declaration);
        R().SetVertexBuffer(0, vb, sizeof(TVertexP), 0, 0);
        R().SetIndexBuffer(ib, 2);
        R().SetColor(CColor(0xffffffffu));
        const std::vector<std::uint8_t> cleared = velk_test::ReadPixels(16, 16);
        const Snapshot before = TakeSnapshot();
        EXPECT_NO_THROW(draw.call(R())) << draw.what;
        EXPECT_EQ(DrainGLErrors(), std::vector<GLenum>{}) << draw.what;
        EXPECT_EQ(velk_test::ReadPixels(16, 16), cleared) << draw.what << " drew";
        const std::string changed = Differences(before, TakeSnapshot());
        if (std::string(draw.what) == "DrawIndexedUserVertices") {
            // Its arrays and texturing are set up before the type is looked at.
            EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY)) << draw.what;
        } else if (std::string(draw.what) == "DrawPositionsNormalsArrays") {
            // It reads the host's memory: buffers unbound, its arrays off again.
            EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY)) << draw.what;
            EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY)) << draw.what;
        } else {
            EXPECT_EQ(changed, "") << draw.what;
        }
    }
    // The same mesh with a type in the table does draw (the cases above could
    // not have drawn for another reason).
    R().SetDeclaration(declaration);
    R().SetVertexBuffer(0, vb, sizeof(TVertexP), 0, 0);
    R().SetIndexBuffer(ib, 2);
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 2);
    EXPECT_EQ(velk_test::ReadPixel(8, 8)[0], 255);
    R().SetDeclaration(nullptr);
    delete declaration;
    delete vb;
    delete ib;
    EXPECT_NO_GL_ERROR();
}

// --- Declarations and streams ---------------------------------------------------

std::vector<std::pair<int, std::uint32_t>> StreamList(IDeclaration* declaration, std::uint32_t stream)
{
    std::vector<std::pair<int, std::uint32_t>> list;
    const auto* elements = static_cast<COGLDeclaration*>(declaration)->GetStreamElements(stream);
    if (elements)
        for (const TStreamElement& e : *elements)
            list.emplace_back(e.usage, e.offset);
    return list;
}

using List = std::vector<std::pair<int, std::uint32_t>>;

// Rows: an element with a stream above 7 or a type above 5 is left out and
// moves no offset; a usage above 6 is kept with its offset and feeds no array.
TEST_F(BadInput, DeclarationElementsOutsideTheTables)
{
    const TDeclarationElement elements[] = {
        {0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3},
        {8, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3},       // stream above 7
        {-1, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3},      // negative stream
        {0, DECL_USAGE_COLOR, Bad<TDeclType>(6)},       // type above 5
        {0, DECL_USAGE_COLOR, Bad<TDeclType>(-1)},      // negative type
        {0, Bad<TDeclUsage>(7), DECL_TYPE_FLOAT2},      // usage above 6: kept
        {0, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3},
    };
    IDeclaration* declaration = R().CreateDeclaration(elements, std::size(elements));
    ASSERT_NE(declaration, nullptr);
    EXPECT_EQ(StreamList(declaration, 0), (List{{DECL_USAGE_POSITION, 0}, {7, 12}, {DECL_USAGE_NORMAL, 20}}));
    for (std::uint32_t stream = 1; stream < 8; ++stream)
        EXPECT_EQ(StreamList(declaration, stream), List{}) << "stream " << stream;

    IBufferBase* buffer = R().CreateVertexBuffer(4, 32, 0);
    R().SetDeclaration(declaration);
    R().SetVertexBuffer(0, buffer, 32, 0, 0);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));          // the colours were left out
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));  // usage 7 feeds nothing
    void* normals = nullptr;
    glGetPointerv(GL_NORMAL_ARRAY_POINTER, &normals);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(normals), 20u);
    EXPECT_NO_GL_ERROR();
    R().SetDeclaration(nullptr);
    delete declaration;
    delete buffer;
}

// Rows: SetVertexBuffer with a stream above 7, without a current declaration,
// or with a null buffer; SetIndexBuffer with a null buffer: nothing changes.
TEST_F(BadInput, StreamsAndBuffersThatCannotBeBound)
{
    const TDeclarationElement position{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3};
    IDeclaration* declaration = R().CreateDeclaration(&position, 1);
    IBufferBase* buffer = R().CreateVertexBuffer(4, 12, 0);
    IBufferBase* other = R().CreateVertexBuffer(4, 12, 0);
    IBufferBase* indices = R().CreateIndexBuffer(6, 2, 0);
    // The fixture's context has no declaration yet; SetDeclaration(null)
    // leaves none: in both cases SetVertexBuffer enables no array.
    for (const bool afterNull : {false, true}) {
        if (afterNull)
            R().SetDeclaration(nullptr);
        const Snapshot before = TakeSnapshot();
        R().SetVertexBuffer(0, buffer, 12, 0, 0);
        EXPECT_EQ(Differences(before, TakeSnapshot()), "") << (afterNull ? "after SetDeclaration(null)" : "before any");
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    }
    R().SetDeclaration(declaration);
    R().SetVertexBuffer(0, other, 12, 0, 0);
    R().SetIndexBuffer(indices, 2);
    ExpectNoChange({
        {"SetVertexBuffer stream 8", [&](IRenderer& r) { r.SetVertexBuffer(8, buffer, 12, 0, 0); }},
        {"SetVertexBuffer stream 0xffffffff", [&](IRenderer& r) { r.SetVertexBuffer(0xffffffffu, buffer, 12, 0, 0); }},
        {"SetVertexBuffer null buffer", [&](IRenderer& r) { r.SetVertexBuffer(0, nullptr, 12, 0, 0); }},
        {"SetIndexBuffer null buffer", [](IRenderer& r) { r.SetIndexBuffer(nullptr, 2); }},
    });
    EXPECT_NO_GL_ERROR();
    delete declaration;
    delete buffer;
    delete other;
    delete indices;
}

// Row: null texture, declaration and element pointers.
TEST_F(BadInput, NullTextureAndDeclarationPointers)
{
    ITextureBase* texture = R().CreateTexture(CVector2<int>(4, 4), PXF_A8R8G8B8, 0);
    ASSERT_NE(texture, nullptr);
    for (const int stage : {0, 2}) {
        R().SetTexture(stage, texture);
        R().SetTexture(stage, nullptr);
        GLint binding = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
        EXPECT_EQ(binding, 0) << "stage " << stage;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "stage " << stage;
    }
    R().SetTexture(1, texture);
    R().BindTexture(7, nullptr);  // the active unit, 1
    GLint binding = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    EXPECT_EQ(binding, 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    // A null element array reads as no elements, whatever the count.
    IDeclaration* empty = R().CreateDeclaration(nullptr, 5);
    ASSERT_NE(empty, nullptr);
    for (std::uint32_t stream = 0; stream < 8; ++stream)
        EXPECT_EQ(StreamList(empty, stream), List{});
    delete empty;
    delete texture;
    EXPECT_NO_GL_ERROR();
}

// A host's own texture class (ITextureBase is meant to be derived from). Its
// own data lie where a COGLTexture keeps its name and context: here a copy of
// a real texture's, so that a blind cast would bind that texture.
class HostTexture : public ITextureBase {
public:
    explicit HostTexture(const ITextureBase& lookalike)
        : ITextureBase(CVector2<int>(4, 4), PXF_A8R8G8B8, false, false)
    {
        static_assert(sizeof(m_own) == sizeof(COGLTexture) - sizeof(ITextureBase), "the bytes after the base");
        std::memcpy(m_own, reinterpret_cast<const unsigned char*>(&lookalike) + sizeof(ITextureBase), sizeof(m_own));
    }
    void Update(const CRectangle&) override {}

private:
    unsigned char m_own[sizeof(COGLTexture) - sizeof(ITextureBase)];
};

// A host's own declaration, shaped like ours: a position in stream 0 that a
// blind cast would switch the vertex array on for.
class HostDeclaration : public IDeclaration {
public:
    HostDeclaration() { m_streams[0].push_back(TStreamElement{DECL_USAGE_POSITION, DECL_TYPE_FLOAT3, 0}); }

private:
    std::vector<TStreamElement> m_streams[8];
};

// Row: a texture or declaration of the host's own class is taken as null by
// SetTexture, BindTexture and SetDeclaration.
TEST_F(BadInput, TexturesAndDeclarationsOfTheHostsOwnClassCountAsNull)
{
    ITextureBase* texture = R().CreateTexture(CVector2<int>(4, 4), PXF_A8R8G8B8, 0);
    ASSERT_NE(texture, nullptr);
    HostTexture foreign(*texture);
    struct TextureCase {
        const char* what;
        std::function<void(IRenderer&, ITextureBase*)> call;
    };
    const TextureCase textureCases[] = {
        {"SetTexture(1)", [](IRenderer& r, ITextureBase* t) { r.SetTexture(1, t); }},
        {"BindTexture(5) on unit 1", [](IRenderer& r, ITextureBase* t) { r.BindTexture(5, t); }},
    };
    for (const TextureCase& c : textureCases) {
        R().SetTexture(1, texture);  // unit 1 active, textured
        c.call(R(), &foreign);
        GLint active = -1;
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
        EXPECT_EQ(active, GLint(GL_TEXTURE1_ARB)) << c.what;
        GLint binding = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
        EXPECT_EQ(binding, 0) << c.what << ": as for null";
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << c.what << ": as for null";
        EXPECT_NO_GL_ERROR();
    }

    const TDeclarationElement position{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3};
    IDeclaration* ours = R().CreateDeclaration(&position, 1);
    IBufferBase* buffer = R().CreateVertexBuffer(4, 12, 0);
    HostDeclaration hostDeclaration;
    R().SetDeclaration(ours);
    R().SetDeclaration(&hostDeclaration);
    EXPECT_EQ(COGLRendererProbe::Declaration(COGLRendererProbe::Of(R())), nullptr) << "held as none";
    R().SetVertexBuffer(0, buffer, 12, 0, 0);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY)) << "no declaration: SetVertexBuffer points nothing";
    EXPECT_NO_GL_ERROR();
    delete buffer;
    delete ours;
    delete texture;
}

// --- Indices --------------------------------------------------------------------

class BadIndex : public velk_test::RendererTest {
protected:
    BadIndex() : RendererTest(16, 16) {}
};

// Row: an index at or past the vertices. The vertices before it are sent,
// glEnd closes the primitive, then std::out_of_range leaves the draw; no
// OpenGL error is pending and the next draw works.
TEST_F(BadIndex, IndexPastTheVerticesEndsThePrimitiveAndThrows)
{
    const std::vector<TVertexP> p = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}};
    const std::vector<TVertexPN> pn = {{-1, -1, 0, 0, 0, 1}, {1, -1, 0, 0, 0, 1}, {1, 1, 0, 0, 0, 1}};
    const std::vector<TVertexPCT> pct = {{-1, -1, 0, 0, 0, 0}, {1, -1, 0, 0, 1, 0}, {1, 1, 0, 0, 1, 1}};
    const std::vector<TVertexP> none;
    struct IndexCase {
        std::vector<std::uint16_t> indices;
        std::function<void(IRenderer&, const std::uint16_t*, std::uint32_t)> draw;
        const char* what;
    };
    const IndexCase cases[] = {
        {{0, 1, 3}, [&](IRenderer& r, const std::uint16_t* i, std::uint32_t n) { r.DrawIndexedPositions(PT_TRIANGLE_LIST, i, n, p); }, "positions, index = size"},
        {{0, 0xffff, 1}, [&](IRenderer& r, const std::uint16_t* i, std::uint32_t n) { r.DrawIndexedPositions(PT_LINE_LIST, i, n, p); }, "positions, index 65535"},
        {{0}, [&](IRenderer& r, const std::uint16_t* i, std::uint32_t n) { r.DrawIndexedPositions(PT_POINT_LIST, i, n, none); }, "no vertices at all"},
        {{2, 1, 0, 4}, [&](IRenderer& r, const std::uint16_t* i, std::uint32_t n) { r.DrawIndexedPositionsNormals(PT_TRIANGLE_FAN, i, n, pn); }, "positions and normals"},
        {{1, 9}, [&](IRenderer& r, const std::uint16_t* i, std::uint32_t n) { r.DrawIndexedPositionsNormals(PT_LINE_STRIP, i, n, pn); }, "positions, no normals for lines"},
        {{0, 1, 2, 3}, [&](IRenderer& r, const std::uint16_t* i, std::uint32_t n) { r.DrawIndexedPositionsTexCoords(PT_QUAD_LIST, i, n, pct); }, "positions and texture coordinates"},
    };
    const std::vector<TVertexP> quad = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const std::uint16_t all[] = {0, 1, 2, 3};
    R().SetClearColor(0, 0, 0, 255);
    for (const IndexCase& c : cases) {
        std::string message;
        try {
            c.draw(R(), c.indices.data(), static_cast<std::uint32_t>(c.indices.size() * 2));
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const std::out_of_range& e) {
            message = e.what();
        }
        EXPECT_EQ(message, "invalid vector<T> subscript") << c.what;
        EXPECT_NO_GL_ERROR() << c.what;
        // The next draw works: a full-screen quad of the colour set.
        R().Clear();
        R().SetColor(CColor(0xff00ff00u));
        R().DrawIndexedPositions(PT_QUAD_LIST, all, sizeof all, quad);
        EXPECT_EQ(velk_test::ReadPixel(8, 8)[1], 255) << c.what;
        EXPECT_NO_GL_ERROR() << c.what;
        R().SetColor(CColor(0xff000000u));
    }
}

// Row: DrawIndexedUserVertices with a count of 0 (null arrays allowed) draws
// nothing and touches no state.
TEST_F(BadIndex, UserVerticesWithCountZeroDrawNothing)
{
    R().SetClearColor(0, 0, 0, 255);
    R().Clear();
    const Snapshot before = TakeSnapshot();
    R().DrawIndexedUserVertices(PT_TRIANGLE_LIST, nullptr, 0, nullptr);
    EXPECT_EQ(Differences(before, TakeSnapshot()), "");
    EXPECT_EQ(velk_test::ReadPixel(8, 8), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_NO_GL_ERROR();
}

// --- Captures -------------------------------------------------------------------

// Row: a capture to a path that cannot be opened writes nothing, leaves no
// file, shows no message and throws nothing.
TEST_F(BadInput, UnwritableCapturePathsWriteNothing)
{
    namespace fs = std::filesystem;
    const fs::path dir = velk_test::OutputPath("bad_input_captures");
    fs::remove_all(dir);
    fs::create_directories(dir / "xCapture.ppm");  // a directory where the PPM would go
    fs::create_directories(dir / "a.bmp");          // a directory where the BMP would go
    const std::string base = dir.string();
    struct PathCase {
        bool bmp;
        std::string path;
    };
    const PathCase cases[] = {
        {true, base + "/missing/shot.bmp"},
        {false, base + "/missing/shot.bmp"},
        {true, ""},
        {true, base + "/a.bmp"},
        {false, base + "/x.bmp"},
    };
    velk_test::ClearMessageBoxes();
    for (const PathCase& c : cases) {
        EXPECT_NO_THROW(c.bmp ? R().CaptureBmp(c.path.c_str()) : R().CapturePpm(c.path.c_str())) << c.path;
        EXPECT_NO_GL_ERROR() << c.path;
    }
    EXPECT_NO_THROW(R().CaptureBmp(nullptr));
    EXPECT_NO_THROW(R().CapturePpm(nullptr));
    EXPECT_FALSE(fs::exists(dir / "missing"));
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (!entry.is_directory())
            files.push_back(entry.path().string());
    EXPECT_EQ(files, std::vector<std::string>{});
    EXPECT_TRUE(velk_test::MessageBoxes().empty());
    fs::remove_all(dir);
}

// --- The renderer's life ----------------------------------------------------------

// Every operation of the renderer but CreateContext and Shutdown, with
// ordinary arguments; resources are created, filled, used and deleted.
// Returns the pointer the vertex buffer's Lock gave. Like a host, it draws
// the index buffer only when it could fill it.
void* CallEveryOperation(IRenderer& r)
{
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double out[16] = {};
    CColor pixel;
    r.SetClearColor(10, 20, 30, 255);
    r.SetViewport(16, 16);
    r.Clear();
    r.EnableDepthTest(true);
    r.SetDepthReadOnly(false);
    r.EnableCulling(false);
    r.EnableLineSmooth(true);
    r.SetLineWidth(2.0f);
    r.SetPointSize(3.0f);
    r.EnableStencilTest(false);
    r.EnableLighting(true);
    r.SetLight(0.2f, 0.8f, 1.0f, 1.0f);
    r.SetColor(CColor(0xff102030u));
    r.EnableLighting(false);
    r.EnableSmoothShading(true);
    r.SetLineStipple(true, 2, 0xf0f0);
    r.SetFillMode(FILL_OFFSET);
    r.SetDepthBias(0.5f);
    r.SetPolygonOffset(1.0f);
    r.SetPolygonOffsetFactors(1.0f, 1.0f);
    r.SetPolygonOffsetUniform(1);
    r.ClearStencil();
    r.BeginStencilMask();
    r.ApplyStencilMask();
    r.BackVolumeDepth();
    r.BackVolumeIncrement();
    r.BackVolumeDecrement();
    r.BackVolumeResolve();
    r.DepthOverwrite();
    r.FrontVolumeDepth();
    r.FrontVolumeIncrement();
    r.FrontVolumeDecrement();
    r.FrontVolumeResolve();
    r.SetBlendFunc(BF_SRC_ALPHA, BF_ONE);
    r.SetRenderState(RS_BLEND, true);
    for (const TMatrixKind kind : {MATRIX_MODELVIEW, MATRIX_PROJECTION, MATRIX_TEXTURE2}) {
        r.PushMatrix(kind);
        r.LoadMatrix(kind, identity);
        r.MultMatrix(kind, identity);
        r.GetMatrix(kind, out);
        r.PopMatrix(kind);
    }
    for (int format = PXF_L8; format <= PXF_DXTC5; ++format) {
        if (ITextureBase* texture = r.CreateTexture(CVector2<int>(8, 8), static_cast<TPixelFormat>(format), TEXTURE_MIPMAPS)) {
            std::memset(texture->GetData().GetData(), 0x7f, texture->GetData().GetDataSize());
            texture->Update(CRectangle(0, 0, 8, 8));
            texture->Update(CRectangle(4, 4, 8, 8));
            r.SetTexture(1, texture);
            r.BindTexture(1, texture);
            r.SetTextureCombine(1, COMBINE_COLOR_MODULATE, COMBINE_ARG_TEXTURE, COMBINE_ARG_CONSTANT, CColor(0xff808080u));
            r.SetTexture(1, nullptr);
            delete texture;
        }
    }
    IBufferBase* vb = r.CreateVertexBuffer(4, sizeof(TVertexPCT), 0);
    IBufferBase* ib = r.CreateIndexBuffer(6, 2, 0);
    void* locked = vb->Lock(0, 0, LOCK_WRITE_ONLY);
    if (locked)
        std::memset(locked, 0, 4 * sizeof(TVertexPCT));
    vb->Unlock();
    void* indexStore = ib->Lock(0, 0, LOCK_WRITE_ONLY);
    if (indexStore) {
        const std::uint16_t values[] = {0, 1, 2, 0, 2, 3};
        std::memcpy(indexStore, values, sizeof values);
    }
    ib->Unlock();
    const TDeclarationElement elements[] = {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3},
                                            {0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4},
                                            {0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2}};
    IDeclaration* declaration = r.CreateDeclaration(elements, 3);
    r.SetDeclaration(declaration);
    r.SetVertexBuffer(0, vb, sizeof(TVertexPCT), 0, 0);
    r.SetIndexBuffer(ib, 2);
    r.DrawPrimitives(PT_TRIANGLE_STRIP, 0, 2);
    if (indexStore)
        r.DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 2);
    const std::vector<TVertexP> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<TVertexPN> pn = {{0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1}};
    const std::vector<TVertexPCT> pct = {{0, 0, 0, 0xffffffffu, 0, 0}, {1, 0, 0, 0xffffffffu, 1, 0},
                                         {0, 1, 0, 0xffffffffu, 0, 1}};
    const std::uint16_t indices[] = {0, 1, 2};
    r.DrawPositions(PT_TRIANGLE_LIST, p);
    r.DrawPositionsNormals(PT_TRIANGLE_LIST, pn);
    r.DrawPositionsTexCoords(PT_TRIANGLE_LIST, pct);
    r.DrawIndexedPositions(PT_TRIANGLE_LIST, indices, sizeof indices, p);
    r.DrawIndexedPositionsNormals(PT_TRIANGLE_LIST, indices, sizeof indices, pn);
    r.DrawIndexedPositionsTexCoords(PT_TRIANGLE_LIST, indices, sizeof indices, pct);
    r.DrawIndexedUserVertices(PT_TRIANGLE_LIST, indices, 2, pct.data());
    r.SetDeclaration(nullptr);  // the user arrays point into pct, about to go
    r.DrawPositionsNormalsArrays(PT_TRIANGLE_LIST, pn);
    r.GetPixel(1, 1, pixel);
    r.GetDescription();
    r.ConvertColor(CColor(0xff112233u));
    r.DetectCapabilities();
    r.Present();
    delete declaration;
    delete vb;
    delete ib;
    return locked;
}

class Lifecycle : public velk_test::RendererTest {
protected:
    bool MakesContext() const override { return false; }
};

// Row: calls before CreateContext. No context is current: the driver ignores
// every OpenGL call, the extension entry points are not loaded yet and their
// callers skip them. Nothing crashes or throws; buffers come back without a
// store (Lock gives null); the description reads "OpenGL ". A CreateContext
// afterwards gives the usual default state.
TEST_F(Lifecycle, CallsBeforeCreateContext)
{
    wglMakeCurrent(nullptr, nullptr);
    // The host states that the driver builds mipmaps: the GLU rebuild cannot
    // run without a context (GLU reads the driver's version text itself).
    R().SetCapability(CapGenerateMipmap, true);
    void* locked = reinterpret_cast<void*>(1);
    EXPECT_NO_THROW(locked = CallEveryOperation(R()));
    EXPECT_EQ(locked, nullptr);
    EXPECT_EQ(R().GetDescription(), "OpenGL ");
    EXPECT_TRUE(velk_test::MessageBoxes().empty());

    ASSERT_TRUE(CreateContext(1));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_NE(R().GetDescription(), "OpenGL ");
    EXPECT_NO_THROW(CallEveryOperation(R()));
    EXPECT_NO_GL_ERROR();
}

// Row: calls after Shutdown. The context is deleted and none is current: the
// operations reach no context, a second Shutdown releases nothing and shows
// no box, and unloading afterwards releases nothing twice.
TEST_F(Lifecycle, CallsAfterShutdown)
{
    ASSERT_TRUE(CreateContext(1));
    R().Shutdown();
    EXPECT_EQ(velk_test::MessageBoxes().size(), 2u);
    velk_test::ClearMessageBoxes();
    void* locked = reinterpret_cast<void*>(1);
    EXPECT_NO_THROW(locked = CallEveryOperation(R()));
    EXPECT_EQ(locked, nullptr);
    // As before the first context: no texture can be made.
    EXPECT_EQ(R().CreateTexture(CVector2<int>(4, 4), PXF_A8R8G8B8, 0), nullptr);
    R().Shutdown();
    EXPECT_TRUE(velk_test::MessageBoxes().empty());
    // The platform layer's own context still works after all of it.
    HDC dc = GetDC(m_window);
    HGLRC own = wglCreateContext(dc);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(wglMakeCurrent(dc, own));
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(velk_test::ReadPixel(1, 1)[1], 255);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(own);
    ReleaseDC(m_window, dc);
}

// --- A missing extension entry point -------------------------------------------------

const char* g_missing = nullptr;
// What the driver answers for the missing name: null, or one of the small
// numbers some Windows drivers give for a function they lack.
PROC g_missingAnswer = nullptr;

PROC HideMissing(const char* name, PROC found)
{
    return g_missing && std::strcmp(name, g_missing) == 0 ? g_missingAnswer : found;
}

class MissingEntryPoint : public velk_test::RendererTest {
protected:
    bool MakesContext() const override { return false; }
    void TearDown() override
    {
        SetProcAddressHook(nullptr);
        g_missing = nullptr;
        g_missingAnswer = nullptr;
        RendererTest::TearDown();
    }
};

// Row: a missing extension entry point (the driver gives null for its name,
// or 1, 2, 3 or -1). CreateContext still succeeds and every operation runs;
// each caller skips the call it cannot make, with the effect the table says.
// Each name is missing twice: answered null, then answered with one of the
// small numbers, in turn.
TEST_F(MissingEntryPoint, EachCallerSkipsTheCall)
{
    static const char* const kNames[] = {
        "glBindBufferARB", "glDeleteBuffersARB", "glGenBuffersARB", "glBufferDataARB",
        "glBufferSubDataARB", "glGetBufferSubDataARB", "glMapBufferARB", "glUnmapBufferARB",
        "glActiveTextureARB", "glClientActiveTextureARB", "glCompressedTexImage2DARB",
        "glCompressedTexSubImage2DARB", "glGenProgramsARB", "glBindProgramARB", "glProgramStringARB",
        "glDeleteProgramsARB", "glCombinerStageParameterfvNV",
    };
    const std::intptr_t kSmallAnswers[] = {1, 2, 3, -1};
    const std::size_t names = sizeof kNames / sizeof kNames[0];
    for (std::size_t turn = 0; turn < 2 * names; ++turn) {
        const char* name = kNames[turn % names];
        const std::intptr_t given = turn < names ? 0 : kSmallAnswers[turn % 4];
        SCOPED_TRACE(std::string(name) + " answered " + std::to_string(given));
        if (!m_renderer) {
            LoadWithoutContext();
            ASSERT_FALSE(HasFatalFailure());
        }
        g_missing = name;
        g_missingAnswer = reinterpret_cast<PROC>(given);
        SetProcAddressHook(&HideMissing);
        ASSERT_TRUE(CreateContext(1));
        const std::string missing = name;
        // Without these a buffer has no store, or Lock cannot reach it.
        const bool noBuffers = missing == "glGenBuffersARB" || missing == "glBindBufferARB" ||
                               missing == "glBufferDataARB";
        void* locked = nullptr;
        EXPECT_NO_THROW(locked = CallEveryOperation(R()));
        DrainGLErrors();
        if (noBuffers || missing == "glMapBufferARB")
            EXPECT_EQ(locked, nullptr);
        else
            EXPECT_NE(locked, nullptr);

        if (missing == "glActiveTextureARB") {
            // No unit is ever selected: SetTexture(2, t) binds on unit 0.
            ITextureBase* texture = R().CreateTexture(CVector2<int>(4, 4), PXF_A8R8G8B8, 0);
            R().SetTexture(2, texture);
            GLint active = 0, binding = 0;
            glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
            EXPECT_EQ(active, GL_TEXTURE0_ARB);
            EXPECT_NE(binding, 0);
            R().SetTexture(2, nullptr);
            delete texture;
        }
        if (missing == "glCompressedTexSubImage2DARB") {
            // A compressed Update sends nothing: the blocks stay as the test
            // wrote them itself, through the entry point the plug-in did not get.
            g_missing = nullptr;
            const auto compressedSubImage =
                velk_test::GLProc<PFNGLCOMPRESSEDTEXSUBIMAGE2DARBPROC>("glCompressedTexSubImage2DARB");
            const auto getCompressed =
                velk_test::GLProc<PFNGLGETCOMPRESSEDTEXIMAGEARBPROC>("glGetCompressedTexImageARB");
            ASSERT_NE(compressedSubImage, nullptr);
            ASSERT_NE(getCompressed, nullptr);
            ITextureBase* texture = R().CreateTexture(CVector2<int>(4, 4), PXF_DXTC1, 0);
            std::uint8_t block[8] = {0x1f, 0x00, 0xe0, 0x07, 0, 0, 0, 0};
            R().SetTexture(0, texture);
            compressedSubImage(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8, block);
            std::memset(texture->GetData().GetData(), 0xab, texture->GetData().GetDataSize());
            texture->Update(CRectangle(0, 0, 4, 4));
            R().SetTexture(0, texture);
            std::uint8_t stored[8] = {};
            getCompressed(GL_TEXTURE_2D, 0, stored);
            EXPECT_EQ(std::memcmp(stored, block, 8), 0);
            R().SetTexture(0, nullptr);
            delete texture;
        }
        EXPECT_NO_GL_ERROR();
        TearDown();  // unload; the next name gets a fresh plug-in
    }
}

} // namespace
