// The X11 windows behind CreateScreenWindow.
#include "platform/linux/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velk_x11 {

namespace {

::Display* asDisplay(void* display)
{
    return static_cast<::Display*>(display);
}

// Predicate for XIfEvent in CreateWindow: the window's XID travels inside the pointer argument and
// is cast back here, never dereferenced.
Bool isMapNotify(::Display*, XEvent* event, XPointer window)
{
    return event->type == MapNotify && event->xmap.window == reinterpret_cast<::Window>(window) ? True : False;
}

} // namespace

void* Display()
{
    // Opened once per process, so a failed open stays null on every later call.
    static ::Display* display = XOpenDisplay(nullptr);
    return display;
}

unsigned long DefaultVisualId(void* display)
{
    ::Display* d = asDisplay(display);
    return XVisualIDFromVisual(DefaultVisual(d, DefaultScreen(d)));
}

unsigned long CreateWindow(void* display, int width, int height, const char* title,
                           unsigned long visualId)
{
    ::Display* d = asDisplay(display);
    const int screen = DefaultScreen(d);
    const ::Window root = RootWindow(d, screen);

    XVisualInfo wanted{};
    // The lookup matches on the id alone and yields the depth and Visual pointer that
    // XCreateWindow needs.
    wanted.visualid = visualId != 0 ? visualId : XVisualIDFromVisual(DefaultVisual(d, screen));
    int found = 0;
    XVisualInfo* info = XGetVisualInfo(d, VisualIDMask, &wanted, &found);
    if (info == nullptr || found == 0)
        return 0;

    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(d, root, info->visual, AllocNone);
    attributes.background_pixel = BlackPixel(d, screen);
    // Colormap and border pixel are set explicitly because inheriting them from the root fails
    // with BadMatch when the chosen visual's depth differs from the root's.
    attributes.border_pixel = 0;
    // StructureNotifyMask makes the server send the MapNotify awaited below; without it that wait
    // would never end.
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    const ::Window window = XCreateWindow(
        d, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0, info->depth,
        InputOutput, info->visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    XFree(info);
    if (window == 0)
        return 0;

    XStoreName(d, window, title != nullptr ? title : "");
    // Closing the window through the window manager then sends a message the
    // platform ignores, instead of breaking the connection under the renderer.
    Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, window, &deleteWindow, 1);
    // Ask for the size exactly: a window manager may not resize the drawable.
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    // Set before mapping, so the window manager finds the limits when it handles the map request.
    XSetWMNormalHints(d, window, &hints);

    XMapWindow(d, window);
    XEvent event;
    // Flushes the requests, then blocks; only the matching event is removed, and others such as
    // Expose stay queued until AfterSwap.
    XIfEvent(d, &event, isMapNotify, reinterpret_cast<XPointer>(window));
    return window;
}

void DestroyWindow(void* display, unsigned long window)
{
    ::Display* d = asDisplay(display);
    XDestroyWindow(d, window);
    // Xlib buffers requests, so this sends the destroy and waits until the server has processed
    // it.
    XSync(d, False);
}

void AfterSwap(void* display)
{
    ::Display* d = asDisplay(display);
    XSync(d, False);
    // XNextEvent would block on an empty queue, hence the XPending test before each call.
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
    }
}

} // namespace velk_x11
