// Operations as a host strings them together, where a fault shows only across
// calls: the colour cache against a new context or a draw with colours, a
// lock against the index binding, a resource deleted while the renderer holds
// it as current, a resource that outlives the context it was made in.
#include "resources/OGLBuffer.h"
#include "resources/OGLTexture.h"
#include "support/GLProcs.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace CorvaleNS;

namespace {

using Rgb = std::array<int, 3>;

const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const Rgb kGrey = {128, 128, 128};
const Rgb kRed = {255, 0, 0};

struct Position {
    float x, y, z;
};

// Two triangles, one in each half of the window: the left one drawn by
// indices 0..2, the right one by 3..5.
const std::vector<Position> kTwoTriangles = {{-1, -1, 0}, {-0.1f, -1, 0}, {-1, 1, 0},
                                             {0.1f, -1, 0},  {1, -1, 0},    {1, 1, 0}};
const std::vector<std::uint16_t> kLeftIndices = {0, 1, 2};
const std::vector<std::uint16_t> kRightIndices = {3, 4, 5};

class HostSequence : public velk_test::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        if (HasFatalFailure())
            return;
        Prepare();
    }

    void TearDown() override
    {
        // Resources go before the plug-in: their destructors live in it.
        m_buffers.clear();
        m_declarations.clear();
        RendererTest::TearDown();
    }

    // What every frame of these tests starts from: identity matrices, grey
    // clear colour, no lighting, no texture.
    void Prepare()
    {
        R().SetViewport(m_width, m_height);
        R().LoadMatrix(MATRIX_MODELVIEW, kIdentity);
        R().LoadMatrix(MATRIX_PROJECTION, kIdentity);
        R().SetClearColor(kGrey[0], kGrey[1], kGrey[2], 255);
        R().EnableDepthTest(false);
        R().EnableCulling(false);
    }

    // A second CreateContext on the same device context.
    void RecreateContext()
    {
        ASSERT_TRUE(CreateContext(1));
        Prepare();
    }

    // Shutdown gives the device context back; the host asks for a new one.
    void ShutdownAndCreateContext()
    {
        R().Shutdown();
        m_dc = GetDC(m_window);
        ASSERT_NE(m_dc, nullptr);
        ASSERT_TRUE(CreateContext(1));
        Prepare();
    }

    static Rgb PixelAt(int x, int y)
    {
        const auto p = velk_test::ReadPixel(x, y);
        return {p[0], p[1], p[2]};
    }
    Rgb Left() const { return PixelAt(8, 8); }
    Rgb Right() const { return PixelAt(m_width - 8, 8); }

    // Clears and draws a quad over the whole window with glBegin/glEnd,
    // which takes OpenGL's current colour.
    Rgb FlatQuad()
    {
        R().Clear();
        R().DrawPositions(PT_QUAD_LIST, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
        return PixelAt(m_width / 2, m_height / 2);
    }

    IBufferBase* Buffer(IBufferBase* buffer, const void* data, std::size_t bytes)
    {
        m_buffers.emplace_back(buffer);
        if (void* store = buffer->Lock(0, static_cast<std::uint32_t>(bytes), LOCK_WRITE_ONLY)) {
            std::memcpy(store, data, bytes);
            buffer->Unlock();
        }
        return buffer;
    }
    IBufferBase* Vertices(const std::vector<Position>& vertices)
    {
        const auto count = static_cast<std::uint32_t>(vertices.size());
        return Buffer(R().CreateVertexBuffer(count, sizeof(Position), 0), vertices.data(),
                      vertices.size() * sizeof(Position));
    }
    IBufferBase* Indices(const std::vector<std::uint16_t>& indices)
    {
        const auto count = static_cast<std::uint32_t>(indices.size());
        return Buffer(R().CreateIndexBuffer(count, 2, 0), indices.data(), indices.size() * 2);
    }
    // Deletes a buffer made by Buffer, as the host deletes it.
    void Delete(IBufferBase* buffer)
    {
        for (auto& owned : m_buffers) {
            if (owned.get() == buffer)
                owned.reset();
        }
    }

    IDeclaration* Declaration(std::vector<TDeclarationElement> elements)
    {
        m_declarations.emplace_back(
            R().CreateDeclaration(elements.data(), static_cast<std::uint32_t>(elements.size())));
        return m_declarations.back().get();
    }
    IDeclaration* PositionDeclaration() { return Declaration({{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3}}); }

    // The two triangles' buffers made current through a position declaration.
    void SetTwoTriangles()
    {
        R().SetDeclaration(PositionDeclaration());
        R().SetVertexBuffer(0, Vertices(kTwoTriangles), sizeof(Position), 0, 0);
        R().SetColor(CColor(255, 0, 0));
    }

    std::vector<std::unique_ptr<IBufferBase>> m_buffers;
    std::vector<std::unique_ptr<IDeclaration>> m_declarations;
};

