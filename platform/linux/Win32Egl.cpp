// The Win32 window-system calls over EGL.
//
// Handles are small integers disguised as pointers and looked up in tables,
// so a stale or foreign handle is answered with a failure, as on Windows,
// instead of being dereferenced.
#include "platform/Win32.h"
#include "platform/linux/ContextReset.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#if defined(VELK_HAVE_X11)
#  include "platform/linux/X11Window.h"
#endif

#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct Window {
    EGLDisplay display = EGL_NO_DISPLAY;
    int width = 0;
    int height = 0;
    int format = 0;                     // 0 until SetPixelFormat
    EGLSurface surface = EGL_NO_SURFACE;
    bool screen = false;                // an X11 window rather than a pbuffer
    unsigned long xwindow = 0;
    unsigned long visual = 0;           // the X visual the window was made with
    std::string title;
    std::deque<EGLSync> frames;         // a pbuffer's presented frames still in flight
};

struct DeviceContext {
    HWND window = nullptr;              // null for a memory device context
    EGLDisplay display = EGL_NO_DISPLAY;
};

struct Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    int format = 0;                     // the pixel format it was made for
    std::thread::id thread;             // the thread it is current on, if any
    HDC dc = nullptr;                   // ... with this device context
    bool bound = false;                 // made current at least once
    bool fit = false;                   // from the pool: fitted to its surface when next made current
    bool once = false;                  // made new on the pool's turn: destroyed when deleted
    unsigned lives = 0;                 // times the pool has handed it back
    velk_platform::InitialValues initial;  // what its first binding chose
    velk_platform::ResetMarks marks;    // what its earlier resets deleted
};

// A context wglDeleteContext kept for the pool.
struct KeptContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    int format = 0;
    bool bound = false;
    unsigned lives = 0;
    velk_platform::InitialValues initial;
    velk_platform::ResetMarks marks;
};

// A ChoosePixelFormat answer kept: the answer depends only on the display's
// configurations and the descriptor, and scoring every configuration costs
// about a tenth of a millisecond, paid by every new context otherwise.
struct ChosenFormat {
    EGLDisplay display = EGL_NO_DISPLAY;
    PIXELFORMATDESCRIPTOR descriptor{};
    int format = 0;
};

struct State {
    std::mutex mutex;
    std::uintptr_t nextHandle = 0x100;
    std::map<HWND, Window> windows;
    std::map<HDC, DeviceContext> dcs;
    std::map<HGLRC, Context> contexts;
    EGLDisplay surfaceless = EGL_NO_DISPLAY;
    std::vector<EGLConfig> configs;     // pixel format n is configs[n - 1]
    EGLDisplay x11 = EGL_NO_DISPLAY;    // screen windows have a display of their own
    std::vector<EGLConfig> x11Configs;  // ... and their own list of pixel formats
    MessageBoxHandler messageBoxHandler = nullptr;
    ProcAddressHook procHook = nullptr;
    std::vector<ChosenFormat> answers;  // ChoosePixelFormat's, the latest last
    PixelFormatRecord chosen{};         // the last ChoosePixelFormat call
    PixelFormatRecord set{};            // the last SetPixelFormat call
    unsigned poolFreshEvery = 0;        // 0: no pool
    unsigned poolCreates = 0;           // wglCreateContext calls since the pool was turned on
    std::vector<KeptContext> pool;
    std::map<int, EGLSurface> scratch;  // the pool's 1x1 pbuffers, per pixel format
    ContextPoolRecord poolRecord{};
};

State& state()
{
    static State s;
    return s;
}

template <typename H>
H newHandle(State& s)
{
    return reinterpret_cast<H>(s.nextHandle++);
}

// The opening of every call: the tables locked for the whole call, and a
// handle's record looked up in them; null for a handle they do not hold, so
// that a stale handle fails as on Windows instead of being dereferenced.
class CLockedState {
public:
    CLockedState() : m_state(state()), m_lock(m_state.mutex) {}

    State& operator*() { return m_state; }
    State* operator->() { return &m_state; }

    Window* Find(HWND window) { return find(m_state.windows, window); }
    DeviceContext* Find(HDC dc) { return find(m_state.dcs, dc); }
    Context* Find(HGLRC context) { return find(m_state.contexts, context); }

private:
    template <typename Map, typename Handle>
    static typename Map::mapped_type* find(Map& map, Handle handle)
    {
        auto it = map.find(handle);
        return it == map.end() ? nullptr : &it->second;
    }

