// Edges of the contract that no single-operation test reaches: the host's
// locale and windows across contexts, what Shutdown leaves current, a failed
// context deletion, captures larger than one write, a compressed texture fed
// plain pixels, and what the renderer must forget or record about arrays and
// buffers across a sequence.
#include "resources/OGLTexture.h"
#include "support/RendererProbe.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace CorvaleNS;

namespace {

using velk_test::MessageBoxes;

// A host locale that reads "4.5" as a badly grouped number: the decimal
// point is a comma and the dot groups thousands.
struct DottedThousands : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class LifecycleEdges : public velk_test::RendererTest {};

TEST_F(LifecycleEdges, VersionTestReadsTheDriversTextInTheClassicLocale)
{
    std::istringstream text(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    text.imbue(std::locale::classic());
    float version = 0.0f;
    text >> version;
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new DottedThousands));
    const bool result = R().CreateContext(m_dc, 1);
    std::locale::global(previous);
    EXPECT_EQ(result, version >= 1.5f) << "version " << version;
}

// A second context on another window's device context: Shutdown gives that
// device context back to its own window.
TEST_F(LifecycleEdges, ShutdownGivesTheLastDeviceContextBackToItsWindow)
{
    HWND other = CreateOffscreenWindow(32, 32);
    ASSERT_NE(other, nullptr);
    HDC otherDc = GetDC(other);
    ASSERT_NE(otherDc, nullptr);
    ASSERT_TRUE(R().CreateContext(otherDc, 0));
    // The window the device context is given back to: ReleaseDC on Windows
    // refuses another window's device context (Wine and the Linux layer do
    // not look at the window, so the boxes below cannot tell).
    EXPECT_EQ(COGLRendererProbe::Window(COGLRendererProbe::Of(R())), other);
    velk_test::ClearMessageBoxes();
    R().Shutdown();
    ASSERT_FALSE(MessageBoxes().empty());
    for (const auto& box : MessageBoxes())
        EXPECT_NE(box.caption, "SHUTDOWN ERROR") << box.text;
    EXPECT_EQ(MessageBoxes().back().text, "Lib\xE9ration du contexte de fen\xEAtre reussie.");
    EXPECT_EQ(MessageBoxes().back().caption, "3D");
    DestroyWindow(other);
}

// Shutdown leaves the thread with no context current, whichever one was:
// here the host made a context of its own current after CreateContext, and
// deleting the renderer's context alone would leave the host's current.
TEST_F(LifecycleEdges, ShutdownLeavesNoContextCurrentWhicheverWasCurrent)
{
    HGLRC own = wglCreateContext(m_dc);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(wglMakeCurrent(m_dc, own));
    ASSERT_EQ(wglGetCurrentContext(), own);
    R().Shutdown();
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(own);
}

// The context's box is shown whatever the deletion answered: here the
// context is current on another thread, which no deletion may take away.
TEST_F(LifecycleEdges, ShutdownShowsTheContextBoxWhenTheDeletionFails)
{
    HGLRC context = wglGetCurrentContext();
    ASSERT_NE(context, nullptr);
    wglMakeCurrent(nullptr, nullptr);
    HDC dc = m_dc;
    std::thread([dc, context] { wglMakeCurrent(dc, context); }).join();
    velk_test::ClearMessageBoxes();
    R().Shutdown();
    ASSERT_FALSE(MessageBoxes().empty());
    EXPECT_EQ(MessageBoxes().front().text, "wglMakeCurrent(NULL, NULL)");
    EXPECT_EQ(MessageBoxes().front().caption, "COGLRenderer");
}

class CaptureEdges : public velk_test::RendererTest {};

// Captures are written in blocks of whole rows: one larger than a block ends
// with a partial block, which must reach the file too. The area beyond the
// 64x48 window reads as zeros.
TEST_F(CaptureEdges, CapturesLargerThanOneBlockAreWrittenWhole)
{
    // 1.26 MB of pixels in rows of 2103 bytes: the BMP pads each to 2104.
    const int width = 701, height = 600;
    R().SetViewport(width, height);
    // The window's pixels defined, so that every byte of the files is.
    R().Clear();
    const std::string bmp = velk_test::OutputPath("contract_edges_large.bmp");
    R().CaptureBmp(bmp.c_str());
    const std::size_t row = (width * 3 + 3) / 4 * 4;
    EXPECT_EQ(velk_test::ReadFileBytes(bmp).size(), 54 + row * height);

    const std::string base = velk_test::OutputPath("contract_edges_large.bmp");
    R().CapturePpm(base.c_str());
    const std::string header = "P6\n#\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    EXPECT_EQ(velk_test::ReadFileBytes(velk_test::OutputPath("contract_edges_largeCapture.ppm")).size(),
              header.size() + std::size_t{3} * width * height);
}

class TextureEdges : public velk_test::RendererTest {};