// --- The colour cache ------------------------------------------------------------

// SetColor(c), then a flat draw with lighting off and no colour array, draws
// c, whatever came before. Black is the colour a stale cache would claim.
TEST_F(HostSequence, SetColorThenAFlatDrawDrawsThatColourWhateverCameBefore)
{
    const CColor black = CColor::Black;
    const std::vector<TVertexPCT> blueVertices(3, TVertexPCT{0, 0, 0, 0xffff0000u, 0, 0});
    const std::uint16_t userIndices[] = {0, 1, 2};
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"a new context", [] {}},
        {"the colour, then a second CreateContext",
         [&] {
             R().SetColor(black);
             RecreateContext();
         }},
        {"the colour, then Shutdown and a new context",
         [&] {
             R().SetColor(black);
             ShutdownAndCreateContext();
         }},
        {"the colour, then SetDeclaration",
         [&] {
             R().SetColor(black);
             R().SetDeclaration(nullptr);
         }},
        {"the colour, lighting on with it as material, lighting off",
         [&] {
             R().SetColor(black);
             R().EnableLighting(true);
             R().SetColor(black);
             R().EnableLighting(false);
             R().EnableDepthTest(false);
         }},
        {"the colour, then a user-vertex draw with its own colours",
         [&] {
             R().SetColor(black);
             R().SetTexture(0, nullptr);
             R().DrawIndexedUserVertices(PT_TRIANGLE_LIST, userIndices, 2, blueVertices.data());
             R().SetTexture(0, nullptr);
         }},
        {"the colour, then a buffered draw with a colour array",
         [&] {
             struct Coloured {
                 float x, y, z;
                 std::uint32_t abgr;
             };
             const Coloured triangle[] = {{-1, -1, 0, 0xffff0000u}, {1, -1, 0, 0xffff0000u}, {0, 1, 0, 0xffff0000u}};
             IBufferBase* vb = Buffer(R().CreateVertexBuffer(3, sizeof(Coloured), 0), triangle, sizeof triangle);
             R().SetDeclaration(Declaration(
                 {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3}, {0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4}}));
             R().SetVertexBuffer(0, vb, sizeof(Coloured), 0, 0);
             R().SetColor(black);
             R().DrawPrimitives(PT_TRIANGLE_LIST, 0, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        if (HasFatalFailure())
            return;
        R().SetColor(black);
        EXPECT_EQ(FlatQuad(), (Rgb{0, 0, 0}));
        EXPECT_NO_GL_ERROR();
        R().SetDeclaration(nullptr);
        R().SetColor(CColor(0, 255, 0));  // leave something else behind for the next case
    }
}

// --- The index buffer against Lock and Unlock --------------------------------------

TEST_F(HostSequence, UnlockOfAnotherIndexBufferLeavesTheHostsIndexBuffer)
{
    SetTwoTriangles();
    IBufferBase* a = Indices(kLeftIndices);
    IBufferBase* b = Indices(kRightIndices);

    auto* store = static_cast<std::uint16_t*>(a->Lock(0, 6, LOCK_WRITE_ONLY));
    ASSERT_NE(store, nullptr);
    std::memcpy(store, kLeftIndices.data(), 6);
    R().SetIndexBuffer(b, 2);
    a->Unlock();

    R().Clear();
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 1);
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(Right(), kRed) << "B's triangle";
    EXPECT_EQ(Left(), kGrey) << "not A's";
}

// A draw while another index buffer is locked still reads the one the host set.
TEST_F(HostSequence, IndexedDrawWhileAnotherIndexBufferIsLockedReadsTheHostsIndexBuffer)
{
    SetTwoTriangles();
    IBufferBase* a = Indices(kLeftIndices);
    IBufferBase* b = Indices(kRightIndices);
    R().SetIndexBuffer(b, 2);
    ASSERT_NE(a->Lock(0, 6, LOCK_WRITE_ONLY), nullptr);

    R().Clear();
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 1);
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(Right(), kRed);
    EXPECT_EQ(Left(), kGrey);

    a->Unlock();
    R().Clear();
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 1);
    EXPECT_EQ(Right(), kRed);
    EXPECT_EQ(Left(), kGrey);
}