    State& m_state;
    std::lock_guard<std::mutex> m_lock;
};

// The RGB configurations of a display that render OpenGL into the given kind
// of surface, in the display's order.
std::vector<EGLConfig> openglConfigs(EGLDisplay display, EGLint surfaceBit)
{
    std::vector<EGLConfig> result;
    EGLint count = 0;
    eglGetConfigs(display, nullptr, 0, &count);
    std::vector<EGLConfig> all(static_cast<std::size_t>(count));
    eglGetConfigs(display, all.data(), count, &count);
    for (EGLConfig config : all) {
        EGLint renderable = 0, surfaces = 0, colorType = 0;
        eglGetConfigAttrib(display, config, EGL_RENDERABLE_TYPE, &renderable);
        eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &surfaces);
        eglGetConfigAttrib(display, config, EGL_COLOR_BUFFER_TYPE, &colorType);
        if ((renderable & EGL_OPENGL_BIT) && (surfaces & surfaceBit) && colorType == EGL_RGB_BUFFER)
            result.push_back(config);
    }
    return result;
}

EGLDisplay surfacelessDisplay(State& s)
{
    if (s.surfaceless != EGL_NO_DISPLAY)
        return s.surfaceless;
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = EGL_NO_DISPLAY;
    if (getPlatformDisplay)
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return EGL_NO_DISPLAY;
    s.surfaceless = display;
    s.configs = openglConfigs(display, EGL_PBUFFER_BIT);
    return display;
}

#if defined(VELK_HAVE_X11)
// The EGL display of the X server, for screen windows; its pixel formats are
// the configurations that can draw into an X window.
EGLDisplay x11Display(State& s)
{
    if (s.x11 != EGL_NO_DISPLAY)
        return s.x11;
    void* xdisplay = velk_x11::Display();
    if (xdisplay == nullptr)
        return EGL_NO_DISPLAY;
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return EGL_NO_DISPLAY;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_X11_KHR, xdisplay, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return EGL_NO_DISPLAY;
    s.x11Configs = openglConfigs(display, EGL_WINDOW_BIT);
    if (s.x11Configs.empty())
        return EGL_NO_DISPLAY;
    s.x11 = display;
    return display;
}
#endif

std::vector<EGLConfig>& configsOf(State& s, EGLDisplay display)
{
    return display != EGL_NO_DISPLAY && display == s.x11 ? s.x11Configs : s.configs;
}

EGLint attrib(EGLDisplay display, EGLConfig config, EGLint name)
{
    EGLint value = 0;
    eglGetConfigAttrib(display, config, name, &value);
    return value;
}

// How well a configuration answers a request, compared as a tuple (the
// greater the better). It follows what Windows drivers answer:
// - ChoosePixelFormat offers the desktop's formats, 8 bits of red, green
//   and blue (deeper or shallower ones come only through the pixel-format
//   extension): those come first;
// - colour bits count alpha, as Windows describes its formats (a 32-bit
//   format is 8 bits each of red, green, blue and alpha): the nearest to
//   those asked, the most there are when the request exceeds them, else the
//   fewest above;
// - then alpha bits when asked for (they do not outweigh the colour bits:
//   24 colour bits with 8 of alpha asked get 24 bits without alpha);
// - every buffer asked for present (a stencil buffer matters more than
//   depth bits), then the depth and stencil sizes nearest to those asked;
// - the fewest depth and stencil bits above those, then one sample per pixel.
// The renderer's request (32 colour, 32 depth, 32 stencil bits) thus gets
// 8 bits per channel with 8 of alpha, 24 depth and 8 stencil bits.
using FormatScore = std::tuple<int, int, int, int, int, int, int, int>;

