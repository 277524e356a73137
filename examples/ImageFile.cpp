/*
 * Loads and saves binary PPM pictures, converts bottom-up RGBA pixels to the same RGB form, and
 * measures how far two such pictures differ. Pixels are held as three bytes each, and the
 * comparison and the averaging both work on that form. Compare checks the sizes first, then judges
 * each pixel by its worst channel and paints a difference picture as it goes. Failures are
 * reported through return values or the sameSize flag.
 */
#include "examples/ImageFile.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace velk_sample {

namespace {

// The next header number of a PPM, skipping white space and comment lines.
bool readNumber(std::istream& in, int& value)
{
    // White space and comments may alternate, hence the loop. At end of file peek matches neither
    // case, and the extraction below fails.
    for (;;) {
        const int c = in.peek();
        if (c == '#') {
            std::string line;
            std::getline(in, line);
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            in.get();
        } else {
            break;
        }
    }
    return static_cast<bool>(in >> value);
}

} // namespace

bool ReadPpm(const std::string& path, RgbImage& image)
{
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    if (!in.read(magic, 2) || magic[0] != 'P' || magic[1] != '6')
        return false;
    int width = 0, height = 0, maxval = 0;
    if (!readNumber(in, width) || !readNumber(in, height) || !readNumber(in, maxval) || maxval != 255)
        return false;
    // Checked before the allocation: the largest picture accepted takes 16384 * 16384 * 3 =
    // 805306368 bytes.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    in.get();   // the single white-space byte before the pixels
    image.width = width;
    image.height = height;
    // The image is already resized when the pixels are read, so a truncated file returns false but
    // leaves the caller's image changed.
    image.rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(image.rgb.data()),
                                     static_cast<std::streamsize>(image.rgb.size())));
}

bool WritePpm(const std::string& path, const RgbImage& image)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return static_cast<bool>(out);
}

RgbImage FromBottomUpRgba(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are flipped: with width 10 and height 4, pixel (2, 0) comes from source row 3,
            // at byte (3 * 10 + 2) * 4 = 128. The source must hold width * height * 4 bytes; alpha
            // is dropped.
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
            std::copy(p, p + 3, image.at(x, y));
        }
    return image;
}

namespace {

// The largest single-channel gap, not a sum: (10, 20, 30) against (12, 15, 30) gives 5.
int channelDistance(const std::uint8_t* a, const std::uint8_t* b)
{
    int worst = 0;
    for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(a[c] - b[c]));
    return worst;
}

// Whether the picture changes sharply around (x, y): there the rasterizer's
// rounding decides, and a driver update may move a pixel.
bool onEdge(const RgbImage& image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height)
                continue;
            if (channelDistance(image.at(x, y), image.at(nx, ny)) > 24)
                return true;
        }
    return false;
}

} // namespace

Comparison Compare(const RgbImage& expected, const RgbImage& actual, int tolerance)
{
    Comparison result;
    result.sameSize = expected.width == actual.width && expected.height == actual.height &&
                      expected.rgb.size() == actual.rgb.size();
    if (!result.sameSize)
        return result;
    // Starts as a copy of the expected picture, so matching pixels can be darkened in place, 200
    // becoming 50.
    result.difference = expected;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            const int d = channelDistance(expected.at(x, y), actual.at(x, y));
            result.worst = std::max(result.worst, d);
            std::uint8_t* out = result.difference.at(x, y);
            if (d > tolerance) {
                ++result.outliers;
                // Looks at the expected picture, since the difference picture is being
                // overwritten. Edge outliers are counted among the outliers too.
                if (onEdge(expected, x, y))
                    ++result.edgeOutliers;
                out[0] = 255;
                out[1] = 0;
                out[2] = 0;
            } else {
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<std::uint8_t>(out[c] / 4);
            }
        }
    return result;
}

double MeanLevel(const RgbImage& image, int x, int y, int r)
{
    double sum = 0;
    int count = 0;
    // The square is clipped to the picture: r = 1 at (0, 0) averages four pixels. A square wholly
    // outside yields 0.
    for (int yy = std::max(0, y - r); yy <= std::min(image.height - 1, y + r); ++yy)
        for (int xx = std::max(0, x - r); xx <= std::min(image.width - 1, x + r); ++xx) {
            const std::uint8_t* p = image.at(xx, yy);
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++count;
        }
    return count > 0 ? sum / count : 0;
}

} // namespace velk_sample
