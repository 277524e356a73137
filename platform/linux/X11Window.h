// The X11 side of an on-screen window, kept apart from the EGL layer so that
// Xlib's macros and type names (Window, Bool, None ...) stay out of it.
// Displays and windows cross this boundary as void* and XIDs.
#pragma once

namespace velk_x11 {

// The process's connection to the X server named by DISPLAY, opened on first
// use; null when there is none (no DISPLAY, or the server refused).
void* Display();

// The visual id of the screen's default visual.
unsigned long DefaultVisualId(void* display);

// Creates a window of that size and title with the given visual (0: the
// default visual), maps it and waits until the server has mapped it, so that
// the first frame swapped into it is shown. 0 on failure.
unsigned long CreateWindow(void* display, int width, int height, const char* title,
                           unsigned long visualId);

void DestroyWindow(void* display, unsigned long window);

// After a swap: waits until the server has taken the frame, and drops the
// events queued meanwhile (the platform keeps no event loop of its own).
void AfterSwap(void* display);

} // namespace velk_x11
