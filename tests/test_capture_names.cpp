// The capture files' pure rules: the derived PPM name, the padded BMP row and
// the PPM header text.
#include "capture/CaptureNames.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>

using namespace CorvaleNS::capture;

TEST(CaptureNames, PpmNameDropsTheLastFourCharacters)
{
    struct Case {
        std::string given;
        std::string expected;
    } cases[] = {
        {"shot.bmp", "shotCapture.ppm"},
        {"shot.jpeg", "shot.Capture.ppm"},      // only four characters go, not the extension
        {"frame.tiff", "frame.Capture.ppm"},
        {"abc", "abcCapture.ppm"},              // shorter than four: kept whole
        {"ab", "abCapture.ppm"},
        {"", "Capture.ppm"},
        {"abcd", "Capture.ppm"},                // exactly four: all of it goes
        {"dir/sub/shot.bmp", "dir/sub/shotCapture.ppm"},
        {"C:\\captures\\x.bmp", "C:\\captures\\xCapture.ppm"},
        {"dir/ab", "diCapture.ppm"},            // the rule counts characters, not the directory part
    };
    for (const Case& c : cases)
        EXPECT_EQ(PpmCaptureName(c.given), c.expected) << "given \"" << c.given << "\"";
}

TEST(CaptureNames, BmpRowsArePaddedToFourBytes)
{
    struct Case {
        std::size_t width;
        std::size_t bytes;
    } cases[] = {
        {0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {6, 20}, {7, 24}, {8, 24}, {640, 1920}, {641, 1924},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BmpRowBytes(c.width), c.bytes) << "width " << c.width;
        EXPECT_EQ(BmpRowBytes(c.width) % 4, 0u);
    }
}

TEST(CaptureNames, PpmHeaderIsPlainDecimal)
{
    struct Case {
        int width, height;
        std::string expected;
    } cases[] = {
        {640, 480, "P6\n#\n640 480\n255\n"},
        {1, 1, "P6\n#\n1 1\n255\n"},
        {0, 7, "P6\n#\n0 7\n255\n"},
        {10000, 20, "P6\n#\n10000 20\n255\n"},  // no digit grouping
    };
    for (const Case& c : cases)
        EXPECT_EQ(PpmHeader(c.width, c.height), c.expected);
}

namespace {

// Digits grouped by threes with a comma, as some hosts' locales do.
struct GroupingPunct : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

// The host's global locale is in force in its process: the header's numbers
// must not take its grouping ("1,200" is no width to an image reader).
TEST(CaptureNames, PpmHeaderIgnoresTheHostsLocale)
{
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new GroupingPunct));
    std::ostringstream grouped;
    grouped << 1200;
    const std::string header = PpmHeader(1200, 16000);
    std::locale::global(previous);
    ASSERT_EQ(grouped.str(), "1,200") << "the facet groups digits";
    EXPECT_EQ(header, "P6\n#\n1200 16000\n255\n");
}
