// Immediate and user-memory draws on the driver: what each draw renders, the
// state it leaves, and the bad input it survives.
#include "support/GLProcs.h"
#include "support/GLState.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using velk_test::Floats;
using velk_test::Integer;
using velk_test::Pointer;

namespace {

using namespace CorvaleNS;
using Rgb = std::array<int, 3>;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The centre of a window pixel in normalised device coordinates (the tests
// draw with identity matrices).
float Nx(int px) { return (px + 0.5f) * 2.0f / kWidth - 1.0f; }
float Ny(int py) { return (py + 0.5f) * 2.0f / kHeight - 1.0f; }

struct Point {
    float x, y;
};

// One shape per primitive type: a pixel its primitives cover and one they do
// not, and the count DrawIndexedUserVertices needs for exactly its vertices.
struct Shape {
    const char* name;
    TPrimitiveType type;
    std::vector<Point> points;
    std::uint32_t userCount;
    int litX, litY;
    int clearX, clearY;
};

const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes = {
        {"triangle list", PT_TRIANGLE_LIST, {{-1, -1}, {1, -1}, {-1, 1}}, 2, 10, 10, 54, 38},
        {"triangle strip", PT_TRIANGLE_STRIP, {{-1, -1}, {0, -1}, {-1, 1}, {0, 1}}, 3, 10, 40, 50, 10},
        {"triangle fan", PT_TRIANGLE_FAN, {{0, -1}, {1, -1}, {1, 1}, {0, 1}}, 4, 40, 40, 10, 10},
        {"line list", PT_LINE_LIST, {{Nx(2), Ny(24)}, {Nx(62), Ny(24)}}, 2, 32, 24, 32, 10},
        {"line strip", PT_LINE_STRIP, {{Nx(4), Ny(24)}, {Nx(40), Ny(24)}, {Nx(40), Ny(4)}}, 3, 40, 12, 50, 24},
        {"point list", PT_POINT_LIST, {{Nx(20), Ny(30)}, {Nx(44), Ny(10)}}, 3, 44, 10, 32, 24},
        {"line loop", PT_LINE_LOOP, {{Nx(4), Ny(8)}, {Nx(60), Ny(8)}, {Nx(60), Ny(40)}, {Nx(4), Ny(40)}}, 4, 4, 24,
         32, 24},
        {"quad list", PT_QUAD_LIST, {{-1, 0}, {1, 0}, {1, 1}, {-1, 1}}, 2, 32, 40, 32, 10},
    };
    return shapes;
}

// Memory order red, green, blue, alpha.
std::uint32_t PackedColor(Rgb c)
{
    return std::uint32_t(c[0]) | std::uint32_t(c[1]) << 8 | std::uint32_t(c[2]) << 16 | 0xff000000u;
}

std::vector<TVertexP> ToP(const std::vector<Point>& points)
{
    std::vector<TVertexP> v;
    for (const Point& p : points)
        v.push_back({p.x, p.y, 0.0f});
    return v;
}

std::vector<TVertexPN> ToPN(const std::vector<Point>& points, float nx, float ny, float nz)
{
    std::vector<TVertexPN> v;
    for (const Point& p : points)
        v.push_back({p.x, p.y, 0.0f, nx, ny, nz});
    return v;
}

std::vector<TVertexPCT> ToPCT(const std::vector<Point>& points, std::uint32_t color,
                              const std::vector<float>& u = {})
{
    std::vector<TVertexPCT> v;
    for (std::size_t i = 0; i < points.size(); ++i)
        v.push_back({points[i].x, points[i].y, 0.0f, color, i < u.size() ? u[i] : 0.0f, 0.5f});
    return v;
}

// The indexed forms get their vertices stored backwards and indices that put
// them back in order, so a draw that ignored its indices would show.
template <typename V>
std::vector<V> Reversed(std::vector<V> v)
{
    return std::vector<V>(v.rbegin(), v.rend());
}

std::vector<std::uint16_t> ReversingIndices(std::size_t n)
{
    std::vector<std::uint16_t> indices;
    for (std::size_t i = 0; i < n; ++i)
        indices.push_back(static_cast<std::uint16_t>(n - 1 - i));
    return indices;
}

std::uint32_t Bytes(const std::vector<std::uint16_t>& indices)
{
    return static_cast<std::uint32_t>(indices.size() * 2);
}

Rgb PixelAt(int x, int y)
{
    const auto p = velk_test::ReadPixel(x, y);
    return {p[0], p[1], p[2]};
}

bool Near(Rgb a, Rgb b, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

std::string Text(Rgb c)
{
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
}


const Rgb kClear = {0, 0, 128};
const Rgb kDrawn = {51, 153, 255};
const Rgb kRed = {255, 0, 0};
const Rgb kBlue = {0, 0, 255};

class ImmediateDraw : public velk_test::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        if (HasFatalFailure())
            return;
        for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING, GL_TEXTURE_2D, GL_DITHER, GL_ALPHA_TEST})
            glDisable(cap);
        for (GLenum m : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
            glMatrixMode(m);
            glLoadIdentity();
        }
        glMatrixMode(GL_MODELVIEW);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        m_white = MakeTexture({255, 255, 255}, {255, 255, 255});
        m_redBlue = MakeTexture(kRed, kBlue);
        glBindTexture(GL_TEXTURE_2D, m_white);
        ClearWindow();
        EXPECT_NO_GL_ERROR();
    }

    void TearDown() override
    {
        glDeleteTextures(1, &m_white);
        glDeleteTextures(1, &m_redBlue);
        m_foreign.reset();  // before the plug-in goes: its destructor lives there
        RendererTest::TearDown();
    }

    // A 2x1 texture, left texel then right, sampled nearest.
    static GLuint MakeTexture(Rgb left, Rgb right)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        const std::uint8_t texels[] = {static_cast<std::uint8_t>(left[0]),  static_cast<std::uint8_t>(left[1]),
                                       static_cast<std::uint8_t>(left[2]),  255,
                                       static_cast<std::uint8_t>(right[0]), static_cast<std::uint8_t>(right[1]),
                                       static_cast<std::uint8_t>(right[2]), 255};
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return name;
    }

    static void ClearWindow()
    {
        glClearColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    static void SetCurrentColor(Rgb c) { glColor4ub(c[0], c[1], c[2], 255); }

    // What a buffered draw's SetDeclaration would do between draws.
    static void SwitchArraysOff()
    {
        for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
            glDisableClientState(array);
        glDisable(GL_TEXTURE_2D);
    }

    // A buffer object bound to both targets, as a buffered draw leaves them.
    // A buffer of junk left bound to both targets through the plug-in, as a
    // buffered draw leaves them: made (array target), set as indices
    // (element target). Returns its name.
    GLuint BindForeignBuffers()
    {
        m_foreign.reset(R().CreateVertexBuffer(1024, 4, 0));
        if (void* store = m_foreign->Lock(0, 0, LOCK_WRITE_ONLY)) {
            std::memset(store, 0x7f, 4096);
            m_foreign->Unlock();
        }
        RebindBuffers(0);
        return static_cast<GLuint>(Integer(GL_ARRAY_BUFFER_BINDING_ARB));
    }

    // Binds the junk buffer to both targets again, through the plug-in.
    void RebindBuffers(GLuint)
    {
        m_foreign->Lock(0, 0, LOCK_READ_ONLY);
        m_foreign->Unlock();
        R().SetIndexBuffer(m_foreign.get(), 2);
    }

    void DeleteBuffer(GLuint) { m_foreign.reset(); }

    std::unique_ptr<IBufferBase> m_foreign;


    static void ActiveTexture(int unit)
    {
        static auto active = velk_test::GLProc<PFNGLACTIVETEXTUREARBPROC>("glActiveTextureARB");
        active(GL_TEXTURE0_ARB + unit);
    }

    GLuint m_white = 0;
    GLuint m_redBlue = 0;
};

