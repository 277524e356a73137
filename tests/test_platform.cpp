// The platform layer's own calls: device contexts, pixel formats, contexts,
// message boxes and the test hooks.
#include "platform/GL.h"
#include "support/GLState.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

using velk_test::Integer;

namespace {

PIXELFORMATDESCRIPTOR request()
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 32;
    pfd.cStencilBits = 32;
    return pfd;
}

std::string utf8(const char* text)
{
    char out[256];
    Cp1252ToUtf8(text, out, sizeof out);
    return out;
}

std::string g_lastText;
unsigned g_lastStyle = 0;
int recordingBox(HWND, const char* text, const char*, UINT style)
{
    g_lastText = text;
    g_lastStyle = style;
    return 7;
}

PROC hideBuffers(const char* name, PROC found)
{
    return std::strcmp(name, "glGenBuffersARB") == 0 ? nullptr : found;
}

} // namespace

TEST(PlatformDeviceContexts, WindowAndMemoryContexts)
{
    HWND window = CreateOffscreenWindow(16, 8);
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), window);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(ReleaseDC(window, dc), 0);  // stale handle
    EXPECT_EQ(WindowFromDC(dc), nullptr);
    // The device context knows its window: the one given is not checked.
    HDC second = GetDC(window);
    EXPECT_EQ(ReleaseDC(nullptr, second), 1);
    // Deleted instead of released, it is gone all the same.
    HDC third = GetDC(window);
    EXPECT_TRUE(DeleteDC(third));
    EXPECT_EQ(ReleaseDC(window, third), 0);
    EXPECT_FALSE(DeleteDC(third));

    HDC memory = CreateCompatibleDC(nullptr);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(WindowFromDC(memory), nullptr);
    EXPECT_EQ(ReleaseDC(nullptr, memory), 0);  // deleted, not released
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_FALSE(DeleteDC(memory));
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(GetDC(window), nullptr);
    EXPECT_EQ(CreateOffscreenWindow(0, 8), nullptr);
}

TEST(PlatformPixelFormats, ClosestMatchAndSetOnce)
{
    HWND window = CreateOffscreenWindow(16, 8);
    HDC dc = GetDC(window);
    const PIXELFORMATDESCRIPTOR pfd = request();
    const int format = ChoosePixelFormat(dc, &pfd);
    ASSERT_GT(format, 0);
    PIXELFORMATDESCRIPTOR got{};
    EXPECT_GT(DescribePixelFormat(dc, format, sizeof got, &got), 0);
    EXPECT_EQ(got.cDepthBits, 24);  // the most llvmpipe has with a stencil buffer
    EXPECT_EQ(got.cStencilBits, 8);
    EXPECT_TRUE(SetPixelFormat(dc, format, &pfd));
    EXPECT_TRUE(SetPixelFormat(dc, format, &pfd));  // the same again is fine
    const int other = format == 1 ? 2 : 1;
    EXPECT_FALSE(SetPixelFormat(dc, other, &pfd));  // a window's format is set once
    EXPECT_FALSE(SetPixelFormat(dc, 0, &pfd));
    EXPECT_EQ(ChoosePixelFormat(nullptr, &pfd), 0);
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

// What Windows drivers answer: the desktop's 8 bits per channel, colour bits
// counting alpha, then the buffers asked for.
TEST(PlatformPixelFormats, ChoosesAsWindowsDriversDo)
{
    struct Case {
        BYTE color, alpha, depth, stencil;  // asked
        BYTE red, gotAlpha, gotDepth, gotStencil;  // chosen (green and blue as red)
    };
    const Case cases[] = {
        {32, 0, 32, 32, 8, 8, 24, 8},  // the renderer's request: RGBA8, not 10-bit colour with 2 of alpha
        {32, 8, 24, 8, 8, 8, 24, 8},
        {24, 0, 24, 0, 8, 0, 24, 0},   // no alpha asked for or counted
        {24, 8, 16, 0, 8, 0, 16, 0},   // alpha asked for does not outweigh exact colour bits
        {32, 0, 16, 0, 8, 8, 16, 0},
        {16, 0, 16, 0, 8, 0, 16, 0},   // the desktop's channels, the fewest bits above
        {32, 0, 0, 0, 8, 8, 0, 0},
    };
    // Twice over, each time on new windows: the second round's answers are
    // the ones the layer remembered, and must be those of the request made.
    for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
        HWND window = CreateOffscreenWindow(16, 8);
        HDC dc = GetDC(window);
        PIXELFORMATDESCRIPTOR pfd = request();
        pfd.cColorBits = c.color;
        pfd.cAlphaBits = c.alpha;
        pfd.cDepthBits = c.depth;
        pfd.cStencilBits = c.stencil;
        const int format = ChoosePixelFormat(dc, &pfd);
        PIXELFORMATDESCRIPTOR got{};
        ASSERT_GT(DescribePixelFormat(dc, format, sizeof got, &got), 0) << int(c.color);
        const std::string request = "round " + std::to_string(round) + ": " + std::to_string(c.color) + "/" + std::to_string(c.alpha) + "/" +
                                    std::to_string(c.depth) + "/" + std::to_string(c.stencil);
        EXPECT_EQ(got.cRedBits, c.red) << request;
        EXPECT_EQ(got.cGreenBits, c.red) << request;
        EXPECT_EQ(got.cBlueBits, c.red) << request;
        EXPECT_EQ(got.cAlphaBits, c.gotAlpha) << request;
        EXPECT_EQ(got.cColorBits, 3 * c.red + c.gotAlpha) << request;  // alpha counted, as Windows does
        EXPECT_EQ(got.cDepthBits, c.gotDepth) << request;
        EXPECT_EQ(got.cStencilBits, c.gotStencil) << request;
        ReleaseDC(window, dc);
        DestroyWindow(window);
    }
}

