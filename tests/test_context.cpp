// Context creation, its default state, the version test and the capabilities.
#include "support/GLState.h"
#include "support/RendererFixture.h"
#include "support/RendererProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include <cstdlib>
#include <string>
#if !defined(_WIN32)
#include <unistd.h>
#endif

using namespace CorvaleNS;
using velk_test::RendererTest;

using velk_test::Integer;

namespace {

class ContextCreation : public RendererTest {
protected:
    bool MakesContext() const override { return false; }
    COGLRenderer& Renderer() { return COGLRendererProbe::Of(R()); }
};


} // namespace

TEST_F(ContextCreation, DefaultStateAfterCreation)
{
    R().SetClearColor(255, 0, 0, 255);  // before the context: applied by CreateContext
    ASSERT_TRUE(R().CreateContext(m_dc, 1));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(Integer(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
    EXPECT_EQ(Integer(GL_STENCIL_CLEAR_VALUE), 0);
    GLfloat depth = -1;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 1.0f);
    GLfloat color[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_EQ(color[1], 0.0f);
    EXPECT_EQ(color[2], 0.0f);
    EXPECT_EQ(color[3], 1.0f);
    EXPECT_NO_GL_ERROR();

    const COGLRenderer& r = Renderer();
    EXPECT_FALSE(COGLRendererProbe::LightingEnabled(r));
    EXPECT_FALSE(COGLRendererProbe::ColorLit(r));
    // The colour cache holds the new context's own current colour.
    EXPECT_EQ(COGLRendererProbe::CurrentColor(r), CColor(0xffffffffu));
    std::array<float, 4> current{};
    glGetFloatv(GL_CURRENT_COLOR, current.data());
    EXPECT_EQ(current, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_TRUE(COGLRendererProbe::DepthTest(r));
    EXPECT_TRUE(COGLRendererProbe::Culling(r));
    EXPECT_FALSE(COGLRendererProbe::LineSmooth(r));
    EXPECT_FALSE(COGLRendererProbe::PolygonOffsetEnabled(r));
    EXPECT_TRUE(COGLRendererProbe::ContextCreated(r));
    EXPECT_EQ(COGLRendererProbe::DeviceContext(r), m_dc);
    EXPECT_EQ(COGLRendererProbe::Window(r), m_window);  // learnt from the device context
    EXPECT_EQ(COGLRendererProbe::Extensions(r), reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    EXPECT_EQ(wglGetCurrentContext(), COGLRendererProbe::RenderContext(r));
}

TEST_F(ContextCreation, PixelFormatIsTheClosestTheDriverHas)
{
    ASSERT_TRUE(R().CreateContext(m_dc, 0));
    EXPECT_EQ(Integer(GL_DEPTH_BITS), 24);
    EXPECT_EQ(Integer(GL_STENCIL_BITS), 8);
#if defined(_WIN32)
    EXPECT_EQ(Integer(GL_DOUBLEBUFFER), 1);  // a window: front and back
#else
    EXPECT_EQ(Integer(GL_DOUBLEBUFFER), 0);  // a pbuffer: one buffer for front and back
#endif
}

TEST_F(ContextCreation, ModeOtherThanOneSkipsTheVersionTest)
{
    for (std::int32_t mode : {0, 2, -1, 1000}) {
        EXPECT_TRUE(R().CreateContext(m_dc, mode)) << mode;
    }
}

TEST_F(ContextCreation, SecondCreationDeletesTheFirstContext)
{
    ASSERT_TRUE(R().CreateContext(m_dc, 1));
    HGLRC first = COGLRendererProbe::RenderContext(Renderer());
    ASSERT_TRUE(R().CreateContext(m_dc, 1));
    HGLRC second = COGLRendererProbe::RenderContext(Renderer());
    EXPECT_NE(first, second);
    EXPECT_FALSE(wglMakeCurrent(m_dc, first));   // gone
    EXPECT_TRUE(wglMakeCurrent(m_dc, second));
}

// A second CreateContext on another device context gives the first one back,
// as Shutdown would (ReleaseDC for a window's, DeleteDC for one of no window),
// without a message; the same device context again is kept. Whatever the
// host then does, each device context is released exactly once.
TEST_F(ContextCreation, ReplacedDeviceContextIsGivenBack)
{
    const char* const kReleased = "Lib\xE9ration du contexte de fen\xEAtre reussie.";
    enum class First { OtherWindow, SameDeviceContext, MemoryDeviceContext };
    for (const First first : {First::OtherWindow, First::SameDeviceContext, First::MemoryDeviceContext}) {
        SCOPED_TRACE(static_cast<int>(first));
        HWND otherWindow = first == First::OtherWindow ? CreateOffscreenWindow(16, 16) : nullptr;
        HDC firstDC = first == First::OtherWindow         ? GetDC(otherWindow)
                      : first == First::SameDeviceContext ? m_dc
                                                          : CreateCompatibleDC(nullptr);
        ASSERT_NE(firstDC, nullptr);
        R().CreateContext(firstDC, 0);
        velk_test::ClearMessageBoxes();
        ASSERT_TRUE(R().CreateContext(m_dc, 1));
        EXPECT_TRUE(velk_test::MessageBoxes().empty());  // no message for the replaced one
        EXPECT_EQ(COGLRendererProbe::DeviceContext(Renderer()), m_dc);
        EXPECT_EQ(COGLRendererProbe::Window(Renderer()), m_window);
        if (first == First::OtherWindow) {
            EXPECT_EQ(ReleaseDC(otherWindow, firstDC), 0);  // given back already
        }
        if (first == First::MemoryDeviceContext) {
            EXPECT_FALSE(DeleteDC(firstDC));  // deleted already
        }
        // The renderer's own device context is released by Shutdown, once.
        R().Shutdown();
        ASSERT_EQ(velk_test::MessageBoxes().size(), 2u);
        EXPECT_EQ(velk_test::MessageBoxes()[1].text, kReleased);
        EXPECT_EQ(ReleaseDC(m_window, m_dc), 0);
        if (otherWindow != nullptr)
            DestroyWindow(otherWindow);
        m_dc = GetDC(m_window);
    }
}

TEST_F(ContextCreation, NoDeviceContextReadsAsNoText)
{
    HDC none = nullptr;
    EXPECT_FALSE(R().CreateContext(none, 1));  // no context current: no version text
    EXPECT_EQ(COGLRendererProbe::Extensions(Renderer()), "");
    EXPECT_EQ(R().GetDescription(), "OpenGL ");
    R().DetectCapabilities();
    EXPECT_FALSE(R().HasCapability(CapGenerateMipmap));
}

#if !defined(_WIN32)
// MESA_GL_VERSION_OVERRIDE must be set before the driver starts, so the check
// runs in a child process of this program (through a POSIX shell).
TEST(ContextVersion, DriverBelowOnePointFiveFailsOnlyModeOne)
{
    if (std::getenv("VELK_VERSION_CHILD")) {
        CPlugin plugin(VELK_PLUGIN_PATH);
        HWND window = CreateOffscreenWindow(8, 8);
        HDC dc = GetDC(window);
        velk_test::InstallMessageBoxRecorder();
        // Only mode 1 asks for the version; any other mode succeeds.
        const bool mode1 = IRenderer::Get()->CreateContext(dc, 1);
        const bool mode0 = IRenderer::Get()->CreateContext(dc, 0);
        const bool mode2 = IRenderer::Get()->CreateContext(dc, 2);
        const std::string description = IRenderer::Get()->GetDescription();
        std::exit(!mode1 && mode0 && mode2 && description.rfind("OpenGL 1.4", 0) == 0 ? 0 : 1);
    }
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string command = std::string("VELK_VERSION_CHILD=1 MESA_GL_VERSION_OVERRIDE=1.4 '") + self +
                                "' --gtest_filter=ContextVersion.DriverBelowOnePointFiveFailsOnlyModeOne > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}
#endif

// The seventeen entry points, by the names the driver knows them by, in
// table order. A misspelt name would come back null and be skipped
// silently, so the names themselves are the test.
std::vector<std::string>& AskedNames()
{
    static std::vector<std::string> names;
    return names;
}

PROC RecordName(const char* name, PROC found)
{
    AskedNames().push_back(name ? name : "(null)");
    return found;
}

TEST_F(ContextCreation, AsksForTheSeventeenEntryPointsByName)
{
    AskedNames().clear();
    SetProcAddressHook(&RecordName);
    const bool created = R().CreateContext(m_dc, 0);
    SetProcAddressHook(nullptr);
    ASSERT_TRUE(created);
    const std::vector<std::string> expected = {
        "glBindBufferARB",         "glDeleteBuffersARB",         "glGenBuffersARB",
        "glBufferDataARB",         "glBufferSubDataARB",         "glGetBufferSubDataARB",
        "glMapBufferARB",          "glUnmapBufferARB",           "glActiveTextureARB",
        "glClientActiveTextureARB", "glCompressedTexImage2DARB", "glCompressedTexSubImage2DARB",
        "glGenProgramsARB",        "glBindProgramARB",           "glProgramStringARB",
        "glDeleteProgramsARB",     "glCombinerStageParameterfvNV",
    };
    EXPECT_EQ(AskedNames(), expected);
}

TEST_F(ContextCreation, CapabilitiesFromMadeUpExtensionStrings)
{
    struct Case {
        const char* extensions;
        bool mipmap, s3tc, npot;
    };
    const Case cases[] = {
        {"", false, false, false},
        {"GL_SGIS_generate_mipmap", true, false, false},
        {"GL_ARB_texture_compression", false, false, false},
        {"GL_EXT_texture_compression_s3tc", false, false, false},
        {"GL_ARB_texture_compression GL_EXT_texture_compression_s3tc", false, true, false},
        {"GL_EXT_texture_compression_s3tc GL_ARB_texture_compression", false, true, false},
        {"GL_ARB_texture_non_power_of_two", false, false, true},
        // a plain substring search: a longer name sharing the prefix counts
        {"GL_ARB_texture_non_power_of_two_extended", false, false, true},
        {"GL_SGIS_generate_mipmapX GL_ARB_texture_compression_bptc GL_EXT_texture_compression_s3tc_srgb", true,
         true, false},
    };
    for (const Case& c : cases) {
        // No context needed: the stored string is searched.
        COGLRendererProbe::SetExtensions(Renderer(), c.extensions);
        R().DetectCapabilities();
        R().DetectCapabilities();  // twice: same entries, no duplicates
        EXPECT_EQ(R().HasCapability(CapGenerateMipmap), c.mipmap) << c.extensions;
        EXPECT_EQ(R().HasCapability(CapS3tcCompression), c.s3tc) << c.extensions;
        EXPECT_EQ(R().HasCapability(CapNonPowerOfTwo), c.npot) << c.extensions;
        EXPECT_EQ(COGLRendererProbe::CapabilityCount(Renderer()), 3u);
    }
}

TEST_F(ContextCreation, CapabilitiesLeaveOtherEntriesAlone)
{
    R().SetCapability(static_cast<TCapability>(7), true);
    R().DetectCapabilities();
    EXPECT_TRUE(R().HasCapability(static_cast<TCapability>(7)));
    EXPECT_EQ(COGLRendererProbe::CapabilityCount(Renderer()), 4u);
}

TEST_F(ContextCreation, CapabilitiesFromTheDriver)
{
    EXPECT_FALSE(R().HasCapability(CapGenerateMipmap));  // absent from the map before
    R().DetectCapabilities();                           // before CreateContext: all false
    EXPECT_FALSE(R().HasCapability(CapGenerateMipmap));
    EXPECT_FALSE(R().HasCapability(CapS3tcCompression));
    EXPECT_FALSE(R().HasCapability(CapNonPowerOfTwo));

    ASSERT_TRUE(R().CreateContext(m_dc, 1));
    R().DetectCapabilities();
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    auto has = [&](const char* name) { return extensions.find(name) != std::string::npos; };
    EXPECT_EQ(R().HasCapability(CapGenerateMipmap), has("GL_SGIS_generate_mipmap"));
    EXPECT_EQ(R().HasCapability(CapS3tcCompression),
              has("GL_ARB_texture_compression") && has("GL_EXT_texture_compression_s3tc"));
    EXPECT_EQ(R().HasCapability(CapNonPowerOfTwo), has("GL_ARB_texture_non_power_of_two"));
    EXPECT_TRUE(R().HasCapability(CapGenerateMipmap));  // llvmpipe offers all three
    EXPECT_TRUE(R().HasCapability(CapS3tcCompression));
    EXPECT_TRUE(R().HasCapability(CapNonPowerOfTwo));

    // The host may override what the driver says.
    R().SetCapability(CapGenerateMipmap, false);
    EXPECT_FALSE(R().HasCapability(CapGenerateMipmap));
}
