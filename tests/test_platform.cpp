// The platform layer's own calls: device contexts, pixel formats, contexts,
// message boxes and the test hooks.
#include "platform/GL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
    EXPECT_FALSE(DeleteDC(dc));            // a window's DC is released, not deleted
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);  // not this window's
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(ReleaseDC(window, dc), 0);   // stale handle
    EXPECT_EQ(WindowFromDC(dc), nullptr);

    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(WindowFromDC(memory), nullptr);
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
    EXPECT_GE(got.cRedBits, 8);
    EXPECT_TRUE(SetPixelFormat(dc, format, &pfd));
    EXPECT_TRUE(SetPixelFormat(dc, format, &pfd));  // the same again is fine
    const int other = format == 1 ? 2 : 1;
    EXPECT_FALSE(SetPixelFormat(dc, other, &pfd));  // a window's format is set once
    EXPECT_FALSE(SetPixelFormat(dc, 0, &pfd));
    EXPECT_EQ(ChoosePixelFormat(nullptr, &pfd), 0);
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

TEST(PlatformContexts, CreateMakeCurrentSwapDelete)
{
    HWND window = CreateOffscreenWindow(16, 8);
    HDC dc = GetDC(window);
    EXPECT_EQ(wglCreateContext(dc), nullptr);  // no pixel format yet
    const PIXELFORMATDESCRIPTOR pfd = request();
    SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    EXPECT_EQ(wglGetCurrentContext(), context);
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 8);
    EXPECT_TRUE(SwapBuffers(dc));
    EXPECT_NE(wglGetProcAddress("glBindBufferARB"), nullptr);
    EXPECT_TRUE(wglDeleteContext(context));  // current: released first
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_FALSE(wglMakeCurrent(dc, context));
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    ReleaseDC(window, dc);
    DestroyWindow(window);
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
    SetProcAddressHook(&hideBuffers);
    EXPECT_EQ(wglGetProcAddress("glGenBuffersARB"), nullptr);
    EXPECT_NE(wglGetProcAddress("glBindBufferARB"), nullptr);
    SetProcAddressHook(nullptr);
    EXPECT_NE(wglGetProcAddress("glGenBuffersARB"), nullptr);
    EXPECT_EQ(wglGetProcAddress(nullptr), nullptr);
}
