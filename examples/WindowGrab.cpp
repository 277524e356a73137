#include "examples/WindowGrab.h"

#if defined(VELK_HAVE_X11)

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace velk_sample {

namespace {

// The X error a request raised while a Trap was in place. Xlib's default
// handler would end the program at once, before the renderer's teardown:
// XGetImage raises BadMatch for a window that reaches past the screen.
int g_trappedError = 0;
char g_trappedText[128];

int trapError(::Display* display, XErrorEvent* event)
{
    if (g_trappedError == 0) {
        g_trappedError = event->error_code;
        XGetErrorText(display, event->error_code, g_trappedText, sizeof g_trappedText);
    }
    return 0;
}

class Trap {
public:
    explicit Trap(::Display* display) : m_display(display)
    {
        XSync(m_display, False);   // errors of earlier requests are not ours
        g_trappedError = 0;
        g_trappedText[0] = '\0';
        m_previous = XSetErrorHandler(trapError);
    }
    ~Trap()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    Trap(const Trap&) = delete;
    Trap& operator=(const Trap&) = delete;

    // True when a request since the trap was set raised an error.
    bool Raised()
    {
        XSync(m_display, False);
        return g_trappedError != 0;
    }

private:
    ::Display* m_display;
    int (*m_previous)(::Display*, XErrorEvent*) = nullptr;
};

::Window findByTitle(::Display* display, ::Window window, const char* title)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match)
            return window;
    }
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found == 0; ++i)
            found = findByTitle(display, children[i], title);
        if (children != nullptr)
            XFree(children);
    }
    return found;
}

// The 8-bit value of a channel given by its mask in the pixel.
std::uint8_t channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1ul) == 0)
        ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255ul / max);
}

} // namespace

bool GrabScreenWindow(const char* title, int width, int height, RgbImage& image, std::string* why)
{
    auto fail = [why](const std::string& text) {
        if (why != nullptr)
            *why = text;
        return false;
    };
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return fail("no X display");
    bool ok = false;
    std::string failure;
    ::Window window = 0;
    {
        Trap trap(display);
        window = findByTitle(display, DefaultRootWindow(display), title);
        if (trap.Raised())
            window = 0;   // a window went away while the tree was walked
    }
    if (window == 0)
        failure = std::string("no window titled \"") + title + "\"";
    XImage* shot = nullptr;
    if (window != 0) {
        Trap trap(display);
        shot = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                         AllPlanes, ZPixmap);
        if (trap.Raised()) {
            // BadMatch: part of the window lies outside the screen.
            failure = std::string("the X server refused to read the window back (") + g_trappedText +
                      "); is it larger than the screen?";
            if (shot != nullptr)
                XDestroyImage(shot);
            shot = nullptr;
        } else if (shot == nullptr) {
            failure = "the X server gave no picture of the window";
        }
    }
    if (shot != nullptr) {
        image.width = width;
        image.height = height;
        image.rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(shot, x, y);
                std::uint8_t* out = image.at(x, y);
                out[0] = channel(pixel, shot->red_mask);
                out[1] = channel(pixel, shot->green_mask);
                out[2] = channel(pixel, shot->blue_mask);
            }
        XDestroyImage(shot);
        ok = true;
    }
    XCloseDisplay(display);
    return ok ? true : fail(failure);
}

} // namespace velk_sample

#else

namespace velk_sample {

bool GrabScreenWindow(const char*, int, int, RgbImage&, std::string* why)
{
    if (why != nullptr)
        *why = "built without X11";
    return false;
}

} // namespace velk_sample

#endif