FormatScore formatScore(EGLDisplay display, EGLConfig config, const PIXELFORMATDESCRIPTOR& pfd)
{
    const int red = attrib(display, config, EGL_RED_SIZE);
    const int green = attrib(display, config, EGL_GREEN_SIZE);
    const int blue = attrib(display, config, EGL_BLUE_SIZE);
    const int alpha = attrib(display, config, EGL_ALPHA_SIZE);
    const int depth = attrib(display, config, EGL_DEPTH_SIZE);
    const int stencil = attrib(display, config, EGL_STENCIL_SIZE);
    const int samples = attrib(display, config, EGL_SAMPLES);
    const int color = red + green + blue + alpha;
    const bool desktop = red == 8 && green == 8 && blue == 8;
    const int present = (pfd.cDepthBits == 0 || depth > 0) + (pfd.cStencilBits == 0 || stencil > 0);
    auto reach = [](int have, int want) { return have < want ? have : want; };
    auto over = [](int have, int want) { return have > want ? have - want : 0; };
    return FormatScore(desktop, reach(color, pfd.cColorBits), -over(color, pfd.cColorBits),
                       reach(alpha, pfd.cAlphaBits), present, reach(depth, pfd.cDepthBits) + reach(stencil, pfd.cStencilBits),
                       -(over(depth, pfd.cDepthBits) + over(stencil, pfd.cStencilBits)), -samples);
}

EGLConfig configOf(State& s, EGLDisplay display, int format)
{
    const std::vector<EGLConfig>& configs = configsOf(s, display);
    if (format < 1 || static_cast<std::size_t>(format) > configs.size())
        return nullptr;
    return configs[static_cast<std::size_t>(format - 1)];
}

// The window surface of a screen window. EGL draws into an X window only
// with the visual of the chosen configuration: a window made with another
// visual is made again with that one.
EGLSurface screenSurface(Window& w, EGLConfig config)
{
#if defined(VELK_HAVE_X11)
    void* xdisplay = velk_x11::Display();
    const unsigned long visual = static_cast<unsigned long>(attrib(w.display, config, EGL_NATIVE_VISUAL_ID));
    if (visual != 0 && visual != w.visual) {
        const unsigned long replacement = velk_x11::CreateWindow(xdisplay, w.width, w.height, w.title.c_str(), visual);
        if (replacement == 0)
            return EGL_NO_SURFACE;
        velk_x11::DestroyWindow(xdisplay, w.xwindow);
        w.xwindow = replacement;
        w.visual = visual;
    }
    return eglCreateWindowSurface(w.display, config, static_cast<EGLNativeWindowType>(w.xwindow), nullptr);
#else
    (void)w;
    (void)config;
    return EGL_NO_SURFACE;
#endif
}

// A pbuffer's swap does nothing at all: the frame's commands would stay
// queued, and a host that presents without ever reading back would pile up
// frames in the driver without bound (hundreds of megabytes in a few
// thousand frames). A window's swap hands the frame over and waits while two
// earlier ones are still being drawn; a pbuffer's present does the same with
// a fence per frame (making the fence flushes the frame's commands).
constexpr std::size_t kFramesInFlight = 2;

void paceFrame(Window& w)
{
    while (w.frames.size() >= kFramesInFlight) {
        eglClientWaitSync(w.display, w.frames.front(), EGL_SYNC_FLUSH_COMMANDS_BIT, EGL_FOREVER);
        eglDestroySync(w.display, w.frames.front());
        w.frames.pop_front();
    }
    const EGLSync fence = eglCreateSync(w.display, EGL_SYNC_FENCE, nullptr);
    if (fence != EGL_NO_SYNC)
        w.frames.push_back(fence);
    else
        eglWaitClient();  // no fence to be had: the frame is finished now instead
}

void forgetFrames(Window& w)
{
    for (EGLSync fence : w.frames)
        eglDestroySync(w.display, fence);
    w.frames.clear();
}

// A new window entry on display, with its handle.
std::pair<HWND, Window&> addWindow(State& s, EGLDisplay display, int width, int height)
{
    HWND handle = newHandle<HWND>(s);
    Window& w = s.windows[handle];
    w.display = display;
    w.width = width;
    w.height = height;
    return {handle, w};
}

// Forgets which context is current on this thread (before another one is).
void releaseCurrentRecord(State& s)
{
    const std::thread::id self = std::this_thread::get_id();
    for (auto& entry : s.contexts)
        if (entry.second.thread == self) {
            entry.second.thread = std::thread::id();
            entry.second.dc = nullptr;
        }
}

