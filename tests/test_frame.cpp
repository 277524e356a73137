// Frame operations, the two queries, Shutdown's messages and the release of
// the context and device context.
#include "support/RendererFixture.h"
#include "support/RendererProbe.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace CorvaleNS;
using velk_test::MessageBoxes;
using velk_test::ReadPixel;
using velk_test::RendererTest;

namespace {

using Frame = RendererTest;

class NoContext : public RendererTest {
protected:
    bool MakesContext() const override { return false; }
};

const char* const kWindowReleased = "Lib\xE9ration du contexte de fen\xEAtre reussie.";
const char* const kDeviceContextDeleted = "Lib\xE9ration du device context reussie.";
const char* const kReleaseFailed = "Lib\xE9ration du contexte de fen\xEAtre rat\xE9.";

void expectBox(std::size_t index, const char* text, const char* caption, unsigned style)
{
    ASSERT_GT(MessageBoxes().size(), index);
    const auto& box = MessageBoxes()[index];
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.style, style);
}

} // namespace

// What a host program does first: load, context on a 64x48 window, clear, read back.
TEST(HostProgram, LoadsCreatesAContextAndReadsBackItsClearColour)
{
    velk_test::InstallMessageBoxRecorder();
    {
        CPlugin plugin(VELK_PLUGIN_PATH);
        IRenderer* renderer = IRenderer::Get();
        ASSERT_NE(renderer, nullptr);
        HWND window = CreateOffscreenWindow(64, 48);
        HDC dc = GetDC(window);
        ASSERT_TRUE(renderer->CreateContext(dc, 1));
        renderer->SetViewport(64, 48);
        renderer->SetClearColor(0, 128, 255, 255);
        renderer->Clear();
        const auto pixel = ReadPixel(10, 20);
        EXPECT_EQ(pixel[0], 0);
        EXPECT_EQ(pixel[1], 128);
        EXPECT_EQ(pixel[2], 255);
        renderer->Present();
        renderer->Shutdown();
        DestroyWindow(window);
    }
    SetMessageBoxHandler(nullptr);
}

TEST_F(Frame, ClearColourIsStoredAndConverted)
{
    struct Case {
        int r, g, b, a;
        float expected[4];
    };
    const Case cases[] = {
        {255, 0, 0, 255, {1.0f, 0.0f, 0.0f, 1.0f}},
        {255, 128, 0, 255, {1.0f, 128 / 255.0f, 0.0f, 1.0f}},
        {0, 0, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        R().SetClearColor(c.r, c.g, c.b, c.a);
        const COGLRenderer& r = COGLRendererProbe::Of(R());
        EXPECT_EQ(COGLRendererProbe::ClearColor(r, 0), c.r);
        EXPECT_EQ(COGLRendererProbe::ClearColor(r, 3), c.a);
        GLfloat color[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(color[i], c.expected[i]) << c.r << " component " << i;
    }
    EXPECT_NO_GL_ERROR();
}

TEST_F(Frame, ClearClearsColourDepthAndStencil)
{
    R().SetClearColor(255, 0, 0, 255);
    glClearDepth(0.25);     // the renderer clears with OpenGL's current values
    glClearStencil(7);
    R().Clear();
    glClearDepth(1.0);
    glClearStencil(0);
    const auto pixel = ReadPixel(0, 0);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    GLfloat depth = 0;
    glReadPixels(3, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.25f, 1e-6);
    GLubyte stencil = 0;
    glReadPixels(3, 3, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 7);
    EXPECT_NO_GL_ERROR();
}

TEST_F(Frame, ViewportStartsAtTheLowerLeftCorner)
{
    const int sizes[][2] = {{640, 480}, {1, 1}, {64, 48}};
    for (const auto& size : sizes) {
        R().SetViewport(size[0], size[1]);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], size[0]);
        EXPECT_EQ(viewport[3], size[1]);
    }
}

TEST_F(Frame, DescriptionIsOpenGLAndTheVersion)
{
    EXPECT_EQ(R().GetDescription(), std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}

TEST_F(Frame, PresentKeepsTheFrame)
{
    R().SetClearColor(0, 255, 0, 255);
    R().Clear();
    R().Present();  // a pbuffer has one buffer: the frame stays readable
    EXPECT_EQ(ReadPixel(1, 1)[1], 255);
    EXPECT_NO_GL_ERROR();
}

TEST_F(Frame, ConvertColorGivesABGR)
{
    IRenderer& renderer = R();
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0xff000000u, 0xff000000u}, {0x80112233u, 0x80332211u}, {0x00ff0000u, 0x000000ffu}, {0xffffffffu, 0xffffffffu}};
    for (const auto& c : cases)
        EXPECT_EQ(renderer.ConvertColor(CColor(c.first)), c.second) << std::hex << c.first;
}

