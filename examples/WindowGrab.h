// What an on-screen window shows, read back from the X server: the picture
// the last SwapBuffers presented, as a user would see it.
#pragma once

#include "examples/ImageFile.h"

#include <string>

namespace velk_sample {

// Finds the window with this exact title on the display of DISPLAY and reads
// its width x height pixels. False when there is no display, no such window,
// the X server refuses the read-back (a window larger than the screen), or
// the sample was built without X11; why, when given, then says which. An X
// error never ends the program.
bool GrabScreenWindow(const char* title, int width, int height, RgbImage& image, std::string* why = nullptr);

} // namespace velk_sample
