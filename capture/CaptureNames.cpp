#include "capture/CaptureNames.h"

#include <locale>
#include <sstream>

namespace CorvaleNS {
namespace capture {

std::string PpmCaptureName(const std::string& fileName)
{
    const std::size_t kept = fileName.size() < 4 ? fileName.size() : fileName.size() - 4;
    return fileName.substr(0, kept) + "Capture.ppm";
}

std::size_t BmpRowBytes(std::size_t width)
{
    return (width * 3 + 3) / 4 * 4;
}

std::string PpmHeader(int width, int height)
{
    // The stream's own integer formatting: decimal, no fill, no leading zeros.
    // In the classic locale: the host's global one may group digits
    // ("1,200"), which no image reader takes for a width.
    std::ostringstream header;
    header.imbue(std::locale::classic());
    header << "P6\n#\n" << width << ' ' << height << "\n255\n";
    return header.str();
}

} // namespace capture
} // namespace CorvaleNS