TEST_F(NoContext, ShutdownWithoutAContextShowsNothing)
{
    R().Shutdown();
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(Frame, ShutdownGivesTheWindowsDeviceContextBack)
{
    R().Shutdown();
    ASSERT_EQ(MessageBoxes().size(), 2u);
    expectBox(0, "wglMakeCurrent(NULL, NULL)", "COGLRenderer", MB_OK);
    expectBox(1, kWindowReleased, "3D", MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(ReleaseDC(m_window, m_dc), 0);  // already given back
    const COGLRenderer& r = COGLRendererProbe::Of(R());
    EXPECT_EQ(COGLRendererProbe::RenderContext(r), nullptr);
    EXPECT_EQ(COGLRendererProbe::DeviceContext(r), nullptr);
    EXPECT_EQ(R().GetDescription(), "OpenGL ");  // no context, no text
}

// A memory device context takes no window pixel format: no rendering context
// is made on it, and Shutdown deletes the device context alone.
TEST_F(NoContext, ShutdownDeletesADeviceContextWithoutWindow)
{
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(R().CreateContext(memory, 1));
    EXPECT_EQ(COGLRendererProbe::RenderContext(COGLRendererProbe::Of(R())), nullptr);
    R().Shutdown();
    ASSERT_EQ(MessageBoxes().size(), 1u);
    expectBox(0, kDeviceContextDeleted, "3D", MB_OK | MB_ICONINFORMATION);
    EXPECT_FALSE(DeleteDC(memory));  // deleted once, by Shutdown
}

// A device context without a rendering context (its creation failed, say):
// Shutdown still gives the device context back, with its message only.
TEST_F(Frame, ShutdownWithoutARenderingContextStillGivesTheDeviceContextBack)
{
    COGLRenderer& r = COGLRendererProbe::Of(R());
    HGLRC context = COGLRendererProbe::RenderContext(r);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    COGLRendererProbe::SetRenderContext(r, nullptr);
    R().Shutdown();
    ASSERT_EQ(MessageBoxes().size(), 1u);
    expectBox(0, kWindowReleased, "3D", MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(ReleaseDC(m_window, m_dc), 0);  // already given back
    EXPECT_EQ(COGLRendererProbe::DeviceContext(r), nullptr);
}

TEST_F(Frame, ShutdownReportsAFailedRelease)
{
    ASSERT_EQ(ReleaseDC(m_window, m_dc), 1);  // someone gave it back already
    R().Shutdown();
    ASSERT_EQ(MessageBoxes().size(), 2u);
    expectBox(1, kReleaseFailed, "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(COGLRendererProbe::DeviceContext(COGLRendererProbe::Of(R())), nullptr);
}

TEST_F(Frame, ShutdownTwiceShowsNothingTheSecondTime)
{
    R().Shutdown();
    velk_test::ClearMessageBoxes();
    R().Shutdown();
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(NoContext, DestructionAfterShutdownReleasesNothingAgain)
{
    HDC memory = CreateCompatibleDC(nullptr);
    R().CreateContext(memory, 1);  // no rendering context on a memory device context
    R().Shutdown();
    // A new device context: were the destructor to delete the old handle
    // again, nothing of this one must change.
    HDC other = CreateCompatibleDC(nullptr);
    m_plugin.reset();  // UnloadPlugin: the host deletes the renderer
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_EQ(velk_test::MessageBoxes().size(), 1u);  // Shutdown's one; the destructor shows nothing
}

TEST_F(Frame, DestructorClearsTheCurrentDrawableThenReleases)
{
    // Another context on the same window is current when the renderer goes.
    HGLRC mine = wglCreateContext(m_dc);
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(wglMakeCurrent(m_dc, mine));
    glViewport(0, 0, m_width, m_height);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearStencil(7);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearColor(0, 0, 1, 1);  // what the destructor's clears will use
    glClearDepth(0.5);
    glClearStencil(3);
    glFinish();
    HGLRC renderers = COGLRendererProbe::RenderContext(COGLRendererProbe::Of(R()));
    m_plugin.reset();
    EXPECT_EQ(wglGetCurrentContext(), nullptr);  // released
    EXPECT_EQ(ReleaseDC(m_window, m_dc), 0);  // given back by the destructor
    m_dc = GetDC(m_window);
    EXPECT_FALSE(wglMakeCurrent(m_dc, renderers));  // the renderer's context is deleted
    ASSERT_TRUE(wglMakeCurrent(m_dc, mine));
    const auto pixel = ReadPixel(5, 5);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[2], 255);
    GLfloat depth = 0;
    glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.5f, 1e-6);
    GLubyte stencil = 0;
    glReadPixels(5, 5, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 3) << "the stencil buffer is cleared too";
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(mine);
    EXPECT_TRUE(MessageBoxes().empty());
}
