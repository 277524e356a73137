// The host library: colours, rectangles, images, the renderer handover, the
// BMP headers and the plug-in loader CPlugin.
#include "host/Corvale.h"
#include "plugin/OGLRenderer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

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

TEST(HostRectangle, RightAndBottomDoNotWrapNearIntMax)
{
    struct Case {
        CRectangle rect;
        long long right, bottom;
    };
    const Case cases[] = {
        {{2, 3, 4, 5}, 6, 8},
        {{INT_MAX - 10, 0, 100, 8}, 2147483737LL, 8},
        {{0, INT_MAX, 1, INT_MAX}, 1, 4294967294LL},
        {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, 4294967294LL, 4294967294LL},
        {{INT_MIN, INT_MIN, -1, -1}, -2147483649LL, -2147483649LL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rect.Right(), c.right) << c.rect.Left() << " + " << c.rect.Width();
        EXPECT_EQ(c.rect.Bottom(), c.bottom) << c.rect.Top() << " + " << c.rect.Height();
    }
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

// Sizes in 64 bits: on a 32-bit target 65536 x 65536 L8 is 4 GiB, which a
// 32-bit size wraps to 0. What one allocation cannot hold is refused.
TEST(HostImage, SizesIn64BitsAndImagesTooLargeAreRefused)
{
    struct Case {
        TPixelFormat format;
        int w, h;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {PXF_L8, 65536, 65536, 4294967296ull},
        {PXF_A8R8G8B8, 65536, 32768, 8589934592ull},
        {PXF_DXTC1, 131072, 131072, 8589934592ull},
        {PXF_DXTC5, INT_MAX, INT_MAX, 4611686018427387904ull},  // (2^29 blocks)^2 x 16
        {PXF_R8G8B8, INT_MAX, INT_MAX, 13835058042397261827ull},
        {PXF_A8R8G8B8, INT_MAX, INT_MAX, 18446744056529682436ull},
    };
    // A 32-bit process holds less than 4 GiB in one allocation.
    if (sizeof(void*) == 4) {
        EXPECT_LT(CImage::MaxDataSize(), 4294967296ull);
    }
    int refused = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(CImage::DataSize(c.format, c.w, c.h), c.bytes) << c.w << "x" << c.h << " " << c.format;
        if (c.bytes <= CImage::MaxDataSize())
            continue;  // it could be held: not allocated here
        ++refused;
        const CImage image(CVector2<int>(c.w, c.h), c.format);
        EXPECT_EQ(image.GetWidth(), 0) << c.w << "x" << c.h << " " << c.format;
        EXPECT_EQ(image.GetHeight(), 0);
        EXPECT_EQ(image.GetDataSize(), 0u);
        EXPECT_EQ(image.GetData(), nullptr);
        EXPECT_EQ(image.GetFormat(), c.format);
    }
    EXPECT_GE(refused, 2);  // INT_MAX x INT_MAX in 3 or 4 bytes a pixel exceeds every process
}

