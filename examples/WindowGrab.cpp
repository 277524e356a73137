#include "examples/WindowGrab.h"

#if defined(VELK_HAVE_X11)

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace velk_sample {

namespace {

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

bool GrabScreenWindow(const char* title, int width, int height, RgbImage& image)
{
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    bool ok = false;
    const ::Window window = findByTitle(display, DefaultRootWindow(display), title);
    if (window != 0) {
        XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), AllPlanes, ZPixmap);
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
    }
    XCloseDisplay(display);
    return ok;
}

} // namespace velk_sample

#else

namespace velk_sample {

bool GrabScreenWindow(const char*, int, int, RgbImage&)
{
    return false;
}

} // namespace velk_sample

#endif
