// Pixel read-back and the capture files.
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"

namespace CorvaleNS {

void COGLRenderer::CaptureBmp(const char*) {}
void COGLRenderer::CapturePpm(const char*) {}
void COGLRenderer::GetPixel(int, int, CColor&) {}

} // namespace CorvaleNS