// Nothing reads or writes past an image: a refused one is a safe source, and
// a rectangle too large to hold gives an empty image.
TEST(HostImage, SubImageOfRefusedAndHugeRectanglesStaysInBounds)
{
    const CImage refused(CVector2<int>(INT_MAX, INT_MAX), PXF_A8R8G8B8);
    ASSERT_EQ(refused.GetDataSize(), 0u);
    const CImage cut = refused.SubImage(CRectangle(0, 0, 4, 4));
    EXPECT_EQ(cut.GetWidth(), 4);
    ASSERT_EQ(cut.GetDataSize(), 64u);
    EXPECT_EQ(std::vector<std::uint8_t>(cut.GetData(), cut.GetData() + 64), std::vector<std::uint8_t>(64, 0));

    // Four bytes a pixel: INT_MAX x INT_MAX is more than any process holds.
    CImage small(CVector2<int>(8, 8), PXF_A8R8G8B8);
    std::iota(small.GetData(), small.GetData() + small.GetDataSize(), 1);
    for (const CRectangle& rect : {CRectangle(0, 0, INT_MAX, INT_MAX), CRectangle(-8, -8, INT_MAX, INT_MAX),
                                   CRectangle(INT_MAX, INT_MAX, INT_MAX, INT_MAX)}) {
        const CImage huge = small.SubImage(rect);
        EXPECT_EQ(huge.GetDataSize(), 0u) << rect.Left();
        EXPECT_EQ(huge.GetData(), nullptr) << rect.Left();
        EXPECT_EQ(huge.GetFormat(), PXF_A8R8G8B8);
    }
    CImage blocks(CVector2<int>(8, 8), PXF_DXTC5);
    const CImage farBlocks = blocks.SubImage(CRectangle(INT_MAX - 1, 0, INT_MAX, 4));
    EXPECT_EQ(farBlocks.GetDataSize(), 0u);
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

// A rectangle off the block edges takes every block it touches; its left and
// top edges move out to the block edges before them.
TEST(HostImage, SubImageOfBlocksTakesEveryBlockTheRectangleTouches)
{
    CImage image(CVector2<int>(16, 8), PXF_DXTC1);  // 4 x 2 blocks of 8 bytes
    std::iota(image.GetData(), image.GetData() + image.GetDataSize(), 1);
    struct Case {
        CRectangle rect;
        int width, height;
        std::vector<int> blocks;  // source block index (row * 4 + column), -1 for a block outside: zeros
    };
    const std::vector<Case> cases = {
        {{2, 0, 4, 4}, 6, 4, {0, 1}},
        {{3, 1, 2, 2}, 5, 3, {0, 1}},
        {{5, 5, 2, 2}, 3, 3, {5}},
        {{1, 1, 14, 6}, 15, 7, {0, 1, 2, 3, 4, 5, 6, 7}},
        {{-2, 0, 4, 4}, 6, 4, {-1, 0}},
        {{14, 6, 4, 4}, 6, 6, {7, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        const CImage sub = image.SubImage(c.rect);
        const std::string name = std::to_string(c.rect.Left()) + "," + std::to_string(c.rect.Top()) + " " +
                                 std::to_string(c.rect.Width()) + "x" + std::to_string(c.rect.Height());
        EXPECT_EQ(sub.GetWidth(), c.width) << name;
        EXPECT_EQ(sub.GetHeight(), c.height) << name;
        EXPECT_EQ(sub.GetDataSize(), CImage::DataSize(PXF_DXTC1, sub.GetWidth(), sub.GetHeight())) << name;
        std::vector<std::uint8_t> expected;
        for (int block : c.blocks) {
            for (int i = 0; i < 8; ++i)
                expected.push_back(block < 0 ? 0 : image.GetData()[block * 8 + i]);
        }
        EXPECT_EQ(std::vector<std::uint8_t>(sub.GetData(), sub.GetData() + sub.GetDataSize()), expected) << name;
    }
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
        std::uint32_t imageBytes, fileBytes;
    };
    // Sizes are computed in 64 bits; one a 32-bit field cannot hold is 0.
    const Case cases[] = {
        {1, 1, 4, 58},
        {4, 2, 24, 78},
        {5, 3, 48, 102},
        {640, 480, 921600, 921654},
        {1431655764, 1, 4294967292u, 0},  // the rows fit, the file does not
        {1431655765, 1, 0, 0},            // 3 x width + 3 wraps in 32 bits
        {40000, 40000, 0, 0},
        {INT_MAX, INT_MAX, 0, 0},
    };
    COGLRenderer renderer;  // any renderer: the headers are the host's
    for (const Case& c : cases) {
        BITMAPFILEHEADER file{};
        BITMAPINFOHEADER info{};
        renderer.CreerEnteteBmp(c.width, c.height, file, info);
        EXPECT_EQ(file.bfType, 0x4D42);
        EXPECT_EQ(file.bfSize, c.fileBytes) << c.width;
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

namespace {

// Whether the library at path is loaded in this process.
bool libraryLoaded(const char* path)
{
#if defined(_WIN32)
    return GetModuleHandleA(path) != nullptr;
#else
    void* library = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
    if (library != nullptr)
        dlclose(library);
    return library != nullptr;
#endif
}

// A shared library of ours without the two exports, by its full path: the
// platform library on Linux; on Windows, where the platform code is linked
// into each program, the host library.
std::string LibraryWithoutTheExports()
{
#if defined(_WIN32)
    const HMODULE module = GetModuleHandleA("Corvale.dll");
    char path[MAX_PATH] = {};
    const DWORD length = module ? GetModuleFileNameA(module, path, MAX_PATH) : 0;
    return std::string(path, length < MAX_PATH ? length : 0);
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&CreateOffscreenWindow), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    return info.dli_fname;
#endif
}

} // namespace

TEST(HostPlugin, MissingLibraryNamesThePath)
{
    try {
        CPlugin plugin("/nonexistent/libNoSuchRenderer.so");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/libNoSuchRenderer.so"), std::string::npos) << e.what();
    }
}

TEST(HostPlugin, MissingExportNamesIt)
{
    const std::string library = LibraryWithoutTheExports();
    ASSERT_FALSE(library.empty());
    try {
        CPlugin plugin(library);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(library), std::string::npos) << what;
        EXPECT_NE(what.find("LoadPlugin"), std::string::npos) << what;
    }
    EXPECT_EQ(IRenderer::Get(), nullptr);
}

TEST(HostPlugin, LoadPluginThatThrowsLeavesTheLibraryClosed)
{
    for (int attempt = 0; attempt < 2; ++attempt) {  // and a second load is a fresh one
        try {
            CPlugin plugin(VELK_THROWING_PLUGIN_PATH);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("no renderer today"), std::string::npos) << what;
            EXPECT_NE(what.find(VELK_THROWING_PLUGIN_PATH), std::string::npos) << what;
        }
        EXPECT_FALSE(libraryLoaded(VELK_THROWING_PLUGIN_PATH)) << attempt;
    }
    EXPECT_EQ(IRenderer::Get(), nullptr);
}
