// The calls of our own on Windows; everything else is the system's.
#include "platform/Win32.h"

namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// The client area is exactly width x height: an offscreen window is a hidden
// pop-up (a captioned window would be widened to the system's minimum
// tracking size), an on-screen one a normal overlapped window around it.
HWND createWindow(int width, int height, const char* title, bool visible)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    static ATOM windowClass = 0;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (windowClass == 0) {
        // No CS_OWNDC: GetDC hands out a common device context, which the
        // renderer gives back with ReleaseDC at shutdown (a second release
        // then fails, as the renderer's failure box expects).
        WNDCLASSA wc{};
        wc.lpfnWndProc = windowProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = "VelkWindow";
        windowClass = RegisterClassA(&wc);
        if (windowClass == 0)
            return nullptr;
    }
    const DWORD style = (visible ? WS_OVERLAPPEDWINDOW : WS_POPUP) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    RECT rect{0, 0, width, height};
    AdjustWindowRect(&rect, style, FALSE);
    const int x = visible ? CW_USEDEFAULT : 0;
    const int y = visible ? CW_USEDEFAULT : 0;
    HWND window = CreateWindowA("VelkWindow", title, style, x, y, rect.right - rect.left, rect.bottom - rect.top,
                                nullptr, nullptr, instance, nullptr);
    if (window && visible)
        ShowWindow(window, SW_SHOW);
    return window;
}

} // namespace

extern "C" HWND CreateOffscreenWindow(int width, int height)
{
    return createWindow(width, height, "VelkOpenGL", false);
}

extern "C" HWND CreateScreenWindow(int width, int height, const char* title)
{
    return createWindow(width, height, title ? title : "VelkOpenGL", true);
}