// --- What each draw renders ---------------------------------------------------

struct DrawVariant {
    const char* name;
    // Draws the shape; the current colour is kDrawn, unless the variant says otherwise.
    std::function<void(IRenderer&, const Shape&)> draw;
};

const std::vector<DrawVariant>& GeometryVariants()
{
    // Vertex colours are red where the draw must ignore them.
    static const std::vector<DrawVariant> variants = {
        {"DrawPositions", [](IRenderer& r, const Shape& s) { r.DrawPositions(s.type, ToP(s.points)); }},
        {"DrawIndexedPositions",
         [](IRenderer& r, const Shape& s) {
             const auto indices = ReversingIndices(s.points.size());
             r.DrawIndexedPositions(s.type, indices.data(), Bytes(indices), Reversed(ToP(s.points)));
         }},
        {"DrawPositionsNormals",
         [](IRenderer& r, const Shape& s) { r.DrawPositionsNormals(s.type, ToPN(s.points, 0, 0, 1)); }},
        {"DrawIndexedPositionsNormals",
         [](IRenderer& r, const Shape& s) {
             const auto indices = ReversingIndices(s.points.size());
             r.DrawIndexedPositionsNormals(s.type, indices.data(), Bytes(indices),
                                           Reversed(ToPN(s.points, 0, 0, 1)));
         }},
        {"DrawPositionsTexCoords",
         [](IRenderer& r, const Shape& s) { r.DrawPositionsTexCoords(s.type, ToPCT(s.points, PackedColor(kRed))); }},
        {"DrawIndexedPositionsTexCoords",
         [](IRenderer& r, const Shape& s) {
             const auto indices = ReversingIndices(s.points.size());
             r.DrawIndexedPositionsTexCoords(s.type, indices.data(), Bytes(indices),
                                             Reversed(ToPCT(s.points, PackedColor(kRed))));
         }},
        {"DrawPositionsNormalsArrays",
         [](IRenderer& r, const Shape& s) { r.DrawPositionsNormalsArrays(s.type, ToPN(s.points, 0, 0, 1)); }},
        {"DrawIndexedUserVertices",
         [](IRenderer& r, const Shape& s) {
             // The colour array, not the current colour; texturing through a white texture.
             glColor4ub(255, 0, 0, 255);
             const auto indices = ReversingIndices(s.points.size());
             const auto vertices = Reversed(ToPCT(s.points, PackedColor(kDrawn)));
             r.DrawIndexedUserVertices(s.type, indices.data(), s.userCount, vertices.data());
         }},
    };
    return variants;
}

