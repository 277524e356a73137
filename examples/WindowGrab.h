// What an on-screen window shows, read back from the X server: the picture
// the last SwapBuffers presented, as a user would see it.
#pragma once

#include "examples/ImageFile.h"

namespace velk_sample {

// Finds the window with this exact title on the display of DISPLAY and reads
// its width x height pixels. False when there is no display, no such window,
// or the sample was built without X11.
bool GrabScreenWindow(const char* title, int width, int height, RgbImage& image);

} // namespace velk_sample
