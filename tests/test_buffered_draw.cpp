// Buffered drawing on the real driver: the state SetDeclaration and
// SetVertexBuffer leave, the client arrays a declaration's elements switch
// on, and what the draws render from buffer objects.
#include "resources/OGLBuffer.h"
#include "support/GLProcs.h"
#include "support/GLState.h"
#include "support/RendererFixture.h"
#include "support/RendererProbe.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace CorvaleNS;
using velk_test::GLProc;

using velk_test::Integer;

namespace {

struct DrawProcs {
    PFNGLBINDBUFFERARBPROC bind = GLProc<PFNGLBINDBUFFERARBPROC>("glBindBufferARB");
    PFNGLGENBUFFERSARBPROC gen = GLProc<PFNGLGENBUFFERSARBPROC>("glGenBuffersARB");
    PFNGLACTIVETEXTUREARBPROC activeTexture = GLProc<PFNGLACTIVETEXTUREARBPROC>("glActiveTextureARB");
    PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTexture =
        GLProc<PFNGLCLIENTACTIVETEXTUREARBPROC>("glClientActiveTextureARB");
};

TDeclarationElement E(std::int32_t stream, std::int32_t usage, std::int32_t type)
{
    return {stream, static_cast<TDeclUsage>(usage), static_cast<TDeclType>(type)};
}


// One client array as OpenGL holds it.
struct Array {
    bool enabled = false;
    GLint size = 0;  // not asked for normals
    GLint type = 0;
    GLint stride = 0;
    std::uintptr_t pointer = 0;
    GLint buffer = 0;
};

bool operator==(const Array& a, const Array& b)
{
    if (a.enabled != b.enabled)
        return false;
    return !a.enabled || (a.size == b.size && a.type == b.type && a.stride == b.stride && a.pointer == b.pointer &&
                          a.buffer == b.buffer);
}

void PrintTo(const Array& a, std::ostream* os)
{
    if (!a.enabled) {
        *os << "{off}";
        return;
    }
    *os << "{size " << a.size << ", type 0x" << std::hex << a.type << std::dec << ", stride " << a.stride
        << ", pointer " << a.pointer << ", buffer " << a.buffer << "}";
}

struct ArrayQuery {
    GLenum cap, size, type, stride, pointer, buffer;
};
const ArrayQuery kVertexArray{GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_SIZE, GL_VERTEX_ARRAY_TYPE, GL_VERTEX_ARRAY_STRIDE,
                              GL_VERTEX_ARRAY_POINTER, GL_VERTEX_ARRAY_BUFFER_BINDING_ARB};
const ArrayQuery kNormalArray{GL_NORMAL_ARRAY, 0, GL_NORMAL_ARRAY_TYPE, GL_NORMAL_ARRAY_STRIDE,
                              GL_NORMAL_ARRAY_POINTER, GL_NORMAL_ARRAY_BUFFER_BINDING_ARB};
const ArrayQuery kColorArray{GL_COLOR_ARRAY, GL_COLOR_ARRAY_SIZE, GL_COLOR_ARRAY_TYPE, GL_COLOR_ARRAY_STRIDE,
                             GL_COLOR_ARRAY_POINTER, GL_COLOR_ARRAY_BUFFER_BINDING_ARB};
const ArrayQuery kTexCoordArray{GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_SIZE, GL_TEXTURE_COORD_ARRAY_TYPE,
                                GL_TEXTURE_COORD_ARRAY_STRIDE, GL_TEXTURE_COORD_ARRAY_POINTER,
                                GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING_ARB};

Array ReadArray(const ArrayQuery& q)
{
    Array a;
    a.enabled = glIsEnabled(q.cap) == GL_TRUE;
    if (!a.enabled)
        return a;
    if (q.size)
        a.size = Integer(q.size);
    a.type = Integer(q.type);
    a.stride = Integer(q.stride);
    void* pointer = nullptr;
    glGetPointerv(q.pointer, &pointer);
    a.pointer = reinterpret_cast<std::uintptr_t>(pointer);
    a.buffer = Integer(q.buffer);
    return a;
}

Array On(GLint size, GLenum type, GLint stride, std::uintptr_t pointer)
{
    Array a;
    a.enabled = true;
    a.size = size;
    a.type = static_cast<GLint>(type);
    a.stride = stride;
    a.pointer = pointer;
    return a;
}
const Array kOff{};

class BufferedDraw : public velk_test::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        m_gl = std::make_unique<DrawProcs>();
    }

    std::unique_ptr<IDeclaration> Declaration(const std::vector<TDeclarationElement>& elements)
    {
        return std::unique_ptr<IDeclaration>(
            R().CreateDeclaration(elements.data(), static_cast<std::uint32_t>(elements.size())));
    }

    // A buffer filled through Lock.
    std::unique_ptr<IBufferBase> Filled(bool index, const void* data, std::uint32_t bytes)
    {
        std::unique_ptr<IBufferBase> buffer(index ? R().CreateIndexBuffer(bytes, 1, 0)
                                                  : R().CreateVertexBuffer(bytes, 1, 0));
        if (bytes != 0) {
            void* p = buffer->Lock(0, bytes, LOCK_WRITE_ONLY);
            EXPECT_NE(p, nullptr);
            if (p)
                std::memcpy(p, data, bytes);
            buffer->Unlock();
        }
        return buffer;
    }

    std::unique_ptr<IBufferBase> Blank(std::uint32_t bytes)
    {
        std::vector<std::uint8_t> zeros(bytes);
        return Filled(false, zeros.data(), bytes);
    }

    template <GLenum Target = GL_ARRAY_BUFFER_ARB>
    static GLint NameOf(IBufferBase* buffer)
    {
        return static_cast<GLint>(static_cast<COGLBuffer<Target>*>(buffer)->GetGLName());
    }

    Array TexCoordsOn(GLenum unit)
    {
        const GLint before = Integer(GL_CLIENT_ACTIVE_TEXTURE_ARB);
        m_gl->clientActiveTexture(GL_TEXTURE0_ARB + unit);
        const Array a = ReadArray(kTexCoordArray);
        m_gl->clientActiveTexture(static_cast<GLenum>(before));
        return a;
    }

    bool TexturingOn(GLenum unit)
    {
        const GLint before = Integer(GL_ACTIVE_TEXTURE_ARB);
        m_gl->activeTexture(GL_TEXTURE0_ARB + unit);
        const bool on = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
        m_gl->activeTexture(static_cast<GLenum>(before));
        return on;
    }

    const IDeclaration* CurrentDeclaration() { return COGLRendererProbe::Declaration(COGLRendererProbe::Of(R())); }
    std::uint32_t IndexSize() { return COGLRendererProbe::IndexSize(COGLRendererProbe::Of(R())); }

    std::unique_ptr<DrawProcs> m_gl;
};

