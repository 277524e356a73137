#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

extern "C" void LoadPlugin();
extern "C" void UnloadPlugin();

namespace velk_fuzz {

namespace {
int quietBox(HWND, const char*, const char*, UINT) { return IDOK; }
HWND s_window = nullptr;

// A new context costs the driver its set-up and the compilation of its
// fixed-function shaders again, most of what a short program takes: the
// platform's context pool hands deleted contexts back, reset to a new one's
// state. One input in kFreshInputs runs on new contexts all the same, so that
// the programs also run on what a reset cannot fake. VELK_FUZZ_NEW_CONTEXTS=1
// makes every context new, to tell whether a failing input needs the pool.
constexpr unsigned kFreshInputs = 64;

bool EveryContextNew()
{
    static const bool fresh = [] {
        const char* value = std::getenv("VELK_FUZZ_NEW_CONTEXTS");
        return value != nullptr && value[0] == '1';
    }();
    return fresh;
}

// The pool for the input that starts: freshEvery 1 makes every context of
// the input new (and used once), the largest value none.
void PoolForNextInput()
{
    static unsigned inputs = 0;
    if (EveryContextNew())
        return;
    SetContextPool(++inputs % kFreshInputs == 0 ? 1u : ~0u);
}

CorvaleNS::IRenderer& MadeRenderer()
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
            // The pool first, so that the renderer's context is destroyed,
            // not cleaned: a clean draws, and at exit the driver's compiler
            // may be gone already. The kept contexts go with it.
            SetContextPool(0);
            UnloadPlugin();
            DestroyWindow(s_window);
        });
        return r;
    }();
    return *renderer;
}
} // namespace

CorvaleNS::IRenderer& Renderer()
{
    CorvaleNS::IRenderer& renderer = MadeRenderer();
    PoolForNextInput();
    return renderer;
}

HWND Window()
{
    MadeRenderer();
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