// Leaves this thread with no current context.
void releaseCurrent(State& s)
{
    releaseCurrentRecord(s);
    EGLDisplay current = eglGetCurrentDisplay();
    if (current != EGL_NO_DISPLAY)
        eglMakeCurrent(current, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// A kept context of the display and pixel format under a new handle, to be
// fitted to its surface when it is made current; null when the pool has
// none or is off. `fresh` says whether this call is the one in freshEvery
// that makes a new context.
HGLRC takeFromPool(State& s, EGLDisplay display, int format, bool& fresh)
{
    fresh = false;
    if (s.poolFreshEvery == 0)
        return nullptr;
    if (++s.poolCreates % s.poolFreshEvery == 0) {
        fresh = true;
        return nullptr;
    }
    for (auto kept = s.pool.rbegin(); kept != s.pool.rend(); ++kept) {
        if (kept->display != display || kept->format != format)
            continue;
        // Long-lived contexts have made the driver crash in a draw, after
        // twenty thousand programs and more on one (never within a
        // thousand): after kLives lives a kept context makes way for a new
        // one. Not much sooner: a new context compiles every shader variant
        // again, seconds of work.
        constexpr unsigned kLives = 1000;
        if (kept->lives >= kLives) {
            eglDestroyContext(kept->display, kept->context);
            s.pool.erase(std::next(kept).base());
            return nullptr;
        }
        HGLRC handle = newHandle<HGLRC>(s);
        Context& c = s.contexts[handle];
        c.display = kept->display;
        c.context = kept->context;
        c.format = kept->format;
        c.bound = kept->bound;
        c.fit = kept->bound;  // one never made current is as new already
        c.initial = kept->initial;
        c.marks = kept->marks;
        c.lives = kept->lives + 1;
        s.pool.erase(std::next(kept).base());
        ++s.poolRecord.recycled;
        return handle;
    }
    return nullptr;
}

// A 1x1 pbuffer of the display and pixel format, made once, on which a
// context not current anywhere is cleaned (its last draw needs a surface);
// none for the screen display, whose formats are for windows.
EGLSurface scratchSurface(State& s, EGLDisplay display, int format)
{
    if (display != s.surfaceless)
        return EGL_NO_SURFACE;
    auto found = s.scratch.find(format);
    if (found != s.scratch.end())
        return found->second;
    EGLConfig config = configOf(s, display, format);
    const EGLint attributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    const EGLSurface surface = config ? eglCreatePbufferSurface(display, config, attributes) : EGL_NO_SURFACE;
    s.scratch[format] = surface;
    return surface;
}

// The first half of the pool's reset, run on a context being deleted: true
// when it is clean and may be kept. A context not current here is made
// current on the scratch surface (it is current on no other thread), and the
// thread's own current context is given back after.
bool cleanForPool(State& s, Context& record)
{
    const EGLContext previous = eglGetCurrentContext();
    const bool borrowed = previous != record.context;
    const EGLDisplay previousDisplay = eglGetCurrentDisplay();
    const EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
    const EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
    const EGLSurface scratch = borrowed ? scratchSurface(s, record.display, record.format) : EGL_NO_SURFACE;
    if (borrowed && !eglMakeCurrent(record.display, scratch, scratch, record.context))
        return false;
    const bool clean = velk_platform::CleanForReuse(record.marks, record.initial);
    if (borrowed) {
        if (previous != EGL_NO_CONTEXT)
            eglMakeCurrent(previousDisplay, previousDraw, previousRead, previous);
        else
            eglMakeCurrent(record.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    return clean;
}

// The closest of the device context's formats, 0 when none fits.
int choosePixelFormat(State& s, HDC dc, const PIXELFORMATDESCRIPTOR* pfd)
{
    auto it = s.dcs.find(dc);
    if (it == s.dcs.end() || it->second.window == nullptr || pfd == nullptr || !(pfd->dwFlags & PFD_SUPPORT_OPENGL))
        return 0;
    const EGLDisplay display = it->second.display;
    for (const ChosenFormat& answer : s.answers)
        if (answer.display == display && std::memcmp(&answer.descriptor, pfd, sizeof(*pfd)) == 0)
            return answer.format;
    const std::vector<EGLConfig>& configs = configsOf(s, display);
    int best = 0;
    FormatScore bestScore;
    for (std::size_t i = 0; i < configs.size(); ++i) {
        const FormatScore score = formatScore(it->second.display, configs[i], *pfd);
        if (best == 0 || score > bestScore) {
            best = static_cast<int>(i + 1);
            bestScore = score;
        }
    }
    // A handful of descriptors at most in practice; a host that asks for
    // ever new ones keeps only the latest.
    constexpr std::size_t kKeptAnswers = 16;
    if (s.answers.size() == kKeptAnswers)
        s.answers.erase(s.answers.begin());
    s.answers.push_back(ChosenFormat{display, *pfd, best});
    return best;
}

} // namespace

extern "C" {

VELK_PLATFORM_API HWND CreateOffscreenWindow(int width, int height)
{
    CLockedState locked;
    State& s = *locked;
    if (width <= 0 || height <= 0)
        return nullptr;
    EGLDisplay display = surfacelessDisplay(s);
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    return addWindow(s, display, width, height).first;
}

VELK_PLATFORM_API HWND CreateScreenWindow(int width, int height, const char* title)
{
#if defined(VELK_HAVE_X11)
    CLockedState locked;
    State& s = *locked;
    if (width <= 0 || height <= 0)
        return nullptr;
    EGLDisplay display = x11Display(s);
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    void* xdisplay = velk_x11::Display();
    const unsigned long xwindow = velk_x11::CreateWindow(xdisplay, width, height, title, 0);
    if (xwindow == 0)
        return nullptr;
    auto [handle, w] = addWindow(s, display, width, height);
    w.screen = true;
    w.xwindow = xwindow;
    w.visual = velk_x11::DefaultVisualId(xdisplay);
    w.title = title != nullptr ? title : "";
    return handle;
#else
    // Built without X11: callers fall back to an offscreen window.
    (void)width;
    (void)height;
    (void)title;
    return nullptr;
#endif
}

VELK_PLATFORM_API BOOL DestroyWindow(HWND window)
{
    CLockedState locked;
    State& s = *locked;
    Window* record = locked.Find(window);
    if (record == nullptr)
        return FALSE;
    forgetFrames(*record);
    if (record->surface != EGL_NO_SURFACE)
        eglDestroySurface(record->display, record->surface);
#if defined(VELK_HAVE_X11)
    if (record->screen && record->xwindow != 0)
        velk_x11::DestroyWindow(velk_x11::Display(), record->xwindow);
#endif
    for (auto dc = s.dcs.begin(); dc != s.dcs.end();) {
        if (dc->second.window == window)
            dc = s.dcs.erase(dc);
        else
            ++dc;
    }
    s.windows.erase(window);
    return TRUE;
}

VELK_PLATFORM_API HDC GetDC(HWND window)
{
    CLockedState locked;
    State& s = *locked;
    Window* record = locked.Find(window);
    if (record == nullptr)
        return nullptr;
    HDC handle = newHandle<HDC>(s);
    DeviceContext& dc = s.dcs[handle];
    dc.window = window;
    dc.display = record->display;
    return handle;
}

// A memory device context, as on Windows, takes none of the window pixel
// formats (which are all this layer has): no context can be made on record.
VELK_PLATFORM_API HDC CreateCompatibleDC(HDC)
{
    CLockedState locked;
    State& s = *locked;
    EGLDisplay display = surfacelessDisplay(s);
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    HDC handle = newHandle<HDC>(s);
    s.dcs[handle].display = display;
    return handle;
}

// As on Windows, the window argument is not checked: the device context
// says which window record belongs to. A memory device context is deleted, not
// released.
VELK_PLATFORM_API int ReleaseDC(HWND, HDC dc)
{
    CLockedState locked;
    State& s = *locked;
    DeviceContext* record = locked.Find(dc);
    if (record == nullptr || record->window == nullptr)
        return 0;
    s.dcs.erase(dc);
    return 1;
}

// As on Windows, a window's device context deleted instead of released is
// gone all the same.
VELK_PLATFORM_API BOOL DeleteDC(HDC dc)
{
    CLockedState locked;
    State& s = *locked;
    DeviceContext* record = locked.Find(dc);
    if (record == nullptr)
        return FALSE;
    s.dcs.erase(dc);
    return TRUE;
}

VELK_PLATFORM_API HWND WindowFromDC(HDC dc)
{
    CLockedState locked;
    DeviceContext* record = locked.Find(dc);
    return record == nullptr ? nullptr : record->window;
}

VELK_PLATFORM_API int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd)
{
    CLockedState locked;
    State& s = *locked;
    const int chosen = choosePixelFormat(s, dc, pfd);
    if (pfd != nullptr)
        s.chosen = PixelFormatRecord{s.chosen.calls + 1, dc, chosen, *pfd};
    return chosen;
}

VELK_PLATFORM_API int DescribePixelFormat(HDC dc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* pfd)
{
    CLockedState locked;
    State& s = *locked;
    DeviceContext* record = locked.Find(dc);
    if (record == nullptr)
        return 0;
    EGLConfig config = configOf(s, record->display, format);
    if (config == nullptr)
        return 0;
    if (pfd != nullptr && bytes >= sizeof(PIXELFORMATDESCRIPTOR)) {
        EGLDisplay d = record->display;
        std::memset(pfd, 0, sizeof(*pfd));
        pfd->nSize = sizeof(PIXELFORMATDESCRIPTOR);
        pfd->nVersion = 1;
        pfd->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd->iPixelType = PFD_TYPE_RGBA;
        pfd->cRedBits = static_cast<BYTE>(attrib(d, config, EGL_RED_SIZE));
        pfd->cGreenBits = static_cast<BYTE>(attrib(d, config, EGL_GREEN_SIZE));
        pfd->cBlueBits = static_cast<BYTE>(attrib(d, config, EGL_BLUE_SIZE));
        pfd->cAlphaBits = static_cast<BYTE>(attrib(d, config, EGL_ALPHA_SIZE));
        // Alpha counted, as Windows describes its formats.
        pfd->cColorBits = static_cast<BYTE>(pfd->cRedBits + pfd->cGreenBits + pfd->cBlueBits + pfd->cAlphaBits);
        pfd->cDepthBits = static_cast<BYTE>(attrib(d, config, EGL_DEPTH_SIZE));
        pfd->cStencilBits = static_cast<BYTE>(attrib(d, config, EGL_STENCIL_SIZE));
    }
    return static_cast<int>(configsOf(s, record->display).size());
}

VELK_PLATFORM_API BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* pfd)
{
    CLockedState locked;
    State& s = *locked;
    if (pfd != nullptr)
        s.set = PixelFormatRecord{s.set.calls + 1, dc, format, *pfd};
    DeviceContext* record = locked.Find(dc);
    if (record == nullptr || record->window == nullptr)
        return FALSE;
    EGLConfig config = configOf(s, record->display, format);
    if (config == nullptr)
        return FALSE;
    Window& w = s.windows[record->window];
    // As on Windows, a window's pixel format is set once.
    if (w.format != 0)
        return w.format == format ? TRUE : FALSE;
    if (w.screen) {
        w.surface = screenSurface(w, config);
    } else {
        const EGLint attributes[] = {EGL_WIDTH, w.width, EGL_HEIGHT, w.height, EGL_NONE};
        w.surface = eglCreatePbufferSurface(w.display, config, attributes);
    }
    if (w.surface == EGL_NO_SURFACE)
        return FALSE;
    w.format = format;
    return TRUE;
}

VELK_PLATFORM_API HGLRC wglCreateContext(HDC dc)
{
    CLockedState locked;
    State& s = *locked;
    DeviceContext* record = locked.Find(dc);
    if (record == nullptr || record->window == nullptr)
        return nullptr;
    const int format = s.windows[record->window].format;
    EGLConfig config = configOf(s, record->display, format);
    if (config == nullptr)
        return nullptr;
    bool fresh = false;
    if (HGLRC recycled = takeFromPool(s, record->display, format, fresh))
        return recycled;
    eglBindAPI(EGL_OPENGL_API);
    EGLContext context = eglCreateContext(record->display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    HGLRC handle = newHandle<HGLRC>(s);
    Context& made = s.contexts[handle];
    made.display = record->display;
    made.context = context;
    made.format = format;
    // A context made new on its turn is used once: kept, it would take the
    // place of one whose driver caches (compiled shaders) are warm.
    made.once = fresh;
    if (s.poolFreshEvery != 0)
        ++s.poolRecord.made;
    return handle;
}

VELK_PLATFORM_API BOOL wglMakeCurrent(HDC dc, HGLRC context)
{
    CLockedState locked;
    State& s = *locked;
    eglBindAPI(EGL_OPENGL_API);
    const bool hadCurrent = eglGetCurrentContext() != EGL_NO_CONTEXT;
    if (context == nullptr) {
        releaseCurrent(s);
        // Windows answers FALSE when there was nothing to release and no
        // device context either.
        return hadCurrent || dc != nullptr ? TRUE : FALSE;
    }
    Context* c = locked.Find(context);
    DeviceContext* d = locked.Find(dc);
    // On every failure the thread is left with no current context, as on
    // Windows: a stale handle, a device context without the context's pixel
    // format (none set yet, or another one), a context current on another
    // thread.
    // Pixel formats are numbered per display (headless and X11 lists).
    const bool usable = c != nullptr && d != nullptr && d->window != nullptr &&
                        d->display == c->display &&
                        s.windows[d->window].format == c->format &&
                        (c->thread == std::thread::id() || c->thread == std::this_thread::get_id());
    if (!usable) {
        releaseCurrent(s);
        return FALSE;
    }
    const EGLSurface surface = s.windows[d->window].surface;
    releaseCurrentRecord(s);
    if (!eglMakeCurrent(c->display, surface, surface, c->context)) {
        releaseCurrent(s);
        return FALSE;
    }
    c->thread = std::this_thread::get_id();
    c->dc = dc;
    // What the driver chose at the first binding is read then (a handful
    // of queries, once per context), so that the pool, turned on later even,
    // can give it back.
    if (!c->bound) {
        c->bound = true;
        c->initial = velk_platform::CaptureInitialValues();
    }
    if (c->fit) {
        const Window& w = s.windows[d->window];
        velk_platform::FitToSurface(c->initial, w.width, w.height);
        c->fit = false;
    }
    return TRUE;
}

VELK_PLATFORM_API BOOL wglDeleteContext(HGLRC context)
{
    CLockedState locked;
    State& s = *locked;
    Context* record = locked.Find(context);
    if (record == nullptr)
        return FALSE;
    // As on Windows: a context current on another thread is not deleted, one
    // current on this thread is made not current first.
    if (record->thread != std::thread::id() && record->thread != std::this_thread::get_id())
        return FALSE;
    // The pool keeps it when it can be made as new; it is cleaned while it
    // is still current.
    bool keep = s.poolFreshEvery != 0 && !record->once;
    if (keep && record->bound && !cleanForPool(s, *record)) {
        keep = false;
        ++s.poolRecord.refused;
    }
    if (record->thread == std::this_thread::get_id())
        releaseCurrent(s);
    if (keep) {
        // A handful at most: a host deletes a context before it makes the
        // next, or holds a few side by side.
        constexpr std::size_t kPoolSize = 8;
        if (s.pool.size() == kPoolSize) {
            eglDestroyContext(s.pool.front().display, s.pool.front().context);
            s.pool.erase(s.pool.begin());
        }
        s.pool.push_back(KeptContext{record->display, record->context, record->format, record->bound,
                                     record->lives, record->initial, record->marks});
        ++s.poolRecord.kept;
    } else {
        eglDestroyContext(record->display, record->context);
    }
    s.contexts.erase(context);
    return TRUE;
}

VELK_PLATFORM_API HGLRC wglGetCurrentContext()
{
    CLockedState locked;
    State& s = *locked;
    EGLContext current = eglGetCurrentContext();
    if (current == EGL_NO_CONTEXT)
        return nullptr;
    for (const auto& entry : s.contexts)
        if (entry.second.context == current)
            return entry.first;
    return nullptr;
}

VELK_PLATFORM_API HDC wglGetCurrentDC()
{
    CLockedState locked;
    State& s = *locked;
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& entry : s.contexts)
        if (entry.second.thread == self)
            return entry.second.dc;
    return nullptr;
}

VELK_PLATFORM_API BOOL SwapBuffers(HDC dc)
{
    CLockedState locked;
    State& s = *locked;
    DeviceContext* d = locked.Find(dc);
    if (d == nullptr || d->window == nullptr)
        return FALSE;
    const Window& w = s.windows[d->window];
    if (w.surface == EGL_NO_SURFACE)
        return FALSE;
    const BOOL swapped = eglSwapBuffers(w.display, w.surface) ? TRUE : FALSE;
    if (!w.screen && eglGetCurrentSurface(EGL_DRAW) == w.surface)
        paceFrame(s.windows[d->window]);
#if defined(VELK_HAVE_X11)
    if (w.screen)
        velk_x11::AfterSwap(velk_x11::Display());
#endif
    return swapped;
}

VELK_PLATFORM_API PROC wglGetProcAddress(LPCSTR name)
{
    if (name == nullptr)
        return nullptr;
    // Windows answers only while a context is current (its driver's entry
    // points are the current context's).
    PROC found = eglGetCurrentContext() != EGL_NO_CONTEXT ? reinterpret_cast<PROC>(eglGetProcAddress(name)) : nullptr;
    ProcAddressHook hook;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        hook = s.procHook;
    }
    return hook ? hook(name, found) : found;
}

VELK_PLATFORM_API void SetProcAddressHook(ProcAddressHook hook)
{
    CLockedState locked;
    State& s = *locked;
    s.procHook = hook;
}

VELK_PLATFORM_API void SetContextPool(unsigned freshEvery)
{
    CLockedState locked;
    State& s = *locked;
    if (freshEvery == 0) {
        for (const KeptContext& kept : s.pool)
            eglDestroyContext(kept.display, kept.context);
        s.pool.clear();
        for (const auto& entry : s.scratch)
            if (entry.second != EGL_NO_SURFACE)
                eglDestroySurface(s.surfaceless, entry.second);
        s.scratch.clear();
        s.poolRecord = ContextPoolRecord{};
    } else if (s.poolFreshEvery == 0) {
        s.poolRecord = ContextPoolRecord{};
    }
    s.poolFreshEvery = freshEvery;
    s.poolCreates = 0;
}

VELK_PLATFORM_API ContextPoolRecord GetContextPoolRecord(void)
{
    CLockedState locked;
    ContextPoolRecord record = locked->poolRecord;
    record.waiting = static_cast<unsigned>(locked->pool.size());
    return record;
}

VELK_PLATFORM_API PixelFormatRecord GetPixelFormatRecord(int call)
{
    CLockedState locked;
    State& s = *locked;
    if (call == PIXEL_FORMAT_CHOOSE)
        return s.chosen;
    if (call == PIXEL_FORMAT_SET)
        return s.set;
    return PixelFormatRecord{};
}

VELK_PLATFORM_API std::size_t Cp1252ToUtf8(const char* text, char* out, std::size_t size)
{
    // Code points of 0x80..0x9F in Windows-1252; 0 where the code page has none.
    static const unsigned short high[32] = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
        0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    std::string result;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
        unsigned code = *p;
        if (code >= 0x80 && code < 0xA0)
            code = high[code - 0x80] ? high[code - 0x80] : 0xFFFD;
        if (code < 0x80) {
            result += static_cast<char>(code);
        } else if (code < 0x800) {
            result += static_cast<char>(0xC0 | (code >> 6));
            result += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            result += static_cast<char>(0xE0 | (code >> 12));
            result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    if (out != nullptr && size > 0) {
        std::size_t n = result.size() < size - 1 ? result.size() : size - 1;
        std::memcpy(out, result.data(), n);
        out[n] = '\0';
    }
    return result.size();
}

VELK_PLATFORM_API void SetMessageBoxHandler(MessageBoxHandler handler)
{
    CLockedState locked;
    State& s = *locked;
    s.messageBoxHandler = handler;
}

VELK_PLATFORM_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style)
{
    MessageBoxHandler handler;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        handler = s.messageBoxHandler;
    }
    if (handler)
        return handler(owner, text, caption, style);
    // Never modal here: the box goes to the error stream and counts as OK.
    auto utf8 = [](const char* cp1252) {
        std::string converted(Cp1252ToUtf8(cp1252, nullptr, 0) + 1, '\0');
        converted.resize(Cp1252ToUtf8(cp1252, &converted[0], converted.size()));
        return converted;
    };
    std::fprintf(stderr, "[%s] %s\n", utf8(caption).c_str(), utf8(text).c_str());
    return IDOK;
}

} // extern "C"