TEST_F(BufferedDraw, SetDeclarationResetsArraysTexturingAndColour)
{
    auto declaration = Declaration({E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3)});
    for (IDeclaration* given : {declaration.get(), static_cast<IDeclaration*>(nullptr)}) {
        SCOPED_TRACE(given ? "a declaration" : "null");
        glColor4f(1.0f, 0.0f, 0.25f, 0.5f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        m_gl->clientActiveTexture(GL_TEXTURE0_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        for (GLenum unit = 0; unit < 4; ++unit) {
            m_gl->activeTexture(GL_TEXTURE0_ARB + unit);
            glEnable(GL_TEXTURE_2D);
        }
        m_gl->activeTexture(GL_TEXTURE1_ARB);
        EXPECT_NO_GL_ERROR();

        R().SetDeclaration(given);
        EXPECT_NO_GL_ERROR();

        EXPECT_EQ(CurrentDeclaration(), given);
        EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE3_ARB);
        for (GLenum unit = 0; unit < 4; ++unit)
            EXPECT_FALSE(TexturingOn(unit)) << "unit " << unit;
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
        EXPECT_FALSE(TexCoordsOn(0).enabled);
        GLfloat colour[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(std::vector<GLfloat>(colour, colour + 4), (std::vector<GLfloat>{1.0f, 1.0f, 1.0f, 1.0f}));
        EXPECT_EQ(COGLRendererProbe::CurrentColor(COGLRendererProbe::Of(R())).ToARGB(), 0xffffffffu)
            << "SetColor's cache knows the colour is white now";
        EXPECT_NO_GL_ERROR();
    }
}

// After SetDeclaration has made the current colour white, the colour SetColor
// issued before must go out again, lit or not.
TEST_F(BufferedDraw, SetColorAfterSetDeclarationIsNotDropped)
{
    struct Case {
        bool lit;
        std::uint32_t argb;
    };
    const Case cases[] = {{false, 0xffff0000u}, {false, 0x80204060u}, {true, 0xff00ff00u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lit ? "lit" : "unlit");
        R().EnableLighting(c.lit);
        R().SetColor(CColor(c.argb));
        R().SetDeclaration(nullptr);
        R().EnableLighting(false);  // a lit colour went out as material: unlit it must be issued again
        R().SetColor(CColor(c.argb));
        GLfloat colour[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        const CColor expected(c.argb);
        EXPECT_FLOAT_EQ(colour[0], expected.GetRed() / 255.0f);
        EXPECT_FLOAT_EQ(colour[1], expected.GetGreen() / 255.0f);
        EXPECT_FLOAT_EQ(colour[2], expected.GetBlue() / 255.0f);
        EXPECT_FLOAT_EQ(colour[3], expected.GetAlpha() / 255.0f);
        // White itself is what OpenGL holds: no call needed, and none wrong.
        R().SetDeclaration(nullptr);
        R().SetColor(CColor(0xffffffffu));
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(colour[0], 1.0f);
        EXPECT_EQ(colour[3], 1.0f);
        EXPECT_NO_GL_ERROR();
    }
}

TEST_F(BufferedDraw, SetVertexBufferPointsTheArraysOfItsStream)
{
    struct Case {
        const char* name;
        std::vector<TDeclarationElement> elements;
        std::uint32_t stream, stride, firstVertex;
        Array vertex, normal, color, texCoord;  // texture coordinates of unit 0
    };
    const Case cases[] = {
        {"position", {E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3)}, 0, 12, 0,
         On(3, GL_FLOAT, 12, 0), kOff, kOff, kOff},
        {"offset plus stride times first vertex",
         {E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3), E(0, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3)}, 0, 32, 5,
         On(3, GL_FLOAT, 32, 160), On(0, GL_FLOAT, 32, 172), kOff, kOff},
        {"the normal's type from the declaration",
         {E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3), E(0, DECL_USAGE_NORMAL, DECL_TYPE_DOUBLE3)}, 0, 36, 0,
         On(3, GL_FLOAT, 36, 0), On(0, GL_DOUBLE, 36, 12), kOff, kOff},
        {"ubyte colours and double positions",
         {E(3, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4), E(3, DECL_USAGE_POSITION, DECL_TYPE_DOUBLE3)}, 3, 28, 2,
         On(3, GL_DOUBLE, 28, 60), kOff, On(4, GL_UNSIGNED_BYTE, 28, 56), kOff},
        {"two texture sets: both on unit 0, the second one's pointer",
         {E(1, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3), E(1, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3),
          E(1, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2), E(1, DECL_USAGE_TEXCOORD1, DECL_TYPE_FLOAT2)},
         1, 40, 1, On(3, GL_FLOAT, 40, 40), On(0, GL_FLOAT, 40, 52), kOff, On(2, GL_FLOAT, 40, 72)},
        {"texcoord0", {E(0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT1)}, 0, 4, 3, kOff, kOff, kOff,
         On(1, GL_FLOAT, 4, 12)},
        {"texcoord1 on unit 0", {E(2, DECL_USAGE_TEXCOORD1, DECL_TYPE_FLOAT2)}, 2, 8, 0, kOff, kOff, kOff,
         On(2, GL_FLOAT, 8, 0)},
        {"texcoord2 on unit 0", {E(5, DECL_USAGE_TEXCOORD2, DECL_TYPE_FLOAT3)}, 5, 12, 0, kOff, kOff, kOff,
         On(3, GL_FLOAT, 12, 0)},
        {"texcoord3 on unit 0", {E(7, DECL_USAGE_TEXCOORD3, DECL_TYPE_FLOAT4)}, 7, 16, 1, kOff, kOff, kOff,
         On(4, GL_FLOAT, 16, 16)},
        {"usages above 6 skipped, later elements still set",
         {E(0, 7, DECL_TYPE_FLOAT4), E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT2), E(0, 12, DECL_TYPE_FLOAT1),
          E(0, DECL_USAGE_COLOR, DECL_TYPE_FLOAT4)},
         0, 44, 0, On(2, GL_FLOAT, 44, 16), kOff, On(4, GL_FLOAT, 44, 28), kOff},
        {"only the given stream's elements",
         {E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3), E(2, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3),
          E(2, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4)},
         2, 16, 0, kOff, On(0, GL_FLOAT, 16, 0), On(4, GL_UNSIGNED_BYTE, 16, 12), kOff},
        {"a stream without elements binds and enables nothing", {E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3)}, 4,
         12, 0, kOff, kOff, kOff, kOff},
    };
    auto buffer = Blank(256);
    const GLint name = NameOf(buffer.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto declaration = Declaration(c.elements);
        R().SetDeclaration(declaration.get());
        m_gl->bind(GL_ARRAY_BUFFER_ARB, 0);
        // A unit other than 0 client-active, so texture coordinates that did
        // not select unit 0 would show.
        m_gl->clientActiveTexture(GL_TEXTURE2_ARB);
        EXPECT_NO_GL_ERROR();

        R().SetVertexBuffer(c.stream, buffer.get(), c.stride, c.firstVertex, 0);
        EXPECT_NO_GL_ERROR();

        EXPECT_EQ(Integer(GL_ARRAY_BUFFER_BINDING_ARB), name);
        auto withBuffer = [name](Array a) {
            a.buffer = name;
            return a;
        };
        EXPECT_EQ(ReadArray(kVertexArray), withBuffer(c.vertex));
        EXPECT_EQ(ReadArray(kNormalArray), withBuffer(c.normal));
        EXPECT_EQ(ReadArray(kColorArray), withBuffer(c.color));
        EXPECT_EQ(TexCoordsOn(0), withBuffer(c.texCoord));
        for (GLenum unit = 1; unit < 4; ++unit) {
            EXPECT_FALSE(TexCoordsOn(unit).enabled) << "unit " << unit;
            EXPECT_FALSE(TexturingOn(unit)) << "unit " << unit;
        }
        EXPECT_EQ(TexturingOn(0), c.texCoord.enabled);
        if (c.texCoord.enabled) {
            EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
            EXPECT_EQ(Integer(GL_CLIENT_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
        }
        EXPECT_NO_GL_ERROR();
    }
}

// Mended: without a declaration, for a stream above 7 or without a buffer
// object, SetVertexBuffer changes nothing (not even the array binding).
TEST_F(BufferedDraw, SetVertexBufferWithNothingToPointAtDoesNothing)
{
    auto declaration = Declaration({E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3),
                                    E(7, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4)});
    auto buffer = Blank(64);
    struct Case {
        const char* name;
        IDeclaration* declaration;
        std::uint32_t stream;
        IBufferBase* buffer;
    };
    const Case cases[] = {
        {"no declaration", nullptr, 0, buffer.get()},
        {"stream 8", declaration.get(), 8, buffer.get()},
        {"stream 0xffffffff", declaration.get(), 0xffffffffu, buffer.get()},
        {"null buffer", declaration.get(), 0, nullptr},
    };
    GLuint sentinel = 0;
    m_gl->gen(1, &sentinel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        R().SetDeclaration(c.declaration);
        m_gl->bind(GL_ARRAY_BUFFER_ARB, sentinel);
        R().SetVertexBuffer(c.stream, c.buffer, 16, 0, 0);
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(Integer(GL_ARRAY_BUFFER_BINDING_ARB), static_cast<GLint>(sentinel));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    }
}