TEST_F(ImmediateDraw, EachDrawRendersItsVertices)
{
    for (const DrawVariant& variant : GeometryVariants())
        for (const Shape& shape : Shapes()) {
            ClearWindow();
            SetCurrentColor(kDrawn);
            variant.draw(R(), shape);
            const std::string what = std::string(variant.name) + ", " + shape.name;
            EXPECT_NO_GL_ERROR() << what;
            EXPECT_EQ(PixelAt(shape.litX, shape.litY), kDrawn) << what;
            EXPECT_EQ(PixelAt(shape.clearX, shape.clearY), kClear) << what;
            SwitchArraysOff();
        }
}

// Texture coordinates reach the bound texture, per vertex: a full-window quad
// whose u runs left to right shows the left texel on the left.
TEST_F(ImmediateDraw, TexCoordsThroughABoundTexture)
{
    const std::vector<Point> quad = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const std::uint32_t white = PackedColor({255, 255, 255});
    struct Variant {
        const char* name;
        std::function<void(IRenderer&, const std::vector<TVertexPCT>&)> draw;
    } variants[] = {
        {"DrawPositionsTexCoords",
         [](IRenderer& r, const std::vector<TVertexPCT>& v) { r.DrawPositionsTexCoords(PT_QUAD_LIST, v); }},
        {"DrawIndexedPositionsTexCoords",
         [](IRenderer& r, const std::vector<TVertexPCT>& v) {
             const auto indices = ReversingIndices(v.size());
             r.DrawIndexedPositionsTexCoords(PT_QUAD_LIST, indices.data(), Bytes(indices), Reversed(v));
         }},
        {"DrawIndexedUserVertices",
         [](IRenderer& r, const std::vector<TVertexPCT>& v) {
             const auto indices = ReversingIndices(v.size());
             const auto reversed = Reversed(v);
             r.DrawIndexedUserVertices(PT_QUAD_LIST, indices.data(), 2, reversed.data());
         }},
    };
    struct Orientation {
        std::vector<float> u;
        Rgb left, right;
    } orientations[] = {
        {{0, 1, 1, 0}, kRed, kBlue},
        {{1, 0, 0, 1}, kBlue, kRed},
    };
    for (const Variant& variant : variants)
        for (const Orientation& o : orientations) {
            ClearWindow();
            glBindTexture(GL_TEXTURE_2D, m_redBlue);
            glEnable(GL_TEXTURE_2D);
            SetCurrentColor({255, 255, 255});
            variant.draw(R(), ToPCT(quad, white, o.u));
            EXPECT_NO_GL_ERROR() << variant.name;
            EXPECT_EQ(PixelAt(8, 24), o.left) << variant.name << " u starting at " << o.u[0];
            EXPECT_EQ(PixelAt(56, 24), o.right) << variant.name << " u starting at " << o.u[0];
            SwitchArraysOff();
        }
}