// On screen (an X11 window on Linux) the same request gets the same format.
TEST(PlatformPixelFormats, ScreenWindowGetsEightBitsPerChannelToo)
{
    HWND window = CreateScreenWindow(32, 16, "pixel format");
    if (window == nullptr)
        GTEST_SKIP() << "no display";
    HDC dc = GetDC(window);
    const PIXELFORMATDESCRIPTOR pfd = request();
    const int format = ChoosePixelFormat(dc, &pfd);
    PIXELFORMATDESCRIPTOR got{};
    ASSERT_GT(DescribePixelFormat(dc, format, sizeof got, &got), 0);
    EXPECT_EQ(got.cColorBits, 32);
    EXPECT_EQ(got.cAlphaBits, 8);
    EXPECT_EQ(got.cDepthBits, 24);
    EXPECT_EQ(got.cStencilBits, 8);
    ASSERT_TRUE(SetPixelFormat(dc, format, &pfd));
    HGLRC context = wglCreateContext(dc);
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    for (GLenum bits : {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS}) {
        GLint value = -1;
        glGetIntegerv(bits, &value);
        EXPECT_EQ(value, 8) << std::hex << bits;
    }
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

// A memory device context takes no window pixel format, so no context.
TEST(PlatformPixelFormats, MemoryDeviceContextTakesNoWindowFormat)
{
    HWND window = CreateOffscreenWindow(16, 8);
    HDC dc = GetDC(window);
    const PIXELFORMATDESCRIPTOR pfd = request();
    const int format = ChoosePixelFormat(dc, &pfd);
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(ChoosePixelFormat(memory, &pfd), 0);
    EXPECT_FALSE(SetPixelFormat(memory, format, &pfd));
    EXPECT_EQ(wglCreateContext(memory), nullptr);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

namespace {

// An offscreen window with a device context and, when asked, a pixel format.
struct Surface {
    HWND window = nullptr;
    HDC dc = nullptr;
    explicit Surface(int format = -1)  // -1: the closest to the renderer's request, 0: none
    {
        window = CreateOffscreenWindow(16, 8);
        dc = GetDC(window);
        const PIXELFORMATDESCRIPTOR pfd = request();
        if (format < 0)
            format = ChoosePixelFormat(dc, &pfd);
        if (format > 0)
            SetPixelFormat(dc, format, &pfd);
    }
    ~Surface()
    {
        ReleaseDC(window, dc);
        DestroyWindow(window);
    }
    int Format() const
    {
        const PIXELFORMATDESCRIPTOR pfd = request();
        return ChoosePixelFormat(dc, &pfd);
    }
};

} // namespace

TEST(PlatformContexts, CreateMakeCurrentSwapDelete)
{
    HWND window = CreateOffscreenWindow(16, 8);
    HDC dc = GetDC(window);
    EXPECT_EQ(wglCreateContext(dc), nullptr);  // no pixel format yet
    const PIXELFORMATDESCRIPTOR pfd = request();
    SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(wglGetProcAddress("glBindBufferARB"), nullptr);  // no context current yet
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    EXPECT_EQ(wglGetCurrentContext(), context);
    EXPECT_EQ(wglGetCurrentDC(), dc);
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 8);
    EXPECT_TRUE(SwapBuffers(dc));
    EXPECT_NE(wglGetProcAddress("glBindBufferARB"), nullptr);
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    EXPECT_FALSE(wglMakeCurrent(nullptr, nullptr));  // nothing left to release
    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_FALSE(wglMakeCurrent(dc, context));
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

TEST(PlatformContexts, DeletingTheCurrentContextReleasesItFirst)
{
    Surface surface;
    HGLRC context = wglCreateContext(surface.dc);
    ASSERT_TRUE(wglMakeCurrent(surface.dc, context));
    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(glGetString(GL_VERSION), nullptr);
}

namespace {

// The ways a wglMakeCurrent fails on Windows, each given a current context
// first; the context to make current is `context` unless the case replaces it.
enum class BadMakeCurrent { StaleContext, UnknownDeviceContext, NoPixelFormat, OtherPixelFormat, MemoryDeviceContext };

const BadMakeCurrent kBadMakeCurrents[] = {BadMakeCurrent::StaleContext, BadMakeCurrent::UnknownDeviceContext,
                                           BadMakeCurrent::NoPixelFormat, BadMakeCurrent::OtherPixelFormat,
                                           BadMakeCurrent::MemoryDeviceContext};

// Makes the failing call of the case with `current` current; returns its result.
BOOL makeCurrentBadly(BadMakeCurrent bad, const Surface& current, HGLRC context)
{
    switch (bad) {
    case BadMakeCurrent::StaleContext: {
        HGLRC stale = wglCreateContext(current.dc);
        wglDeleteContext(stale);
        return wglMakeCurrent(current.dc, stale);
    }
    case BadMakeCurrent::UnknownDeviceContext:
        // Not a released handle: Windows hands those out again.
        return wglMakeCurrent(reinterpret_cast<HDC>(~std::uintptr_t(0xF)), context);
    case BadMakeCurrent::NoPixelFormat: {
        Surface bare(0);
        return wglMakeCurrent(bare.dc, context);
    }
    case BadMakeCurrent::OtherPixelFormat: {
        Surface other(current.Format() == 1 ? 2 : 1);
        return wglMakeCurrent(other.dc, context);
    }
    case BadMakeCurrent::MemoryDeviceContext: {
        HDC memory = CreateCompatibleDC(nullptr);
        const BOOL result = wglMakeCurrent(memory, context);
        DeleteDC(memory);
        return result;
    }
    }
    return TRUE;
}

} // namespace

TEST(PlatformContexts, MakeCurrentNeedsTheContextsPixelFormat)
{
    for (BadMakeCurrent bad : kBadMakeCurrents) {
        Surface surface;
        HGLRC context = wglCreateContext(surface.dc);
        ASSERT_TRUE(wglMakeCurrent(surface.dc, context));
        EXPECT_FALSE(makeCurrentBadly(bad, surface, context)) << int(bad);
        // The same pixel format on another window is fine.
        Surface same;
        EXPECT_TRUE(wglMakeCurrent(same.dc, context)) << int(bad);
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
    }
}

TEST(PlatformContexts, FailedMakeCurrentLeavesNoContextCurrent)
{
    for (BadMakeCurrent bad : kBadMakeCurrents) {
        Surface surface;
        HGLRC context = wglCreateContext(surface.dc);
        ASSERT_TRUE(wglMakeCurrent(surface.dc, context));
        makeCurrentBadly(bad, surface, context);
        EXPECT_EQ(wglGetCurrentContext(), nullptr) << int(bad);
        EXPECT_EQ(glGetString(GL_VERSION), nullptr) << int(bad);
        wglDeleteContext(context);
    }
}

TEST(PlatformContexts, ContextCurrentOnAnotherThreadIsNeitherTakenNorDeleted)
{
    Surface surface;
    HGLRC context = wglCreateContext(surface.dc);
    ASSERT_TRUE(wglMakeCurrent(surface.dc, context));
    BOOL taken = TRUE, deleted = TRUE;
    HGLRC currentThere = context;
    std::thread([&] {
        taken = wglMakeCurrent(surface.dc, context);
        currentThere = wglGetCurrentContext();
        deleted = wglDeleteContext(context);
    }).join();
    EXPECT_FALSE(taken);
    EXPECT_EQ(currentThere, nullptr);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(wglGetCurrentContext(), context);  // still current here, and working
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GLubyte pixel[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[1], 255);
    // Released here, the other thread may delete it.
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    std::thread([&] { deleted = wglDeleteContext(context); }).join();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(wglMakeCurrent(surface.dc, context));
}

TEST(PlatformMessageBoxes, Cp1252BecomesUtf8)
{
    EXPECT_EQ(utf8("Lib\xE9ration du contexte de fen\xEAtre rat\xE9."), "Libération du contexte de fenêtre raté.");
    EXPECT_EQ(utf8("\x80 \x93x\x94"), "€ “x”");
    EXPECT_EQ(utf8("plain"), "plain");
    EXPECT_EQ(Cp1252ToUtf8("\xE9", nullptr, 0), 2u);
    char small[3];
    EXPECT_EQ(Cp1252ToUtf8("abcdef", small, sizeof small), 6u);
    EXPECT_STREQ(small, "ab");
}

TEST(PlatformMessageBoxes, DefaultPrintsAndNeverBlocks)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Lib\xE9ration", "3D", MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[3D] Libération\n");
}