TEST_F(BufferedDraw, SetIndexBufferBindsAndRemembersTheSize)
{
    const std::uint8_t zeros[16] = {};
    auto first = Filled(true, zeros, sizeof zeros);
    auto second = Filled(true, zeros, sizeof zeros);
    struct Step {
        IBufferBase* buffer;
        std::uint32_t size;
        IBufferBase* bound;  // expected afterwards
        std::uint32_t remembered;
    };
    EXPECT_EQ(IndexSize(), 0u);
    const Step steps[] = {
        {first.get(), 2, first.get(), 2},
        {second.get(), 4, second.get(), 4},
        {first.get(), 3, first.get(), 3},
        {nullptr, 2, first.get(), 3},  // no buffer object: nothing changes
    };
    for (const Step& s : steps) {
        R().SetIndexBuffer(s.buffer, s.size);
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB), NameOf<GL_ELEMENT_ARRAY_BUFFER_ARB>(s.bound));
        EXPECT_EQ(IndexSize(), s.remembered);
    }
}

// ---- Draws, checked by what they render -------------------------------------

struct Vertex {
    float x, y, z;
    std::uint8_t rgba[4];
};
static_assert(sizeof(Vertex) == 16, "the declaration's stride");

constexpr int kVertices = 16;

// A zigzag between two rows: consecutive triples are triangles, pairs are
// segments, each vertex further right; the last ones lie off the window.
std::vector<Vertex> Zigzag()
{
    std::vector<Vertex> v;
    for (int i = 0; i < kVertices; ++i)
        v.push_back({4.5f + 5.0f * i, (i % 2) ? 40.5f : 6.5f, 0.0f,
                     {std::uint8_t(255 - 12 * i), std::uint8_t(40 + 13 * i), std::uint8_t(i % 3 ? 255 : 90), 255}});
    return v;
}

