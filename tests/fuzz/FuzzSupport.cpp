#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

extern "C" void LoadPlugin();
extern "C" void UnloadPlugin();

namespace velk_fuzz {

namespace {
int quietBox(HWND, const char*, const char*, UINT) { return IDOK; }
HWND s_window = nullptr;
} // namespace

CorvaleNS::IRenderer& Renderer()
{
    static CorvaleNS::IRenderer* renderer = [] {
        SetMessageBoxHandler(&quietBox);
        LoadPlugin();
        CorvaleNS::IRenderer* r = CorvaleNS::IRenderer::Get();
        HWND window = CreateOffscreenWindow(64, 64);
        HDC dc = GetDC(window);
        if (!r || !window || !dc)
            Fail("no renderer or window");
        r->CreateContext(dc, 1);
        r->DetectCapabilities();
        r->SetViewport(64, 64);
        // A drawn frame: the captures read defined pixels.
        r->SetClearColor(40, 80, 120, 255);
        r->Clear();
        NoGLError();
        // The renderer goes as a host lets it go, so that nothing of ours is
        // left for the leak checkers at exit.
        s_window = window;
        std::atexit([] {
            UnloadPlugin();
            DestroyWindow(s_window);
        });
        return r;
    }();
    return *renderer;
}

HWND Window()
{
    Renderer();
    return s_window;
}

bool NoGLError()
{
    bool none = true;
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
        none = false;
    return none;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "velk fuzz: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

} // namespace velk_fuzz