TEST(PlatformMessageBoxes, HandlerSeesEachBox)
{
    SetMessageBoxHandler(&recordingBox);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_ICONINFORMATION), 7);
    SetMessageBoxHandler(nullptr);
    EXPECT_EQ(g_lastText, "text");
    EXPECT_EQ(g_lastStyle, MB_ICONINFORMATION);
}

TEST(PlatformHooks, ProcAddressHookCanHideAnEntryPoint)
{
    Surface surface;  // entry points are those of the current context
    HGLRC context = wglCreateContext(surface.dc);
    ASSERT_TRUE(wglMakeCurrent(surface.dc, context));
    SetProcAddressHook(&hideBuffers);
    EXPECT_EQ(wglGetProcAddress("glGenBuffersARB"), nullptr);
    EXPECT_NE(wglGetProcAddress("glBindBufferARB"), nullptr);
    SetProcAddressHook(nullptr);
    EXPECT_NE(wglGetProcAddress("glGenBuffersARB"), nullptr);
    EXPECT_EQ(wglGetProcAddress(nullptr), nullptr);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
}

namespace {

class PlatformRenderer : public velk_test::RendererTest {
protected:
    bool MakesContext() const override { return false; }
};

} // namespace

// The descriptor the renderer hands to ChoosePixelFormat and SetPixelFormat,
// every field of it, and the framebuffer it gets.
TEST_F(PlatformRenderer, RendererAsksForItsFixedFormatAndGetsEightBitsPerChannel)
{
    const unsigned chooseCalls = GetPixelFormatRecord(PIXEL_FORMAT_CHOOSE).calls;
    const unsigned setCalls = GetPixelFormatRecord(PIXEL_FORMAT_SET).calls;
    ASSERT_TRUE(R().CreateContext(m_dc, 0));
    const PixelFormatRecord chosen = GetPixelFormatRecord(PIXEL_FORMAT_CHOOSE);
    const PixelFormatRecord set = GetPixelFormatRecord(PIXEL_FORMAT_SET);
    EXPECT_EQ(chosen.calls, chooseCalls + 1);
    EXPECT_EQ(set.calls, setCalls + 1);
    EXPECT_EQ(chosen.dc, m_dc);
    EXPECT_EQ(set.dc, m_dc);
    EXPECT_GT(chosen.format, 0);
    EXPECT_EQ(set.format, chosen.format);  // the format chosen is the one set

    PIXELFORMATDESCRIPTOR expected;
    std::memset(&expected, 0, sizeof expected);  // every field not named below is 0
    expected.nSize = 40;
    expected.nVersion = 1;
    expected.dwFlags = 0x25;  // PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER
    expected.iPixelType = PFD_TYPE_RGBA;
    expected.cColorBits = 32;
    expected.cDepthBits = 32;
    expected.cStencilBits = 32;  // as many as the depth bits, not 8
    expected.iLayerType = PFD_MAIN_PLANE;
    for (const PixelFormatRecord* record : {&chosen, &set}) {
        const PIXELFORMATDESCRIPTOR& got = record->descriptor;
        const char* call = record == &chosen ? "ChoosePixelFormat" : "SetPixelFormat";
        EXPECT_EQ(got.nSize, expected.nSize) << call;
        EXPECT_EQ(got.nVersion, expected.nVersion) << call;
        EXPECT_EQ(got.dwFlags, expected.dwFlags) << call;
        EXPECT_EQ(got.cColorBits, expected.cColorBits) << call;
        EXPECT_EQ(got.cDepthBits, expected.cDepthBits) << call;
        EXPECT_EQ(got.cStencilBits, expected.cStencilBits) << call;
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof expected), 0) << call << ": another field is not 0";
    }

    // 8 bits of red, green, blue and alpha: not 10-bit colour with 2 of alpha.
    EXPECT_EQ(Integer(GL_RED_BITS), 8);
    EXPECT_EQ(Integer(GL_GREEN_BITS), 8);
    EXPECT_EQ(Integer(GL_BLUE_BITS), 8);
    EXPECT_EQ(Integer(GL_ALPHA_BITS), 8);
    EXPECT_EQ(Integer(GL_DEPTH_BITS), 24);
    EXPECT_EQ(Integer(GL_STENCIL_BITS), 8);
    // A cleared alpha of 100 reads back as 100.
    R().SetViewport(m_width, m_height);
    R().SetClearColor(10, 20, 30, 100);
    R().Clear();
    const auto pixel = velk_test::ReadPixel(3, 3);
    EXPECT_EQ(pixel[0], 10);
    EXPECT_EQ(pixel[1], 20);
    EXPECT_EQ(pixel[2], 30);
    EXPECT_EQ(pixel[3], 100);
}