// Four side-by-side rectangles, four corners each, counter-clockwise, one
// colour each (how OpenGL splits a quad must not show).
std::vector<Vertex> Rectangles()
{
    std::vector<Vertex> v;
    for (int k = 0; k < 4; ++k) {
        const float x = 3.0f + 15.0f * k;
        const std::uint8_t c = std::uint8_t(60 + 60 * k);
        v.push_back({x, 6.0f, 0.0f, {c, 255, 0, 255}});
        v.push_back({x + 10.0f, 6.0f, 0.0f, {c, 255, 0, 255}});
        v.push_back({x + 10.0f, 40.0f, 0.0f, {c, 255, 0, 255}});
        v.push_back({x, 40.0f, 0.0f, {c, 255, 0, 255}});
    }
    return v;
}

struct DrawCase {
    TPrimitiveType type;
    GLenum mode;
    std::uint32_t first, count;
    int vertices;  // the count rule: vertices or indices OpenGL is given
    int step;      // vertices of one more primitive
    bool rectangles;
};

const DrawCase kDraws[] = {
    {PT_TRIANGLE_LIST, GL_TRIANGLES, 1, 2, 6, 3, false},
    {PT_TRIANGLE_STRIP, GL_TRIANGLE_STRIP, 1, 3, 5, 1, false},
    {PT_TRIANGLE_FAN, GL_TRIANGLE_FAN, 1, 4, 5, 1, false},  // c + 1, not c + 2
    {PT_LINE_LIST, GL_LINES, 1, 3, 6, 2, false},
    {PT_LINE_STRIP, GL_LINE_STRIP, 1, 4, 5, 1, false},
    {PT_POINT_LIST, GL_POINTS, 1, 6, 6, 1, false},
    {PT_LINE_LOOP, GL_LINE_LOOP, 1, 4, 5, 1, false},  // c + 1, not c
    {PT_QUAD_LIST, GL_QUADS, 4, 2, 8, 4, true},
};