// Under a light from the viewer, the vertices' normals (facing it) light the
// shape brightly; the three line types get no normal and keep the current
// one, which faces away.
TEST_F(ImmediateDraw, NormalsUnderALightExceptForLines)
{
    // The default light 0 shines along -z; default material and ambient:
    // 0.2 * 0.2 ambient, plus 0.8 diffuse when the normal faces the light.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const Rgb facing = {214, 214, 214};
    const Rgb away = {10, 10, 10};

    struct Variant {
        const char* name;
        bool immediate;  // glBegin/glEnd: the current normal is the last one sent
        std::function<void(IRenderer&, const Shape&)> draw;
    } variants[] = {
        {"DrawPositionsNormals", true,
         [](IRenderer& r, const Shape& s) { r.DrawPositionsNormals(s.type, ToPN(s.points, 0, 0, 1)); }},
        {"DrawIndexedPositionsNormals", true,
         [](IRenderer& r, const Shape& s) {
             const auto indices = ReversingIndices(s.points.size());
             r.DrawIndexedPositionsNormals(s.type, indices.data(), Bytes(indices),
                                           Reversed(ToPN(s.points, 0, 0, 1)));
         }},
        {"DrawPositionsNormalsArrays", false,
         [](IRenderer& r, const Shape& s) { r.DrawPositionsNormalsArrays(s.type, ToPN(s.points, 0, 0, 1)); }},
    };
    for (const Variant& variant : variants)
        for (const Shape& shape : Shapes()) {
            const bool line =
                shape.type == PT_LINE_LIST || shape.type == PT_LINE_STRIP || shape.type == PT_LINE_LOOP;
            const std::string what = std::string(variant.name) + ", " + shape.name;
            ClearWindow();
            glNormal3f(0, 0, -1);
            variant.draw(R(), shape);
            EXPECT_NO_GL_ERROR() << what;
            const Rgb lit = PixelAt(shape.litX, shape.litY);
            EXPECT_TRUE(Near(lit, line ? away : facing, 3)) << what << ": " << Text(lit);
            if (variant.immediate) {
                const std::array<float, 4> normal = Floats(GL_CURRENT_NORMAL);
                EXPECT_EQ(normal[2], line ? -1.0f : 1.0f) << what;
            } else {
                EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY)) << what;
                EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY)) << what;
            }
        }
}

// --- The state the client-array draws leave ------------------------------------

