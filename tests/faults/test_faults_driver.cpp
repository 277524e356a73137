// The driver and the platform failing under the plug-in, through the shim of
// faults/DriverShim.cpp (this program's own glGenTextures, glReadPixels,
// glGetString, gluBuild2DMipmaps, wglCreateContext and wglMakeCurrent, which
// the plug-in reaches first): a texture the driver names 0, no context to be
// had, a read-back that writes nothing, no driver text, GLU out of memory.
// Each case checks what the host gets, then that the renderer works again
// once the driver does.
#include "faults/CaptureFiles.h"
#include "faults/DriverShim.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace CorvaleNS;
using velk_faults::ClearDriverFaults;
using velk_faults::DriverCalls;
using velk_faults::DriverFaults;

namespace {

struct TVertex {
    float x, y, z;
    float u, v;
};
const TVertex kQuad[4] = {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {-1, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
const TDeclarationElement kElements[] = {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3},
                                         {0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2}};

void FillSolid(ITextureBase& texture, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::uint8_t* data = texture.GetData().GetData();
    for (std::size_t i = 0; i + 3 < texture.GetData().GetDataSize(); i += 4) {
        data[i] = b;
        data[i + 1] = g;
        data[i + 2] = r;
        data[i + 3] = 255;
    }
}

class DriverFaultTest : public velk_test::RendererTest {
protected:
    void TearDown() override
    {
        ClearDriverFaults();
        RendererTest::TearDown();
    }

    // A textured quad over the window; the colour at its centre as OpenGL
    // holds it.
    std::array<std::uint8_t, 4> DrawTexturedQuad(std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        std::unique_ptr<ITextureBase> texture(R().CreateTexture(CVector2<int>(4, 4), PXF_A8R8G8B8, 0));
        EXPECT_NE(texture, nullptr);
        if (!texture)
            return {};
        FillSolid(*texture, r, g, b);
        texture->Update(CRectangle(0, 0, 4, 4));
        std::unique_ptr<IBufferBase> vertices(R().CreateVertexBuffer(4, sizeof(TVertex), 0));
        void* store = vertices->Lock(0, sizeof kQuad, LOCK_WRITE_ONLY);
        EXPECT_NE(store, nullptr);
        if (store == nullptr)
            return {};
        std::memcpy(store, kQuad, sizeof kQuad);
        vertices->Unlock();
        std::unique_ptr<IDeclaration> declaration(R().CreateDeclaration(kElements, 2));
        R().SetViewport(m_width, m_height);
        R().SetClearColor(0, 0, 0, 255);
        R().Clear();
        R().SetDeclaration(declaration.get());
        R().SetVertexBuffer(0, vertices.get(), sizeof(TVertex), 0, 0);
        R().SetTexture(0, texture.get());
        R().DrawPrimitives(PT_TRIANGLE_STRIP, 0, 2);
        return velk_test::ReadPixel(m_width / 2, m_height / 2);
    }
};

// The texture parameters and level-0 width OpenGL holds for texture 0, the
// default texture, which a texture named 0 would have written into.
struct TDefaultTexture {
    GLint minFilter, wrapS, maxLevel, width;
    bool operator==(const TDefaultTexture& o) const
    {
        return minFilter == o.minFilter && wrapS == o.wrapS && maxLevel == o.maxLevel && width == o.width;
    }
};

std::ostream& operator<<(std::ostream& os, const TDefaultTexture& t)
{
    return os << "{min filter " << t.minFilter << ", wrap " << t.wrapS << ", max level " << t.maxLevel << ", width "
              << t.width << "}";
}

TDefaultTexture DefaultTexture()
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, 0);
    TDefaultTexture t{};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &t.minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &t.wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &t.maxLevel);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &t.width);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return t;
}

using TextureNames = DriverFaultTest;