class BufferedDrawPixels : public BufferedDraw {
protected:
    void SetUp() override
    {
        BufferedDraw::SetUp();
        PrepareScene();
    }

    // Pixel coordinates, no depth, culling, lighting or blending.
    void PrepareScene()
    {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glShadeModel(GL_SMOOTH);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, m_width, 0, m_height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 0);
    }

    std::vector<std::uint8_t> Frame() { return velk_test::ReadPixels(m_width, m_height); }

    // The same vertices drawn by OpenGL from the test's own memory.
    std::vector<std::uint8_t> Reference(GLenum mode, const std::vector<Vertex>& v, int first, int n)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(mode);
        for (int i = first; i < first + n; ++i) {
            glColor4ubv(v[i].rgba);
            glVertex3f(v[i].x, v[i].y, v[i].z);
        }
        glEnd();
        return Frame();
    }

    static int Differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
    {
        int n = 0;
        for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            n += std::memcmp(&a[i], &b[i], 4) != 0;
        return n;
    }

    static int Lit(const std::vector<std::uint8_t>& a) { return Differences(a, std::vector<std::uint8_t>(a.size())); }
};

TEST_F(BufferedDrawPixels, EveryPrimitiveTypeFromBuffers)
{
    auto declaration = Declaration({E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3),
                                    E(0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4)});
    enum Path { ARRAYS, INDICES_16, INDICES_32 };
    const char* pathNames[] = {"glDrawArrays", "16-bit indices", "32-bit indices"};
    for (const DrawCase& d : kDraws) {
        const std::vector<Vertex> logical = d.rectangles ? Rectangles() : Zigzag();
        const int first = static_cast<int>(d.first);
        const auto expected = Reference(d.mode, logical, first, d.vertices);
        SCOPED_TRACE("type " + std::to_string(d.type));
        // The geometry tells the count rule from its neighbours.
        ASSERT_GT(Lit(expected), 0);
        ASSERT_GT(Differences(expected, Reference(d.mode, logical, first, d.vertices - 1)), 0);
        ASSERT_GT(Differences(expected, Reference(d.mode, logical, first, d.vertices + d.step)), 0);

        for (Path path : {ARRAYS, INDICES_16, INDICES_32}) {
            SCOPED_TRACE(pathNames[path]);
            // Indexed draws read the vertices stored backwards through
            // indices that put them back in order.
            std::vector<Vertex> stored = logical;
            std::vector<std::uint16_t> indices16;
            std::vector<std::uint32_t> indices32;
            if (path != ARRAYS) {
                for (int i = 0; i < kVertices; ++i) {
                    stored[i] = logical[kVertices - 1 - i];
                    indices16.push_back(std::uint16_t(kVertices - 1 - i));
                    indices32.push_back(std::uint32_t(kVertices - 1 - i));
                }
            }
            auto vertices = Filled(false, stored.data(), sizeof(Vertex) * kVertices);
            std::unique_ptr<IBufferBase> indices;
            if (path == INDICES_16)
                indices = Filled(true, indices16.data(), 2 * kVertices);
            if (path == INDICES_32)
                indices = Filled(true, indices32.data(), 4 * kVertices);

            glClear(GL_COLOR_BUFFER_BIT);
            R().SetDeclaration(declaration.get());
            R().SetVertexBuffer(0, vertices.get(), sizeof(Vertex), 0, 0);
            if (path == ARRAYS) {
                R().DrawPrimitives(d.type, d.first, d.count);
            } else {
                R().SetIndexBuffer(indices.get(), path == INDICES_16 ? 2 : 4);
                R().DrawIndexedPrimitives(d.type, d.first, d.count);
            }
            EXPECT_NO_GL_ERROR();
            EXPECT_EQ(Differences(Frame(), expected), 0);
        }
    }
}