// A compressed texture with mip levels OpenGL does not make, given plain
// pixels by the host: GLU rebuilds the chain from them, so level 1 holds the
// image too.
TEST_F(TextureEdges, CompressedTextureWithMipmapsRebuildsPlainPixelsThroughGlu)
{
    R().SetCapability(CapGenerateMipmap, false);
    ITextureBase* texture = R().CreateTexture(CVector2<int>(16, 16), PXF_DXTC1, TEXTURE_MIPMAPS);
    ASSERT_NE(texture, nullptr);
    CImage image(CVector2<int>(16, 16), PXF_A8R8G8B8);
    for (std::size_t i = 0; i < image.GetDataSize(); i += 4) {
        image.GetData()[i] = 0;          // blue
        image.GetData()[i + 1] = 0;      // green
        image.GetData()[i + 2] = 255;    // red
        image.GetData()[i + 3] = 255;    // alpha
    }
    texture->GetData() = image;
    texture->Update(CRectangle(0, 0, 16, 16));

    glBindTexture(GL_TEXTURE_2D, static_cast<COGLTexture*>(texture)->GetGLName());
    std::vector<std::uint8_t> level(8 * 8 * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_NO_GL_ERROR();
    for (std::size_t i = 0; i < level.size(); i += 4) {
        EXPECT_GE(level[i], 247) << "texel " << i / 4;
        EXPECT_LE(level[i + 1], 8) << "texel " << i / 4;
        EXPECT_LE(level[i + 2], 8) << "texel " << i / 4;
    }
    delete texture;
}

// Buffered draws through the renderer's beliefs about arrays and buffers.
class BeliefEdges : public velk_test::RendererTest {
protected:
    struct Vertex {
        float x, y, z;
        std::uint8_t rgba[4];
    };

    void SetUp() override
    {
        RendererTest::SetUp();
        if (HasFatalFailure())
            return;
        R().SetClearColor(0, 0, 0, 255);
        R().Clear();
    }

    // A buffer holding the bytes given.
    IBufferBase* Filled(const void* data, std::uint32_t count, std::uint32_t stride, bool index = false)
    {
        IBufferBase* b = index ? R().CreateIndexBuffer(count, stride, 0) : R().CreateVertexBuffer(count, stride, 0);
        void* store = b->Lock(0, count * stride, LOCK_WRITE_ONLY);
        EXPECT_NE(store, nullptr);
        if (store != nullptr)
            std::memcpy(store, data, count * stride);
        b->Unlock();
        return b;
    }

    bool CentreLit()
    {
        const auto p = velk_test::ReadPixel(m_width / 2, m_height / 2);
        return p[0] > 200;
    }

    // One triangle over the window's centre.
    const float m_triangle[9] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
};

// After its buffer was deleted, an array draws nothing until it is pointed
// again or switched off: SetDeclaration switches every array off, so a new
// declaration that feeds only positions draws.
TEST_F(BeliefEdges, SetDeclarationLetsGoOfArraysWhoseBufferWasDeleted)
{
    const TDeclarationElement coloured[] = {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3}, {0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4}};
    const TDeclarationElement plain[] = {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3}};
    IDeclaration* first = R().CreateDeclaration(coloured, 2);
    IDeclaration* second = R().CreateDeclaration(plain, 1);
    const Vertex vertices[3] = {{-1, -1, 0, {255, 0, 0, 255}}, {3, -1, 0, {255, 0, 0, 255}}, {-1, 3, 0, {255, 0, 0, 255}}};
    IBufferBase* old = Filled(vertices, 3, sizeof(Vertex));
    R().SetDeclaration(first);
    R().SetVertexBuffer(0, old, sizeof(Vertex), 0, 0);
    delete old;

    IBufferBase* positions = Filled(m_triangle, 3, 12);
    R().SetDeclaration(second);
    R().SetVertexBuffer(0, positions, 12, 0, 0);
    R().SetColor(CColor(255, 0, 0));
    R().DrawPrimitives(PT_TRIANGLE_LIST, 0, 1);
    EXPECT_TRUE(CentreLit());
    EXPECT_NO_GL_ERROR();
    R().SetDeclaration(nullptr);
    delete positions;
    delete first;
    delete second;
}

// An index buffer set in an earlier context is none in the next: an indexed
// draw without a new SetIndexBuffer draws nothing and reads nothing.
TEST_F(BeliefEdges, IndexBufferOfAnEarlierContextIsNotDrawnFrom)
{
    const std::uint16_t indices[4] = {0, 1, 2, 0};
    IBufferBase* oldIndices = Filled(indices, 4, 2, true);
    R().SetIndexBuffer(oldIndices, 2);
    ASSERT_TRUE(CreateContext(1));
    R().SetClearColor(0, 0, 0, 255);
    R().Clear();

    const TDeclarationElement plain[] = {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3}};
    IDeclaration* declaration = R().CreateDeclaration(plain, 1);
    IBufferBase* positions = Filled(m_triangle, 3, 12);
    R().SetDeclaration(declaration);
    R().SetVertexBuffer(0, positions, 12, 0, 0);
    R().SetColor(CColor(255, 0, 0));
    R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 1);
    EXPECT_FALSE(CentreLit());
    EXPECT_NO_GL_ERROR();
    GLint bound = -1;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    R().SetDeclaration(nullptr);
    delete positions;
    delete declaration;
    delete oldIndices;
}

// The user-vertex draw points its texture coordinates at the host's memory:
// deleting the buffer they read before does not stop a later draw from the
// same arrays.
TEST_F(BeliefEdges, UserVertexDrawRecordsItsTextureCoordinatesAsHostMemory)
{
    const TDeclarationElement textured[] = {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3}, {0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2}};
    IDeclaration* declaration = R().CreateDeclaration(textured, 2);
    const float old[15] = {0};
    IBufferBase* buffer = Filled(old, 3, 20);
    R().SetDeclaration(declaration);
    R().SetVertexBuffer(0, buffer, 20, 0, 0);

    const TVertexPCT host[3] = {{-1, -1, 0, 0xff0000ffu, 0, 0}, {3, -1, 0, 0xff0000ffu, 0, 0}, {-1, 3, 0, 0xff0000ffu, 0, 0}};
    const std::uint16_t indices[3] = {0, 1, 2};
    R().DrawIndexedUserVertices(PT_TRIANGLE_LIST, indices, 2, host);
    delete buffer;
    R().Clear();
    R().DrawPrimitives(PT_TRIANGLE_LIST, 0, 1);
    EXPECT_TRUE(CentreLit());
    EXPECT_NO_GL_ERROR();
    R().SetDeclaration(nullptr);
    delete declaration;
}

} // namespace