// --- Resources deleted while current --------------------------------------------------

TEST_F(HostSequence, DeclarationDeletedWhileCurrentMakesSetVertexBufferDoNothing)
{
    IBufferBase* vb = Vertices(kTwoTriangles);
    IBufferBase* other = Vertices(kTwoTriangles);  // now bound to the array target
    IDeclaration* declaration = PositionDeclaration();
    R().SetDeclaration(declaration);
    m_declarations.clear();

    GLint before = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &before);
    R().SetVertexBuffer(0, vb, sizeof(Position), 0, 0);
    GLint after = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &after);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_EQ(after, before);
    EXPECT_EQ(after, static_cast<GLint>(static_cast<COGLVertexBuffer*>(other)->GetGLName()));
    EXPECT_NO_GL_ERROR();

    // A new declaration works as before.
    R().SetDeclaration(PositionDeclaration());
    R().SetVertexBuffer(0, vb, sizeof(Position), 0, 0);
    R().SetColor(CColor(255, 0, 0));
    R().Clear();
    R().DrawPrimitives(PT_TRIANGLE_LIST, 0, 2);
    EXPECT_EQ(Left(), kRed);
}

// OpenGL unbinds a deleted buffer, and an array that read from it would read
// its offset (here 16 x 1000) as an address.
TEST_F(HostSequence, VertexBufferDeletedWhileCurrentDrawsNothingUntilAnotherIsSet)
{
    std::vector<Position> many(2000, Position{0, 0, 0});
    R().SetDeclaration(PositionDeclaration());
    IBufferBase* doomed = Vertices(many);
    R().SetVertexBuffer(0, doomed, 16, 1000, 0);
    R().SetIndexBuffer(Indices(kRightIndices), 2);
    R().SetColor(CColor(255, 0, 0));
    Delete(doomed);

    R().Clear();
    R().DrawPrimitives(PT_TRIANGLE_LIST, 0, 1);
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 1);
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(Left(), kGrey);
    EXPECT_EQ(Right(), kGrey);

    R().SetVertexBuffer(0, Vertices(kTwoTriangles), sizeof(Position), 0, 0);
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 1);
    EXPECT_EQ(Right(), kRed);
    R().DrawPrimitives(PT_TRIANGLE_LIST, 0, 1);
    EXPECT_EQ(Left(), kRed);
    EXPECT_NO_GL_ERROR();
}

TEST_F(HostSequence, IndexBufferDeletedWhileCurrentDrawsNothing)
{
    SetTwoTriangles();
    IBufferBase* doomed = Indices(kRightIndices);
    const GLuint doomedName = static_cast<COGLIndexBuffer*>(doomed)->GetGLName();
    R().SetIndexBuffer(doomed, 2);
    Delete(doomed);

    R().Clear();
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 1);
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(Right(), kGrey);
    // Binding the deleted number again would have made a new, empty buffer of it.
    static auto isBuffer = velk_test::GLProc<PFNGLISBUFFERARBPROC>("glIsBufferARB");
    EXPECT_FALSE(isBuffer(doomedName));

    // A new buffer takes the deleted one's number; it holds indices, but the
    // host never set it as its index buffer.
    const std::vector<std::uint16_t> left = kLeftIndices;
    Buffer(R().CreateVertexBuffer(3, 2, 0), left.data(), 6);
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 1);
    EXPECT_EQ(Left(), kGrey);
    EXPECT_EQ(Right(), kGrey);

    R().SetIndexBuffer(Indices(kRightIndices), 2);
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 1);
    EXPECT_EQ(Right(), kRed);
}

// Everything the renderer holds as current, deleted before the plug-in is
// unloaded: the names are gone, and the unload that follows is clean.
TEST_F(HostSequence, ResourcesDeletedBeforeUnloadLeaveNothingBehind)
{
    SetTwoTriangles();
    IBufferBase* indices = Indices(kLeftIndices);
    R().SetIndexBuffer(indices, 2);
    std::unique_ptr<ITextureBase> texture(R().CreateTexture({4, 4}, PXF_A8R8G8B8, 0));
    ASSERT_NE(texture, nullptr);
    R().SetTexture(0, texture.get());
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 1);
    const GLuint textureName = static_cast<COGLTexture*>(texture.get())->GetGLName();
    const GLuint indexName = static_cast<COGLIndexBuffer*>(indices)->GetGLName();

    texture.reset();
    m_buffers.clear();
    m_declarations.clear();
    static auto isBuffer = velk_test::GLProc<PFNGLISBUFFERARBPROC>("glIsBufferARB");
    EXPECT_FALSE(glIsTexture(textureName));
    EXPECT_FALSE(isBuffer(indexName));
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 1);
    R().SetVertexBuffer(0, nullptr, 12, 0, 0);
    EXPECT_NO_GL_ERROR();
    m_plugin.reset();
    m_renderer = nullptr;
}