TEST_F(BufferedDrawPixels, StreamsReadFromTheirOwnBuffers)
{
    // Positions in stream 0, colours in stream 1: a rectangle over the middle.
    const float positions[4][3] = {{16, 12, 0}, {48, 12, 0}, {16, 36, 0}, {48, 36, 0}};
    const std::uint8_t colours[4][4] = {{0, 200, 40, 255}, {0, 200, 40, 255}, {0, 200, 40, 255}, {0, 200, 40, 255}};
    auto declaration = Declaration({E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3),
                                    E(1, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4)});
    auto positionBuffer = Filled(false, positions, sizeof positions);
    auto colourBuffer = Filled(false, colours, sizeof colours);

    glClear(GL_COLOR_BUFFER_BIT);
    R().SetDeclaration(declaration.get());
    R().SetVertexBuffer(0, positionBuffer.get(), 12, 0, 0);
    R().SetVertexBuffer(1, colourBuffer.get(), 4, 0, 0);
    EXPECT_NO_GL_ERROR();
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY)) << "stream 1 disables nothing";
    EXPECT_EQ(Integer(GL_VERTEX_ARRAY_BUFFER_BINDING_ARB), NameOf(positionBuffer.get()));
    EXPECT_EQ(Integer(GL_COLOR_ARRAY_BUFFER_BINDING_ARB), NameOf(colourBuffer.get()));

    R().DrawPrimitives(PT_TRIANGLE_STRIP, 0, 2);
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(velk_test::ReadPixel(32, 24), (std::array<std::uint8_t, 4>{0, 200, 40, 255}));
    EXPECT_EQ(velk_test::ReadPixel(8, 24), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

TEST_F(BufferedDrawPixels, TypeOutsideTheEightDrawsNothing)
{
    auto declaration = Declaration({E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3),
                                    E(0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4)});
    const auto logical = Zigzag();
    std::vector<std::uint16_t> indices;
    for (int i = 0; i < kVertices; ++i)
        indices.push_back(std::uint16_t(i));
    auto vertices = Filled(false, logical.data(), sizeof(Vertex) * kVertices);
    auto indexBuffer = Filled(true, indices.data(), 2 * kVertices);
    R().SetDeclaration(declaration.get());
    R().SetVertexBuffer(0, vertices.get(), sizeof(Vertex), 0, 0);
    R().SetIndexBuffer(indexBuffer.get(), 2);
    glClear(GL_COLOR_BUFFER_BIT);
    for (std::int32_t type : {8, 9, 0x7fffffff, -1}) {
        SCOPED_TRACE(type);
        R().DrawPrimitives(static_cast<TPrimitiveType>(type), 0, 4);
        R().DrawIndexedPrimitives(static_cast<TPrimitiveType>(type), 0, 4);
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(Lit(Frame()), 0);
    }
    // The same set-up draws with a known type.
    R().DrawPrimitives(PT_TRIANGLE_LIST, 0, 4);
    EXPECT_GT(Lit(Frame()), 0);
}

// Mended: without glBindBufferARB no buffer object exists to bind, and the
// offsets would be read as addresses: SetVertexBuffer, SetIndexBuffer and
// the indexed draw do nothing.
TEST_F(BufferedDrawPixels, WithoutBufferBindingNothingIsPointedOrDrawn)
{
    ASSERT_TRUE(RecreateContextWithout({"glBindBufferARB"}));
    velk_test::DrainGLErrors();
    PrepareScene();  // on the fresh context

    auto declaration = Declaration({E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3)});
    std::unique_ptr<IBufferBase> vertices(R().CreateVertexBuffer(16, 12, 0));
    std::unique_ptr<IBufferBase> indices(R().CreateIndexBuffer(16, 2, 0));
    EXPECT_EQ(NameOf(vertices.get()), 0);
    R().SetDeclaration(declaration.get());
    R().SetVertexBuffer(0, vertices.get(), 12, 0, 0);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    R().SetIndexBuffer(indices.get(), 2);
    EXPECT_EQ(IndexSize(), 0u);
    glClear(GL_COLOR_BUFFER_BIT);
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 2);
    R().DrawPrimitives(PT_TRIANGLE_LIST, 0, 2);
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(Lit(Frame()), 0);

    vertices.reset();
    indices.reset();
    ASSERT_TRUE(R().CreateContext(m_dc, 0));
}

} // namespace

