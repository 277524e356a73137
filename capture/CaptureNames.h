// The pure parts of the capture files: the name a PPM capture is written
// under and the padded size of a BMP pixel row. No OpenGL here.
#pragma once

#include <cstddef>
#include <string>

namespace CorvaleNS {
namespace capture {

// The name given without its last four characters (the engine passes names
// such as "shot.bmp"), followed by "Capture.ppm". A name of fewer than four
// characters stays whole. The cut counts characters and knows no paths: a
// directory part stays in place only when the file name after it has four
// characters or more ("dir/ab" gives "diCapture.ppm").
std::string PpmCaptureName(const std::string& fileName);

// Bytes of one BMP row of `width` 24-bit pixels, padded with zero bytes to
// the next multiple of four.
std::size_t BmpRowBytes(std::size_t width);

// The P6 header of a PPM of that size: "P6\n#\n", width, space, height,
// "\n255\n", the numbers in plain decimal whatever the global locale.
std::string PpmHeader(int width, int height);

} // namespace capture
} // namespace CorvaleNS
