/*
 * Loads a BMP or PPM capture, compares the sizes in its header with the bytes found, and gives the
 * pixels as red, green, blue from the top row down. Both readers start from bytesOf, leave through
 * broken when a check fails, and set whole last, once the pixels are in place. At and Describe go
 * by those flags, so they can also be asked about a failed read.
 */
#include "faults/CaptureFiles.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace velk_faults {

namespace {

// A missing file and an empty one both give no bytes; exists tells them apart.
std::vector<std::uint8_t> bytesOf(const std::string& path, bool& exists)
{
    std::ifstream in(path, std::ios::binary);
    exists = in.is_open();
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lowest byte first: 0x36 0x24 0 0 gives 9270. The range is not checked here, so the caller must
// know that at + 3 lies inside b.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Leaves exists as it was, so Describe can tell a broken file from an absent one.
TCaptureFile broken(TCaptureFile file, const std::string& why)
{
    file.whole = false;
    file.why = why;
    file.rgb.clear();
    return file;
}

} // namespace

std::array<std::uint8_t, 3> TCaptureFile::At(int x, int y) const
{
    // A negative x or y wraps in this unsigned sum; the test below gives black before the index is
    // used.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    if (!whole || x < 0 || y < 0 || x >= width || y >= height || at + 3 > rgb.size())
        return {0, 0, 0};
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

TCaptureFile ReadBmp(const std::string& path)
{
    TCaptureFile file;
    const std::vector<std::uint8_t> b = bytesOf(path, file.exists);
    if (!file.exists)
        return file;
    // The fixed offsets read below lie under 54, so this test must come before them.
    if (b.size() < 54)
        return broken(file, std::to_string(b.size()) + " bytes, shorter than the headers");
    if (b[0] != 'B' || b[1] != 'M')
        return broken(file, "no BM magic");
    const std::uint32_t fileSize = le32(b, 2);
    const std::uint32_t offset = le32(b, 10);
    const std::int32_t width = static_cast<std::int32_t>(le32(b, 18));
    const std::int32_t height = static_cast<std::int32_t>(le32(b, 22));
    if (fileSize != b.size())
        return broken(file, "the header claims " + std::to_string(fileSize) + " bytes, the file holds " +
                                std::to_string(b.size()));
    // A negative height would mean rows stored from the top; refusing it lets the copy below count
    // on bottom-up rows.
    if (offset != 54 || le32(b, 14) != 40 || le16(b, 28) != 24 || width <= 0 || height <= 0)
        return broken(file, "not a 24-bit BMP of positive size");
    file.width = width;
    file.height = height;
    // Rows are padded to a multiple of 4 bytes: a width of 5 has 15 bytes of pixels and takes 16
    // in the file.
    const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (54 + row * static_cast<std::size_t>(height) != b.size())
        return broken(file, "the rows do not fill the file");
    file.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        // Bottom row first in the file; blue, green, red.
        const std::uint8_t* source = b.data() + 54 + row * static_cast<std::size_t>(height - 1 - y);
        std::uint8_t* target = file.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        for (int x = 0; x < width; ++x) {
            target[3 * x + 0] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x + 0];
        }
    }
    file.whole = true;
    return file;
}

TCaptureFile ReadPpm(const std::string& path)
{
    TCaptureFile file;
    const std::vector<std::uint8_t> b = bytesOf(path, file.exists);
    if (!file.exists)
        return file;
    // The renderer's own header: "P6\n#\n", width, a space, height, "\n255\n".
    const std::string text(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(b.size(), 64)));
    int width = 0, height = 0, consumed = 0;
    // sscanf does not count %n, so 2 means both numbers were read. With 64 48 consumed is 10, the
    // header 15 bytes and the whole file 15 + 9216 = 9231.
    if (std::sscanf(text.c_str(), "P6\n#\n%d %d%n", &width, &height, &consumed) != 2 || width <= 0 || height <= 0)
        return broken(file, "no P6 header with a size");
    if (text.compare(static_cast<std::size_t>(consumed), 5, "\n255\n") != 0)
        return broken(file, "the header has no \"255\" line");
    const std::size_t header = static_cast<std::size_t>(consumed) + 5;
    file.width = width;
    file.height = height;
    const std::size_t data = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    if (header + data != b.size())
        return broken(file, "the header needs " + std::to_string(header + data) + " bytes, the file holds " +
                                std::to_string(b.size()));
    // The data is already in the order rgb keeps, so it needs no flip or swap as the BMP does.
    file.rgb.assign(b.begin() + static_cast<std::ptrdiff_t>(header), b.end());
    file.whole = true;
    return file;
}

std::string Describe(const TCaptureFile& file)
{
    if (!file.exists)
        return "absent";
    if (!file.whole)
        return "broken: " + file.why;
    return "whole " + std::to_string(file.width) + "x" + std::to_string(file.height);
}

} // namespace velk_faults