TEST_F(ImmediateDraw, UserVerticesLeaveTheirArraysPointingAtHostMemory)
{
    const GLuint foreign = BindForeignBuffers();
    ActiveTexture(2);  // texturing goes on the unit that is active
    const std::vector<Point> quad = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const auto vertices = ToPCT(quad, PackedColor(kDrawn));
    const std::uint16_t indices[] = {0, 1, 2, 3};

    R().DrawIndexedUserVertices(PT_QUAD_LIST, indices, 2, vertices.data());
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(PixelAt(32, 24), kDrawn) << "read from host memory, not from the bound buffer";

    // The buffers bound before are bound again (the pointers keep meaning host memory).
    EXPECT_EQ(Integer(GL_ARRAY_BUFFER_BINDING_ARB), static_cast<GLint>(foreign));
    EXPECT_EQ(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB), static_cast<GLint>(foreign));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_EQ(Pointer(GL_VERTEX_ARRAY_POINTER), &vertices[0].x);
    EXPECT_EQ(Pointer(GL_COLOR_ARRAY_POINTER), &vertices[0].color);
    EXPECT_EQ(Pointer(GL_TEXTURE_COORD_ARRAY_POINTER), &vertices[0].u);
    for (GLenum stride : {GL_VERTEX_ARRAY_STRIDE, GL_COLOR_ARRAY_STRIDE, GL_TEXTURE_COORD_ARRAY_STRIDE})
        EXPECT_EQ(Integer(stride), 24);
    EXPECT_EQ(Integer(GL_VERTEX_ARRAY_SIZE), 3);
    EXPECT_EQ(Integer(GL_COLOR_ARRAY_SIZE), 4);
    EXPECT_EQ(Integer(GL_TEXTURE_COORD_ARRAY_SIZE), 2);
    EXPECT_EQ(Integer(GL_VERTEX_ARRAY_TYPE), GL_FLOAT);
    EXPECT_EQ(Integer(GL_COLOR_ARRAY_TYPE), GL_UNSIGNED_BYTE);
    EXPECT_EQ(Integer(GL_TEXTURE_COORD_ARRAY_TYPE), GL_FLOAT);
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE2_ARB);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    ActiveTexture(0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_NO_GL_ERROR();
    SwitchArraysOff();
    DeleteBuffer(foreign);
}

// Which client units have their texture-coordinate array switched on (bit n:
// unit n, of 0 to 3), asked without changing the client unit the host left.
unsigned TexCoordArraysOn()
{
    static auto clientActive = velk_test::GLProc<PFNGLCLIENTACTIVETEXTUREARBPROC>("glClientActiveTextureARB");
    const GLint found = Integer(GL_CLIENT_ACTIVE_TEXTURE_ARB);
    unsigned on = 0;
    for (unsigned unit = 0; unit < 4; ++unit) {
        clientActive(GL_TEXTURE0_ARB + unit);
        if (glIsEnabled(GL_TEXTURE_COORD_ARRAY))
            on |= 1u << unit;
    }
    clientActive(static_cast<GLenum>(found));
    return on;
}

// The plug-in feeds texture coordinates to client unit 0 only, and switches
// unit 0's array whatever client unit the host left active: a host that left
// unit 1 client-active gets the state a tidy host gets, its user-vertex
// coordinates on unit 0 and SetDeclaration(nullptr) letting go of them.
TEST_F(ImmediateDraw, TexCoordArraysAreUnitZerosWhateverClientUnitTheHostLeftActive)
{
    static auto clientActive = velk_test::GLProc<PFNGLCLIENTACTIVETEXTUREARBPROC>("glClientActiveTextureARB");
    const std::vector<Point> quad = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const auto vertices = ToPCT(quad, PackedColor(kDrawn));
    const std::uint16_t indices[] = {0, 1, 2, 3};
    const auto userDraw = [&](IRenderer& r) { r.DrawIndexedUserVertices(PT_QUAD_LIST, indices, 2, vertices.data()); };
    struct Case {
        const char* what;
        std::function<void(IRenderer&)> call;
        unsigned arraysOn;  // texture-coordinate arrays on afterwards, by unit
    };
    const Case cases[] = {
        {"DrawIndexedUserVertices", userDraw, 1u},
        {"SetDeclaration(nullptr)", [](IRenderer& r) { r.SetDeclaration(nullptr); }, 0u},
        {"DrawPositionsNormalsArrays",
         [](IRenderer& r) { r.DrawPositionsNormalsArrays(PT_TRIANGLE_LIST, ToPN(Shapes()[0].points, 0, 0, 1)); }, 0u},
    };
    for (const GLenum hostUnit : {GLenum(GL_TEXTURE0_ARB), GLenum(GL_TEXTURE1_ARB)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", client unit " << (hostUnit - GL_TEXTURE0_ARB)
                                            << " left active by the host");
            // The user-vertex draw's arrays, switched on by a tidy host first.
            userDraw(R());
            clientActive(hostUnit);
            c.call(R());
            EXPECT_NO_GL_ERROR();
            EXPECT_EQ(TexCoordArraysOn(), c.arraysOn);
            if (c.arraysOn != 0) {
                clientActive(GL_TEXTURE0_ARB);
                EXPECT_EQ(Pointer(GL_TEXTURE_COORD_ARRAY_POINTER), &vertices[0].u);
                EXPECT_EQ(PixelAt(32, 24), kDrawn);
            }
            R().SetDeclaration(nullptr);
            clientActive(GL_TEXTURE0_ARB);
            SwitchArraysOff();
        }
    }
}

