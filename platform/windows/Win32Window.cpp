// The calls of our own on Windows; everything else is the system's.
#include "platform/Win32.h"

namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND createWindow(int width, int height, const char* title, bool visible)
{
    static ATOM windowClass = 0;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (windowClass == 0) {
        WNDCLASSA wc{};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = instance;
        wc.lpszClassName = "VelkWindow";
        windowClass = RegisterClassA(&wc);
        if (windowClass == 0)
            return nullptr;
    }
    RECT rect{0, 0, width, height};
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    AdjustWindowRect(&rect, style, FALSE);
    HWND window = CreateWindowA("VelkWindow", title, style, CW_USEDEFAULT, CW_USEDEFAULT, rect.right - rect.left,
                                rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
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