TEST_F(TextureNames, ADriverThatNamesNoTextureGivesNoTextureAndTouchesNone)
{
    const TDefaultTexture before = DefaultTexture();
    ASSERT_EQ(before, (TDefaultTexture{GL_NEAREST_MIPMAP_LINEAR, GL_REPEAT, 1000, 0}));
    struct Case {
        int width, height;
        TPixelFormat format;
        std::uint32_t flags;
    } cases[] = {{8, 8, PXF_A8R8G8B8, 0}, {64, 32, PXF_A8R8G8B8, TEXTURE_MIPMAPS}, {16, 16, PXF_DXTC1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " format " + std::to_string(c.format));
        DriverFaults().zeroTextureNames = true;
        std::unique_ptr<ITextureBase> texture(R().CreateTexture(CVector2<int>(c.width, c.height), c.format, c.flags));
        DriverFaults().zeroTextureNames = false;
        EXPECT_GE(DriverCalls().genTextures, 1) << "the shim is not reached";
        EXPECT_EQ(texture, nullptr);
        EXPECT_EQ(DefaultTexture(), before) << "the default texture was written";
        EXPECT_NO_GL_ERROR();
    }
    // Named again, textures come again and draw.
    const auto pixel = DrawTexturedQuad(30, 140, 220);
    EXPECT_EQ(pixel, (std::array<std::uint8_t, 4>{30, 140, 220, 255}));
}

// No context can be made: wglCreateContext gives null, or wglMakeCurrent
// fails; on the first CreateContext or on a second one (which has let the
// first context go). The renderer is then as after Shutdown.
struct TNoContextCase {
    const char* name;
    bool failCreate;
    bool second;
};