// A type above 7 sets the arrays up and draws nothing; a count of 0 does
// nothing at all. (Its primitive count would wrap to 0xFFFFFFFF, which the
// count rules turn into a vertex count of zero or below zero, an OpenGL error
// that reads nothing, except for the strip, whose c + 2 reads one index:
// the strip case has no arrays to read.)
TEST_F(ImmediateDraw, UserVerticesThatDrawNothing)
{
    const std::vector<Point> quad = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const auto vertices = ToPCT(quad, PackedColor(kDrawn));
    const std::uint16_t indices[] = {0, 1, 2, 3};
    struct Case {
        const char* name;
        TPrimitiveType type;
        std::uint32_t count;
        const std::uint16_t* indices;
        const TVertexPCT* vertices;
        bool arraysEnabled;
    } cases[] = {
        {"type 8", static_cast<TPrimitiveType>(8), 2, indices, vertices.data(), true},
        {"type 0xffffffff", static_cast<TPrimitiveType>(0xffffffffu), 2, indices, vertices.data(), true},
        {"count 0", PT_QUAD_LIST, 0, indices, vertices.data(), false},
        {"count 0, no arrays", PT_TRIANGLE_LIST, 0, nullptr, nullptr, false},
        {"count 0, a strip, no arrays", PT_TRIANGLE_STRIP, 0, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        ClearWindow();
        R().DrawIndexedUserVertices(c.type, c.indices, c.count, c.vertices);
        EXPECT_NO_GL_ERROR() << c.name;
        EXPECT_EQ(PixelAt(32, 24), kClear) << c.name;
        EXPECT_EQ(bool(glIsEnabled(GL_VERTEX_ARRAY)), c.arraysEnabled) << c.name;
        EXPECT_EQ(bool(glIsEnabled(GL_COLOR_ARRAY)), c.arraysEnabled) << c.name;
        EXPECT_EQ(bool(glIsEnabled(GL_TEXTURE_COORD_ARRAY)), c.arraysEnabled) << c.name;
        EXPECT_EQ(bool(glIsEnabled(GL_TEXTURE_2D)), c.arraysEnabled) << c.name;
        SwitchArraysOff();
    }
}

TEST_F(ImmediateDraw, PositionsNormalsArraysSwitchTheirArraysOffAndReadHostMemory)
{
    const GLuint foreign = BindForeignBuffers();
    for (const Shape& shape : Shapes()) {
        if (shape.type != PT_QUAD_LIST && shape.type != PT_LINE_LOOP)
            continue;
        RebindBuffers(foreign);
        ClearWindow();
        SetCurrentColor(kDrawn);
        R().DrawPositionsNormalsArrays(shape.type, ToPN(shape.points, 0, 0, 1));
        EXPECT_NO_GL_ERROR() << shape.name;
        EXPECT_EQ(PixelAt(shape.litX, shape.litY), kDrawn) << shape.name << ": read from host memory";
        EXPECT_EQ(Integer(GL_ARRAY_BUFFER_BINDING_ARB), static_cast<GLint>(foreign));
        EXPECT_EQ(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB), static_cast<GLint>(foreign));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY)) << shape.name;
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY)) << shape.name;
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY)) << shape.name;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << shape.name;
    }
    DeleteBuffer(foreign);
}

// --- Bad input ------------------------------------------------------------------

// The index array's size is in bytes; an odd last byte is no index.
TEST_F(ImmediateDraw, IndexByteSizes)
{
    const std::vector<Point> big = {{-1, -1}, {3, -1}, {-1, 3}};
    const std::uint16_t indices[] = {0, 1, 2, 99};
    struct Case {
        std::uint32_t bytes;
        bool drawn;
        bool throws;  // the fourth index, 99, is read
    } cases[] = {{0, false, false}, {1, false, false}, {5, false, false}, {6, true, false},
                 {7, true, false},  {8, true, true}};
    for (const Case& c : cases) {
        ClearWindow();
        SetCurrentColor(kDrawn);
        bool threw = false;
        try {
            R().DrawIndexedPositions(PT_TRIANGLE_LIST, indices, c.bytes, ToP(big));
        } catch (const std::out_of_range&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws) << c.bytes << " bytes";
        EXPECT_NO_GL_ERROR() << c.bytes << " bytes";
        EXPECT_EQ(PixelAt(32, 24), c.drawn ? kDrawn : kClear) << c.bytes << " bytes";
    }
}

