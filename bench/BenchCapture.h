// The capture workloads' shared steps, used by the growth curves as well.
#pragma once

#include "platform/GL.h"

#include <string>

namespace velk_bench {

// A width x height viewport over a cleared back buffer.
void PrepareCapture(int width, int height);

// One glReadPixels of the area (GL_BGR or GL_RGB, packed rows) and one fwrite
// of those bytes.
void CaptureRaw(int width, int height, GLenum format, const std::string& path);

} // namespace velk_bench
