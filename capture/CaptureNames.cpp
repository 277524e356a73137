#include "capture/CaptureNames.h"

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
    // Plain decimal written by hand: no stream, whose failures (a refused
    // allocation among them) would only set a flag and drop the rest of the
    // header, and no locale, whose grouping ("1,200") no image reader takes
    // for a width. The one allocation, the string's, throws as any other.
    char text[48] = "P6\n#\n";
    std::size_t used = 5;
    const auto append = [&](long long value) {
        char digits[24];
        int count = 0;
        const bool negative = value < 0;
        unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                                : static_cast<unsigned long long>(value);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative)
            text[used++] = '-';
        while (count > 0)
            text[used++] = digits[--count];
    };
    append(width);
    text[used++] = ' ';
    append(height);
    for (const char c : {'\n', '2', '5', '5', '\n'})
        text[used++] = c;
    return std::string(text, used);
}

} // namespace capture
} // namespace CorvaleNS
