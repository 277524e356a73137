// The pixel-format table and the sizes derived from it, without a context.
#include "resources/PixelFormats.h"

#include "host/Image.h"

#include <gtest/gtest.h>

#include <climits>

using namespace CorvaleNS;

namespace {

// The last test walks this list for both of its checks. It is kept by hand, so a new format is
// compared with the host's images only once it is added here.
constexpr TPixelFormat kAllFormats[] = {PXF_L8,     PXF_A8L8,     PXF_A1R5G5B5, PXF_A4R4G4B4, PXF_R8G8B8,
                                        PXF_A8R8G8B8, PXF_DXTC1, PXF_DXTC3,    PXF_DXTC5};

} // namespace

TEST(PixelFormats, ValuesOutsideTheTableHaveNoRow)
{
    // Below, just past and far outside the nine listed formats, so a lookup that indexed with the
    // value unchecked would leave the table.
    for (int value : {-1, 9, 10, 255, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(value);
        const auto format = static_cast<TPixelFormat>(value);
        EXPECT_EQ(FindRow(kPixelFormats, format), nullptr);
        const TGLFormat gl = GetGLFormat(format);
        EXPECT_EQ(gl.format, 0u);
        EXPECT_EQ(gl.internalFormat, 0u);
        EXPECT_EQ(gl.type, 0u);
        EXPECT_FALSE(IsCompressedFormat(format));
        // 16x16 is a valid size, so the 0 can come only from the unknown format.
        EXPECT_EQ(GetDataSize(format, 16, 16), 0u);
    }
}

TEST(PixelFormats, MipLevelCount)
{
    struct Case {
        int width, height, levels;
    };
    // Levels are counted below the base image, by halving the larger side down to 1: 300x200 goes
    // 150, 75, 37, 18, 9, 4, 2, 1, which is 8. A side of zero or less adds none, so -1x8 still
    // gives 3.
    const Case cases[] = {
        {256, 256, 8}, {256, 64, 8}, {64, 256, 8}, {300, 200, 8}, {1, 1, 0}, {2, 1, 1}, {1, 2, 1},
        {3, 3, 1},     {5, 1, 2},    {64, 64, 6},  {1, 1024, 10}, {0, 0, 0}, {-4, -4, 0}, {-1, 8, 3},
        {INT_MAX, 1, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(GetMipLevelCount(c.width, c.height), c.levels);
    }
}

TEST(PixelFormats, CompressedSizesFollowTheBlocks)
{
    struct Case {
        TPixelFormat format;
        int width, height;
        std::size_t bytes;
    };
    // Each side rounds up to whole 4x4 blocks, of 8 bytes for DXTC1 and 16 for the others: DXTC3
    // at 5x9 is 2 * 3 * 16 = 96. The INT_MAX row needs the rounding done in size_t, since adding 3
    // in int would overflow.
    const Case cases[] = {
        {PXF_DXTC1, 64, 64, 2048}, {PXF_DXTC5, 64, 64, 4096}, {PXF_DXTC3, 64, 64, 4096},
        {PXF_DXTC5, 8, 4, 32},     {PXF_DXTC1, 6, 6, 32},     {PXF_DXTC1, 1, 1, 8},
        {PXF_DXTC3, 5, 9, 96},     {PXF_DXTC1, 0, 4, 0},      {PXF_DXTC5, 4, -4, 0},
        {PXF_DXTC1, INT_MAX, 4, (static_cast<std::size_t>(INT_MAX) + 3) / 4 * 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.width << "x" << c.height);
        EXPECT_EQ(GetDataSize(c.format, c.width, c.height), c.bytes);
    }
}

TEST(PixelFormats, DataSizeMatchesTheHostsImages)
{
    // The host lays out its images on its own; every size the renderer
    // computes for an upload must be the size of the host's data.
    for (TPixelFormat format : kAllFormats)
        for (int width : {1, 2, 3, 4, 5, 7, 8, 13, 64})
            for (int height : {1, 3, 4, 6, 9}) {
                SCOPED_TRACE(testing::Message() << format << " " << width << "x" << height);
                EXPECT_EQ(GetDataSize(format, width, height), CImage::DataSize(format, width, height));
                // The same size again, this time from an image actually constructed.
                EXPECT_EQ(GetDataSize(format, width, height), CImage(CVector2<int>(width, height), format).GetDataSize());
            }
    for (TPixelFormat format : kAllFormats)
        EXPECT_EQ(IsCompressedFormat(format), CImage::IsCompressed(format)) << format;
}