// A type outside the enumeration opens no primitive and sends no vertex: no
// error, nothing drawn, the current normal and texture coordinates untouched.
TEST_F(ImmediateDraw, TypeAbove7DrawsNothing)
{
    const std::vector<Point> big = {{-1, -1}, {3, -1}, {-1, 3}};
    const std::uint16_t indices[] = {0, 1, 2};
    const auto p = ToP(big);
    const auto pn = ToPN(big, 1, 0, 0);
    const auto pct = ToPCT(big, 0, {0.75f, 0.75f, 0.75f});
    struct Variant {
        const char* name;
        std::function<void(IRenderer&, TPrimitiveType)> draw;
    } variants[] = {
        {"DrawPositions", [&](IRenderer& r, TPrimitiveType t) { r.DrawPositions(t, p); }},
        {"DrawPositionsNormals", [&](IRenderer& r, TPrimitiveType t) { r.DrawPositionsNormals(t, pn); }},
        {"DrawPositionsTexCoords", [&](IRenderer& r, TPrimitiveType t) { r.DrawPositionsTexCoords(t, pct); }},
        {"DrawIndexedPositions", [&](IRenderer& r, TPrimitiveType t) { r.DrawIndexedPositions(t, indices, 6, p); }},
        {"DrawIndexedPositionsNormals",
         [&](IRenderer& r, TPrimitiveType t) { r.DrawIndexedPositionsNormals(t, indices, 6, pn); }},
        {"DrawIndexedPositionsTexCoords",
         [&](IRenderer& r, TPrimitiveType t) { r.DrawIndexedPositionsTexCoords(t, indices, 6, pct); }},
    };
    for (const Variant& variant : variants)
        for (std::uint32_t type : {8u, 9u, 0x80000000u, 0xffffffffu}) {
            ClearWindow();
            SetCurrentColor(kDrawn);
            glNormal3f(0, 0, 1);
            glTexCoord2f(0.25f, 0.5f);
            variant.draw(R(), static_cast<TPrimitiveType>(type));
            EXPECT_NO_GL_ERROR() << variant.name << " type " << type;
            EXPECT_EQ(PixelAt(32, 24), kClear) << variant.name << " type " << type;
            EXPECT_EQ(Floats(GL_CURRENT_NORMAL), (std::array<float, 4>{0, 0, 1, -1})) << variant.name << " (a normal has three components)";
            EXPECT_EQ(Floats(GL_CURRENT_TEXTURE_COORDS), (std::array<float, 4>{0.25f, 0.5f, 0, 1})) << variant.name;
        }
}

} // namespace

// Each client-array draw switches off the arrays it does not feed, so that
// none reads pointers left by another draw (DrawIndexedUserVertices' point
// into host memory that may be gone by then).
TEST_F(ImmediateDraw, ClientArrayDrawsSwitchOffTheArraysTheyDoNotFeed)
{
    const std::vector<Point> quad = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const std::uint16_t indices[] = {0, 1, 2, 3};
    {
        const auto vertices = ToPCT(quad, PackedColor(kDrawn));
        glEnableClientState(GL_NORMAL_ARRAY);  // as a declaration may have left it
        R().DrawIndexedUserVertices(PT_QUAD_LIST, indices, 2, vertices.data());
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
        EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    }  // the host's vertices are gone
    for (TPrimitiveType type : {PT_LINE_LOOP, PT_QUAD_LIST}) {
        glEnableClientState(GL_NORMAL_ARRAY);
        R().DrawPositionsNormalsArrays(type, ToPN(quad, 0, 0, 1));
        EXPECT_NO_GL_ERROR();
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY)) << type;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << type;
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY)) << type;
    }
}