void PrintTo(const TNoContextCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoContext : public DriverFaultTest, public ::testing::WithParamInterface<TNoContextCase> {
protected:
    bool MakesContext() const override { return GetParam().second; }
};

TEST_P(NoContext, TheRendererActsAsWithoutAContextAndANewContextWorks)
{
    const TNoContextCase& c = GetParam();
    if (!c.second) {
        ASSERT_EQ(wglGetCurrentContext(), nullptr);
    }
    // Resources of the first context, which the host keeps.
    std::unique_ptr<ITextureBase> oldTexture(c.second ? R().CreateTexture(CVector2<int>(4, 4), PXF_A8R8G8B8, 0)
                                                      : nullptr);
    std::unique_ptr<IBufferBase> oldBuffer(c.second ? R().CreateVertexBuffer(4, sizeof(TVertex), 0) : nullptr);

    (c.failCreate ? DriverFaults().failCreateContext : DriverFaults().failMakeCurrent) = true;
    const bool answered = R().Initialize(m_dc, 1);
    const velk_faults::TDriverCalls calls = DriverCalls();
    ClearDriverFaults();
    EXPECT_GE(c.failCreate ? calls.createContext : calls.makeCurrent, 1) << "the shim is not reached";
    EXPECT_FALSE(answered) << "no version can be read without a context";
    EXPECT_EQ(wglGetCurrentContext(), nullptr);

    // As after Shutdown: no texture, buffers without a store, draws and a
    // pixel without effect.
    EXPECT_EQ(std::unique_ptr<ITextureBase>(R().CreateTexture(CVector2<int>(4, 4), PXF_A8R8G8B8, 0)), nullptr);
    std::unique_ptr<IBufferBase> buffer(R().CreateVertexBuffer(4, sizeof(TVertex), 0));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->Lock(0, sizeof kQuad, LOCK_WRITE_ONLY), nullptr);
    std::unique_ptr<IDeclaration> declaration(R().CreateDeclaration(kElements, 2));
    R().SetDeclaration(declaration.get());
    R().SetVertexBuffer(0, buffer.get(), sizeof(TVertex), 0, 0);
    R().DrawPrimitives(PT_TRIANGLE_STRIP, 0, 2);
    R().DrawPositions(PT_TRIANGLE_LIST, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    CColor color(0x12345678u);
    R().GetPixel(1, 1, color);
    EXPECT_EQ(color, CColor(0, 0, 0, 255)) << "a pixel read without a context is opaque black";
    R().SetDeclaration(nullptr);
    buffer.reset();
    declaration.reset();
    oldTexture.reset();
    oldBuffer.reset();

    // The driver works again: a new context on a new device context draws.
    m_dc = GetDC(m_window);
    ASSERT_TRUE(R().Initialize(m_dc, 1));
    R().SetViewport(m_width, m_height);
    EXPECT_EQ(DrawTexturedQuad(200, 100, 50), (std::array<std::uint8_t, 4>{200, 100, 50, 255}));
    EXPECT_NO_GL_ERROR();
}

const TNoContextCase kNoContextCases[] = {
    {"FirstCreateContextWithoutRenderingContext", true, false},
    {"FirstCreateContextThatCannotMakeCurrent", false, false},
    {"SecondCreateContextWithoutRenderingContext", true, true},
    {"SecondCreateContextThatCannotMakeCurrent", false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, NoContext, ::testing::ValuesIn(kNoContextCases),
                         [](const ::testing::TestParamInfo<TNoContextCase>& info) { return std::string(info.param.name); });

// Captures with no context current write no file: before the first context,
// after a CreateContext that made none, after Shutdown.
class CapturesWithoutContext : public DriverFaultTest {
protected:
    bool MakesContext() const override { return false; }
};

TEST_F(CapturesWithoutContext, WriteNoFile)
{
    const char* const cases[] = {"before CreateContext", "after a CreateContext that made none", "after Shutdown"};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        if (std::strcmp(name, "after a CreateContext that made none") == 0) {
            DriverFaults().failCreateContext = true;
            const bool answered = R().Initialize(m_dc, 0);
            ClearDriverFaults();
            EXPECT_TRUE(answered) << "mode 0 answers true, context or not";
        } else if (std::strcmp(name, "after Shutdown") == 0) {
            m_dc = GetDC(m_window);
            ASSERT_TRUE(R().Initialize(m_dc, 1));
            R().SetViewport(m_width, m_height);
            R().Shutdown();
        }
        ASSERT_EQ(wglGetCurrentContext(), nullptr);
        const std::string bmp = velk_test::OutputPath("no_context.bmp");
        const std::string ppm = velk_test::OutputPath("no_contextCapture.ppm");
        std::remove(bmp.c_str());
        std::remove(ppm.c_str());
        R().CaptureBmp(bmp.c_str());
        R().CapturePpm(bmp.c_str());
        EXPECT_FALSE(velk_test::FileExists(bmp));
        EXPECT_FALSE(velk_test::FileExists(ppm));
    }
}

// A read-back the driver refuses (it writes nothing): GetPixel gives opaque
// black, and both captures are whole, well-formed files of black pixels.
// Nothing tells the host: OpenGL errors are not asked.
using FailedReads = DriverFaultTest;

TEST_F(FailedReads, GiveOpaqueBlackAndWholeBlackCaptures)
{
    struct Case {
        bool fail;
        std::array<std::uint8_t, 3> expected;
    } cases[] = {{true, {0, 0, 0}}, {false, {255, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail ? "reads fail" : "reads work");
        R().SetClearColor(255, 0, 0, 255);
        R().Clear();
        DriverFaults().failReads = c.fail;
        CColor color(0x12345678u);
        R().GetPixel(m_width / 2, m_height / 2, color);
        const std::string bmp = velk_test::OutputPath("failed_read.bmp");
        R().CaptureBmp(bmp.c_str());
        R().CapturePpm(bmp.c_str());
        const int reads = DriverCalls().readPixels;
        ClearDriverFaults();
        EXPECT_GE(reads, 3) << "the shim is not reached";
        EXPECT_EQ(color, CColor(c.expected[0], c.expected[1], c.expected[2], 255));
        for (const velk_faults::TCaptureFile& file :
             {velk_faults::ReadBmp(bmp), velk_faults::ReadPpm(velk_test::OutputPath("failed_readCapture.ppm"))}) {
            ASSERT_TRUE(file.whole) << velk_faults::Describe(file);
            EXPECT_EQ(file.width, m_width);
            EXPECT_EQ(file.height, m_height);
            int wrong = 0;
            for (int y = 0; y < file.height; ++y)
                for (int x = 0; x < file.width; ++x)
                    wrong += file.At(x, y) != c.expected;
            EXPECT_EQ(wrong, 0) << "pixels other than expected";
        }
    }
}

// A driver that gives no text (null from glGetString, as with no current
// context) while a context is current: mode 1 answers false, no capability
// is claimed, and the renderer still works.
using NoDriverText = DriverFaultTest;

TEST_F(NoDriverText, AnswersFalseAndClaimsNoCapability)
{
    DriverFaults().noText = true;
    const bool answered = R().CreateContext(m_dc, 1);
    R().DetectCapabilities();
    ClearDriverFaults();
    EXPECT_FALSE(answered);
    for (TCapability capability : {CapGenerateMipmap, CapS3tcCompression, CapNonPowerOfTwo})
        EXPECT_FALSE(R().HasCapability(capability)) << capability;
    EXPECT_EQ(R().GetDescription().rfind("OpenGL", 0), 0u);
    R().SetViewport(m_width, m_height);
    EXPECT_EQ(DrawTexturedQuad(10, 200, 90), (std::array<std::uint8_t, 4>{10, 200, 90, 255}));
}

// Mipmaps rebuilt through GLU (the driver offers no GL_SGIS_generate_mipmap).
class GluMipmaps : public DriverFaultTest {
protected:
    bool MakesContext() const override { return false; }
    void SetUp() override
    {
        DriverFaultTest::SetUp();
        if (HasFatalFailure())
            return;
        DriverFaults().narrowExtensions = true;
        ASSERT_TRUE(CreateContext(1));
        ClearDriverFaults();
        ASSERT_FALSE(R().HasCapability(CapGenerateMipmap));
    }

    std::unique_ptr<ITextureBase> Mipmapped()
    {
        std::unique_ptr<ITextureBase> texture(R().CreateTexture(CVector2<int>(16, 16), PXF_A8R8G8B8, TEXTURE_MIPMAPS));
        if (texture)
            FillSolid(*texture, 20, 120, 240);
        return texture;
    }

    // The first texel of a level, as OpenGL holds it (red, green, blue).
    static std::array<std::uint8_t, 3> Level(GLint level, GLuint name)
    {
        std::vector<std::uint8_t> rgb(16 * 16 * 3);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return {rgb[0], rgb[1], rgb[2]};
    }
};

TEST_F(GluMipmaps, TheChainIsRebuiltThroughGlu)
{
    std::unique_ptr<ITextureBase> texture = Mipmapped();
    ASSERT_NE(texture, nullptr);
    texture->Update(CRectangle(0, 0, 16, 16));
    EXPECT_EQ(DriverCalls().buildMipmaps, 1);
    R().SetTexture(0, texture.get());
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    EXPECT_EQ(Level(2, static_cast<GLuint>(name)), (std::array<std::uint8_t, 3>{20, 120, 240}));
}

TEST_F(GluMipmaps, OutOfMemoryReachesTheHostAsBadAlloc)
{
    std::unique_ptr<ITextureBase> texture = Mipmapped();
    ASSERT_NE(texture, nullptr);
    DriverFaults().gluError = GLU_OUT_OF_MEMORY;
    EXPECT_THROW(texture->Update(CRectangle(0, 0, 16, 16)), std::bad_alloc);
    EXPECT_EQ(DriverCalls().buildMipmaps, 1);
    ClearDriverFaults();
    // With memory again, the same texture takes the update.
    texture->Update(CRectangle(0, 0, 16, 16));
    EXPECT_EQ(DriverCalls().buildMipmaps, 1);
    EXPECT_NO_GL_ERROR();
}

} // namespace