// --- Resources that outlive their context ------------------------------------------

// A resource made in one context and deleted after that context is gone must
// not delete the object a later context gave the same number.
TEST_F(HostSequence, ResourcesOutlivingTheirContextDeleteNothingOfTheNextOne)
{
    struct Case {
        const char* name;
        std::function<void()> renew;
    };
    static auto isBuffer = velk_test::GLProc<PFNGLISBUFFERARBPROC>("glIsBufferARB");
    const Case cases[] = {{"a second CreateContext", [this] { RecreateContext(); }},
                          {"Shutdown, then CreateContext", [this] { ShutdownAndCreateContext(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecreateContext();  // names start from 1 again
        std::unique_ptr<ITextureBase> oldTexture(R().CreateTexture({4, 4}, PXF_A8R8G8B8, 0));
        std::unique_ptr<IBufferBase> oldBuffer(R().CreateVertexBuffer(4, 4, 0));
        std::unique_ptr<IBufferBase> oldIndices(R().CreateIndexBuffer(4, 2, 0));
        ASSERT_NE(oldTexture, nullptr);
        c.renew();
        if (HasFatalFailure())
            return;

        std::unique_ptr<ITextureBase> newTexture(R().CreateTexture({4, 4}, PXF_A8R8G8B8, 0));
        std::unique_ptr<IBufferBase> newBuffer(R().CreateVertexBuffer(4, 4, 0));
        std::unique_ptr<IBufferBase> newIndices(R().CreateIndexBuffer(4, 2, 0));
        const GLuint textureName = static_cast<COGLTexture*>(newTexture.get())->GetGLName();
        const GLuint bufferName = static_cast<COGLVertexBuffer*>(newBuffer.get())->GetGLName();
        const GLuint indexName = static_cast<COGLIndexBuffer*>(newIndices.get())->GetGLName();
        // The new context hands out the same numbers: the case the rule is for.
        EXPECT_EQ(textureName, static_cast<COGLTexture*>(oldTexture.get())->GetGLName());
        EXPECT_EQ(bufferName, static_cast<COGLVertexBuffer*>(oldBuffer.get())->GetGLName());

        oldTexture.reset();
        oldBuffer.reset();
        oldIndices.reset();
        EXPECT_TRUE(glIsTexture(textureName));
        EXPECT_TRUE(isBuffer(bufferName));
        EXPECT_TRUE(isBuffer(indexName));
        EXPECT_NO_GL_ERROR();

        // The new context's own resources are deleted as usual, the index
        // buffer also while the renderer holds it as current.
        R().SetIndexBuffer(newIndices.get(), 2);
        newTexture.reset();
        newBuffer.reset();
        newIndices.reset();
        EXPECT_FALSE(glIsTexture(textureName));
        EXPECT_FALSE(isBuffer(bufferName));
        EXPECT_FALSE(isBuffer(indexName));
    }
}

} // namespace

// --- A client unit the host leaves active ------------------------------------------

namespace {

// A texture of two texels, left and right, as BGRA bytes.
std::unique_ptr<ITextureBase> TwoTexels(IRenderer& r, std::array<std::uint8_t, 8> bgra)
{
    std::unique_ptr<ITextureBase> texture(r.CreateTexture({2, 1}, PXF_A8R8G8B8, 0));
    if (texture != nullptr) {
        std::memcpy(texture->GetData().GetData(), bgra.data(), bgra.size());
        texture->Update(CRectangle(0, 0, 2, 1));
    }
    return texture;
}

} // namespace

// A host whose own multitexture code leaves client unit 1 active gets the
// pictures a tidy host gets: the user-vertex coordinates reach unit 0,
// SetDeclaration(nullptr) lets go of the host's memory, and a later buffered
// draw with a light map on unit 1 reads none of that memory once freed (the
// valgrind step reads it as an invalid read otherwise).
TEST_F(HostSequence, AClientUnitTheHostLeftActiveChangesNoPicture)
{
    static auto clientActive = velk_test::GLProc<PFNGLCLIENTACTIVETEXTUREARBPROC>("glClientActiveTextureARB");
    enum : unsigned { BEFORE_USER_DRAW = 1, BEFORE_RELEASE = 2, BEFORE_BUFFERED_DRAW = 4 };
    struct Case {
        const char* what;
        unsigned unitOneBefore;  // the points at which the host selects client unit 1
    };
    const Case cases[] = {
        {"a tidy host", 0},
        {"unit 1 before the user-vertex draw", BEFORE_USER_DRAW},
        {"unit 1 before SetDeclaration(nullptr)", BEFORE_RELEASE},
        {"unit 1 before the buffered draw", BEFORE_BUFFERED_DRAW},
        {"unit 1 throughout", BEFORE_USER_DRAW | BEFORE_RELEASE | BEFORE_BUFFERED_DRAW},
    };
    const auto base = TwoTexels(R(), {0, 0, 255, 255, 255, 0, 0, 255});        // red | blue
    const auto lightMap = TwoTexels(R(), {255, 255, 255, 255, 64, 64, 64, 255});  // white | dark
    ASSERT_NE(base, nullptr);
    ASSERT_NE(lightMap, nullptr);
    const std::vector<Position> quad = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    IBufferBase* quadBuffer = Vertices(quad);
    IDeclaration* positions = PositionDeclaration();

    std::vector<std::uint8_t> tidyUser;
    std::vector<std::uint8_t> tidyBuffered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto hostSelectsUnitOne = [&](unsigned point) {
            if (c.unitOneBefore & point)
                clientActive(GL_TEXTURE1_ARB);
        };
        // The user-vertex draw, from memory the host frees afterwards.
        R().Clear();
        R().SetTexture(1, nullptr);
        R().SetTexture(0, base.get());
        auto vertices = std::make_unique<std::vector<TVertexPCT>>();
        const float u[4] = {0, 1, 1, 0};
        for (std::size_t i = 0; i < quad.size(); ++i)
            vertices->push_back({quad[i].x, quad[i].y, 0, 0xffffffffu, u[i], 0});
        const std::uint16_t indices[] = {0, 1, 2, 3};
        hostSelectsUnitOne(BEFORE_USER_DRAW);
        R().DrawIndexedUserVertices(PT_QUAD_LIST, indices, 2, vertices->data());
        const std::vector<std::uint8_t> user = velk_test::ReadPixels(m_width, m_height);
        hostSelectsUnitOne(BEFORE_RELEASE);
        R().SetDeclaration(nullptr);
        vertices.reset();
        for (GLenum unit = 0; unit < 4; ++unit) {
            clientActive(GL_TEXTURE0_ARB + unit);
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << "unit " << unit << " still reads the host's memory";
        }

        // A buffered draw of positions only, base texture and light map.
        R().Clear();
        R().SetDeclaration(positions);
        R().SetVertexBuffer(0, quadBuffer, sizeof(Position), 0, 0);
        R().SetTexture(0, base.get());
        R().SetTexture(1, lightMap.get());
        hostSelectsUnitOne(BEFORE_BUFFERED_DRAW);
        R().DrawPrimitives(PT_QUAD_LIST, 0, 1);
        const std::vector<std::uint8_t> buffered = velk_test::ReadPixels(m_width, m_height);
        EXPECT_NO_GL_ERROR();
        R().SetTexture(1, nullptr);
        R().SetDeclaration(nullptr);
        clientActive(GL_TEXTURE0_ARB);

        if (c.unitOneBefore == 0) {
            // The tidy host's pictures: the base texture across the quad.
            tidyUser = user;
            tidyBuffered = buffered;
            const auto at = [&](int x) { return Rgb{user[4 * (24 * m_width + x)], user[4 * (24 * m_width + x) + 1],
                                                    user[4 * (24 * m_width + x) + 2]}; };
            EXPECT_EQ(at(1), (Rgb{255, 0, 0})) << "red on the left";
            EXPECT_EQ(at(m_width - 2), (Rgb{0, 0, 255})) << "blue on the right";
        } else {
            EXPECT_TRUE(user == tidyUser) << "the user-vertex picture differs from the tidy host's";
            EXPECT_TRUE(buffered == tidyBuffered) << "the buffered picture differs from the tidy host's";
        }
    }
}