// Without an index buffer bound, the offset of an indexed draw would be read
// as an address: before any SetIndexBuffer, or after the one set has been
// destroyed, the draw does nothing (and does not crash).
TEST_F(BufferedDrawPixels, IndexedDrawWithoutIndexBufferDrawsNothing)
{
    const TDeclarationElement element = E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3);
    std::unique_ptr<IDeclaration> declaration(R().CreateDeclaration(&element, 1));
    const float triangle[] = {0, 0, 0, 64, 0, 0, 32, 48, 0};  // pixel coordinates
    std::unique_ptr<IBufferBase> vertices(R().CreateVertexBuffer(3, 12, 0));
    std::memcpy(vertices->Lock(0, sizeof triangle, LOCK_WRITE_ONLY), triangle, sizeof triangle);
    vertices->Unlock();
    m_gl->bind(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    R().SetDeclaration(declaration.get());
    R().SetVertexBuffer(0, vertices.get(), 12, 0, 0);
    R().Clear();
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 1000, 1);  // no SetIndexBuffer yet
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(velk_test::ReadPixel(32, 20)[0], 0) << "nothing drawn";

    std::unique_ptr<IBufferBase> indices(R().CreateIndexBuffer(3, 2, 0));
    const std::uint16_t order[] = {0, 1, 2};
    std::memcpy(indices->Lock(0, sizeof order, LOCK_WRITE_ONLY), order, sizeof order);
    indices->Unlock();
    R().SetIndexBuffer(indices.get(), 2);
    // The client-array draws unbind the buffers for themselves only: the index
    // buffer set before still serves the next indexed draw.
    const TVertexPCT dot{0, 0, 0, 0xff000000u, 0, 0};
    const std::uint16_t one[] = {0, 0};
    R().DrawIndexedUserVertices(PT_POINT_LIST, one, 0, &dot);
    R().DrawPositionsNormalsArrays(PT_POINT_LIST, {});
    R().SetDeclaration(declaration.get());
    R().SetVertexBuffer(0, vertices.get(), 12, 0, 0);
    R().SetColor(CColor(0xffffffffu));
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 1);
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(velk_test::ReadPixel(32, 20)[0], 255) << "drawn from the index buffer set before";

    indices.reset();  // destroyed: OpenGL unbinds it
    R().Clear();
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 1000, 1);
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(velk_test::ReadPixel(32, 20)[0], 0) << "nothing drawn";
}

namespace {
// A buffer of the host's own making, not one of the plug-in's, shaped like
// ours: it holds a real buffer's name and context where ours do, so that a
// cast that did not check the class would bind that buffer.
struct ForeignBuffer : IBufferBase {
    explicit ForeignBuffer(const CGLName& name) : IBufferBase(1), m_name(name) {}
    void* Lock(std::uint32_t, std::uint32_t, std::uint32_t) override { return nullptr; }
    void Unlock() override {}
    CGLName m_name;
};
} // namespace

// A vertex buffer may serve as indices (buffer objects carry no type); an
// object that is not one of the plug-in's buffers binds nothing.
TEST_F(BufferedDraw, SetIndexBufferTakesEitherKindOfBuffer)
{
    std::unique_ptr<IBufferBase> vertices(R().CreateVertexBuffer(4, 4, 0));
    const GLint name = Integer(GL_ARRAY_BUFFER_BINDING_ARB);
    m_gl->bind(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    R().SetIndexBuffer(vertices.get(), 4);
    EXPECT_EQ(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB), name);
    std::unique_ptr<IBufferBase> other(R().CreateIndexBuffer(4, 4, 0));
    ForeignBuffer foreign(static_cast<COGLIndexBuffer*>(other.get())->GetName());
    ASSERT_NE(foreign.m_name.GetGLName(), 0u);
    R().SetIndexBuffer(&foreign, 2);
    R().SetVertexBuffer(0, &foreign, 12, 0, 0);
    EXPECT_EQ(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB), name);
    EXPECT_EQ(COGLRendererProbe::IndexSize(COGLRendererProbe::Of(R())), 4u);
    EXPECT_NO_GL_ERROR();
}

namespace {

// Which client arrays SetVertexBuffer switches on for each usage and type of
// a declaration element, as OpenGL holds them afterwards. An element whose
// type its array cannot take (OpenGL refuses the pointer) feeds nothing: an
// array switched on with a refused pointer keeps its earlier one, none at
// first, and the next draw reads address 0 (a crash on softpipe).
// A suite of their own, on the buffered-draw fixture.
using DeclarationArrays = BufferedDraw;

TEST_F(DeclarationArrays, AnElementFeedsItsArrayOnlyWhereOpenGLTakesItsType)
{
    struct Case {
        TDeclUsage usage;
        GLenum array;
        bool takes[6];   // by TDeclType: FLOAT1, FLOAT2, FLOAT3, FLOAT4, UBYTE4, DOUBLE3
    };
    const Case cases[] = {
        {DECL_USAGE_POSITION, GL_VERTEX_ARRAY, {false, true, true, true, false, true}},
        {DECL_USAGE_NORMAL, GL_NORMAL_ARRAY, {true, true, true, true, false, true}},
        {DECL_USAGE_COLOR, GL_COLOR_ARRAY, {false, false, true, true, true, true}},
        {DECL_USAGE_TEXCOORD0, GL_TEXTURE_COORD_ARRAY, {true, true, true, true, false, true}},
        {DECL_USAGE_TEXCOORD3, GL_TEXTURE_COORD_ARRAY, {true, true, true, true, false, true}},
    };
    std::unique_ptr<IBufferBase> buffer(R().CreateVertexBuffer(64, 32, 0));
    ASSERT_NE(buffer, nullptr);
    for (const Case& c : cases) {
        for (int type = DECL_TYPE_FLOAT1; type <= DECL_TYPE_DOUBLE3; ++type) {
            SCOPED_TRACE(testing::Message() << "usage " << c.usage << ", type " << type);
            // A position the arrays can always take first, so that the draw
            // below reads every array switched on.
            std::vector<TDeclarationElement> elements = {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3}};
            if (c.usage == DECL_USAGE_POSITION)
                elements.clear();
            elements.push_back({0, c.usage, static_cast<TDeclType>(type)});
            std::unique_ptr<IDeclaration> declaration(
                R().CreateDeclaration(elements.data(), static_cast<std::uint32_t>(elements.size())));
            R().SetDeclaration(declaration.get());
            velk_test::DrainGLErrors();
            R().SetVertexBuffer(0, buffer.get(), 32, 0, 0);
            // No pointer call is refused.
            EXPECT_NO_GL_ERROR();
            EXPECT_EQ(glIsEnabled(c.array) == GL_TRUE, c.takes[type]);
            // The draw reads only arrays with a pointer into the buffer.
            R().DrawPrimitives(PT_TRIANGLE_LIST, 0, 1);
            EXPECT_NO_GL_ERROR();
            R().SetDeclaration(nullptr);
        }
    }
}

