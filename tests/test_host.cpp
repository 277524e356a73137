// The host library: colours, rectangles, images, the renderer handover and
// the BMP headers.
#include "host/Corvale.h"
#include "plugin/OGLRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

using namespace CorvaleNS;

TEST(HostColor, LayoutAndConversions)
{
    const CColor c(0x80112233u);
    EXPECT_EQ(c.GetAlpha(), 0x80);
    EXPECT_EQ(c.GetRed(), 0x11);
    EXPECT_EQ(c.GetGreen(), 0x22);
    EXPECT_EQ(c.GetBlue(), 0x33);
    EXPECT_EQ(c.ToABGR(), 0x80332211u);
    float rgba[4];
    c.ToFloat(rgba);
    EXPECT_EQ(rgba[0], 0x11 / 255.0f);
    EXPECT_EQ(rgba[3], 0x80 / 255.0f);
    EXPECT_EQ(CColor::Black, CColor(0xff000000u));
    CColor d;
    d.Set(1, 2, 3, 4);
    EXPECT_EQ(d.ToARGB(), 0x04010203u);
    EXPECT_TRUE(d != c);
    EXPECT_FALSE(c != CColor(0x80112233u));
}

TEST(HostRectangle, Intersects)
{
    const CRectangle texture(0, 0, 64, 32);
    struct Case {
        CRectangle rect;
        TIntersection expected;
    };
    const Case cases[] = {
        {{0, 0, 64, 32}, INT_IN},       {{8, 8, 16, 16}, INT_IN},         {{60, 0, 8, 8}, INT_INTERSECTS},
        {{-4, -4, 8, 8}, INT_INTERSECTS}, {{64, 0, 8, 8}, INT_OUT},       {{0, 32, 8, 8}, INT_OUT},
        {{-8, 0, 8, 8}, INT_OUT},       {{10, 10, 0, 5}, INT_OUT},        {{10, 10, -5, 5}, INT_OUT},
        {{-10, -10, 100, 100}, INT_INTERSECTS}, {{2147483600, 0, 100, 8}, INT_OUT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texture.Intersects(c.rect), c.expected)
            << c.rect.Left() << "," << c.rect.Top() << " " << c.rect.Width() << "x" << c.rect.Height();
}

TEST(HostImage, SizesPerFormat)
{
    struct Case {
        TPixelFormat format;
        int w, h;
        std::size_t bytes;
    };
    const Case cases[] = {
        {PXF_L8, 5, 3, 15},         {PXF_A8L8, 5, 3, 30},      {PXF_A1R5G5B5, 5, 3, 30}, {PXF_A4R4G4B4, 5, 3, 30},
        {PXF_R8G8B8, 5, 3, 45},     {PXF_A8R8G8B8, 5, 3, 60},  {PXF_DXTC1, 64, 64, 2048}, {PXF_DXTC5, 64, 64, 4096},
        {PXF_DXTC1, 6, 6, 32},      {PXF_DXTC3, 8, 4, 32},     {PXF_DXTC1, 1, 1, 8},     {PXF_L8, 0, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CImage::DataSize(c.format, c.w, c.h), c.bytes) << c.format;
        EXPECT_EQ(CImage(CVector2<int>(c.w, c.h), c.format).GetDataSize(), c.bytes) << c.format;
    }
}

TEST(HostImage, SubImageCopiesPixelsRowByRow)
{
    CImage image(CVector2<int>(5, 4), PXF_R8G8B8);
    std::iota(image.GetData(), image.GetData() + image.GetDataSize(), 0);
    const CImage sub = image.SubImage(CRectangle(1, 2, 3, 2));
    ASSERT_EQ(sub.GetDataSize(), 18u);
    EXPECT_EQ(sub.GetWidth(), 3);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(std::memcmp(sub.GetData() + row * 9, image.GetData() + ((2 + row) * 5 + 1) * 3, 9), 0) << row;
    // Outside the image: zero bytes, no read past the end.
    const CImage edge = image.SubImage(CRectangle(4, 3, 2, 2));
    EXPECT_EQ(edge.GetData()[0], image.GetData()[(3 * 5 + 4) * 3]);
    EXPECT_EQ(edge.GetData()[3], 0);
    EXPECT_EQ(edge.GetData()[6], 0);
}

TEST(HostImage, SubImageOfBlocks)
{
    CImage image(CVector2<int>(16, 8), PXF_DXTC1);  // 4 x 2 blocks of 8 bytes
    std::iota(image.GetData(), image.GetData() + image.GetDataSize(), 0);
    const CImage sub = image.SubImage(CRectangle(4, 4, 8, 4));  // blocks (1,1) and (2,1)
    ASSERT_EQ(sub.GetDataSize(), 16u);
    EXPECT_EQ(std::memcmp(sub.GetData(), image.GetData() + (1 * 4 + 1) * 8, 16), 0);
}

namespace {
struct TestTexture : ITextureBase {
    TestTexture() : ITextureBase(CVector2<int>(6, 2), PXF_A8L8, true, false) {}
    void Update(const CRectangle&) override {}
};
} // namespace

TEST(HostResources, TextureBaseKeepsItsValuesAndASizedImage)
{
    TestTexture t;
    EXPECT_EQ(t.GetWidth(), 6);
    EXPECT_EQ(t.GetHeight(), 2);
    EXPECT_EQ(t.GetFormat(), PXF_A8L8);
    EXPECT_TRUE(t.HasMipmaps());
    EXPECT_FALSE(t.HasAutoMipmaps());
    EXPECT_EQ(t.GetData().GetDataSize(), 24u);
    EXPECT_EQ(t.GetData().GetFormat(), PXF_A8L8);
}

TEST(HostRenderer, BmpHeadersCountTheRowPadding)
{
    struct Case {
        int width, height;
        std::uint32_t imageBytes;
    };
    const Case cases[] = {{1, 1, 4}, {4, 2, 24}, {5, 3, 48}, {640, 480, 921600}};
    COGLRenderer renderer;  // any renderer: the headers are the host's
    for (const Case& c : cases) {
        BITMAPFILEHEADER file{};
        BITMAPINFOHEADER info{};
        renderer.CreerEnteteBmp(c.width, c.height, file, info);
        EXPECT_EQ(file.bfType, 0x4D42);
        EXPECT_EQ(file.bfSize, 54 + c.imageBytes) << c.width;
        EXPECT_EQ(file.bfOffBits, 54u);
        EXPECT_EQ(info.biSize, 40u);
        EXPECT_EQ(info.biWidth, c.width);
        EXPECT_EQ(info.biHeight, c.height);
        EXPECT_EQ(info.biPlanes, 1);
        EXPECT_EQ(info.biBitCount, 24);
        EXPECT_EQ(info.biCompression, 0u);
        EXPECT_EQ(info.biSizeImage, c.imageBytes) << c.width;
    }
}

TEST(HostRenderer, ChangeDestroyAndGet)
{
    EXPECT_EQ(IRenderer::Get(), nullptr);
    auto* first = new COGLRenderer;
    IRenderer::Change(first);
    EXPECT_EQ(IRenderer::Get(), first);
    IRenderer::Change(first);  // the same one again: kept
    EXPECT_EQ(IRenderer::Get(), first);
    EXPECT_FALSE(first->HasCapability(CapNonPowerOfTwo));  // absent from the map
    first->SetCapability(CapNonPowerOfTwo, true);
    EXPECT_TRUE(first->HasCapability(CapNonPowerOfTwo));
    IRenderer::Destroy();
    EXPECT_EQ(IRenderer::Get(), nullptr);
    IRenderer::Destroy();  // nothing to destroy: no effect
    EXPECT_EQ(IRenderer::Get(), nullptr);
}