// GL_MAX_VERTEX_ATTRIB_STRIDE where the driver has it (OpenGL 4.4 and later), else 0.
GLint DriverStrideLimit()
{
    int major = 0;
    int minor = 0;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 44)
        return 0;
    return velk_test::Integer(0x82E5);  // GL_MAX_VERTEX_ATTRIB_STRIDE
}

// A stride OpenGL refuses (one GLsizei cannot hold, or one above the driver's
// own limit) switches no array on and points none, as a refused type does:
// the arrays would otherwise read their earlier pointers. The driver's limit
// itself is taken.
TEST_F(DeclarationArrays, AStrideOpenGLRefusesSwitchesNoArrayOn)
{
    const TDeclarationElement elements[] = {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3},
                                            {0, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3},
                                            {0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4},
                                            {0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2}};
    const GLenum arrays[] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY};
    std::unique_ptr<IDeclaration> declaration(R().CreateDeclaration(elements, 4));
    std::unique_ptr<IBufferBase> buffer(R().CreateVertexBuffer(64, 36, 0));
    std::unique_ptr<IBufferBase> other(R().CreateVertexBuffer(64, 36, 0));
    const GLint limit = DriverStrideLimit();
    struct Case {
        std::uint32_t stride;
        bool taken;
    };
    std::vector<Case> cases = {{0x80000000u, false}, {0xffffffffu, false}, {36, true}};
    if (limit > 0) {
        cases.push_back({static_cast<std::uint32_t>(limit) + 1, false});
        cases.push_back({static_cast<std::uint32_t>(limit), true});
    }
    COGLRenderer& renderer = COGLRendererProbe::Of(R());
    EXPECT_EQ(COGLRendererProbe::MaxVertexStride(renderer), limit) << "the limit of the context";
    // As the driver is, then as one without a limit of its own (before
    // OpenGL 4.4), which still refuses what a GLsizei cannot hold.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stride " << c.stride << " (driver limit " << limit << ")");
        if (c.stride > 0x7fffffffu) {
            COGLRendererProbe::SetMaxVertexStride(renderer, 0);
            R().SetDeclaration(declaration.get());
            velk_test::DrainGLErrors();
            R().SetVertexBuffer(0, buffer.get(), c.stride, 0, 0);
            EXPECT_NO_GL_ERROR() << "without a driver limit";
            EXPECT_FALSE(velk_test::Enabled(GL_VERTEX_ARRAY)) << "without a driver limit";
            COGLRendererProbe::SetMaxVertexStride(renderer, limit);
        }
        R().SetDeclaration(declaration.get());
        // Another buffer bound last: a refused stride changes no binding either.
        R().SetVertexBuffer(1, other.get(), 36, 0, 0);
        const GLint bound = velk_test::Integer(GL_ARRAY_BUFFER_BINDING_ARB);
        velk_test::DrainGLErrors();
        R().SetVertexBuffer(0, buffer.get(), c.stride, 0, 0);
        EXPECT_NO_GL_ERROR();
        for (const GLenum array : arrays)
            EXPECT_EQ(velk_test::Enabled(array), c.taken) << "array 0x" << std::hex << array;
        if (c.taken)
            EXPECT_EQ(velk_test::Integer(GL_VERTEX_ARRAY_STRIDE), static_cast<GLint>(c.stride));
        else
            EXPECT_EQ(velk_test::Integer(GL_ARRAY_BUFFER_BINDING_ARB), bound);
        // Nothing is read from a pointer OpenGL never took.
        R().DrawPrimitives(PT_POINT_LIST, 0, 1);
        EXPECT_NO_GL_ERROR();
    }
    R().SetDeclaration(nullptr);
}

} // namespace
