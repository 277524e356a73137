// Textures on the real driver: creation of the nine pixel formats with their
// mip levels, and Update read back byte for byte (whole, partial, odd widths,
// clipped, compressed, both mipmap paths).
#include "resources/OGLTexture.h"
#include "support/GLProcs.h"
#include "support/GLState.h"
#include "support/HostPixelStore.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace CorvaleNS;
using velk_test::GLProc;
using velk_test::RendererTest;
using Bytes = std::vector<std::uint8_t>;

using velk_test::Integer;

namespace {

constexpr TPixelFormat kAllFormats[] = {PXF_L8,     PXF_A8L8,     PXF_A1R5G5B5, PXF_A4R4G4B4, PXF_R8G8B8,
                                        PXF_A8R8G8B8, PXF_DXTC1, PXF_DXTC3,    PXF_DXTC5};

// What each format must become in OpenGL: the internal format to allocate,
// and the format and type in which its data are read back exactly.
struct FormatFacts {
    GLenum internalFormat;
    GLenum readFormat;
    GLenum readType;
    int unitBytes;  // bytes per pixel, or per 4x4 block
    int unitEdge;   // 1 for pixels, 4 for blocks
};

FormatFacts facts(TPixelFormat format)
{
    switch (format) {
    case PXF_L8: return {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, 1};
    case PXF_A8L8: return {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2, 1};
    case PXF_A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, 1};
    case PXF_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, 1};
    case PXF_R8G8B8: return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3, 1};
    case PXF_A8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, 1};
    case PXF_DXTC1: return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8, 4};
    case PXF_DXTC3: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, 4};
    case PXF_DXTC5: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, 4};
    }
    return {};
}

bool compressed(TPixelFormat format)
{
    return facts(format).unitEdge == 4;
}


GLint texParameter(GLenum name)
{
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint levelParameter(int level, GLenum name)
{
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

GLuint nameOf(ITextureBase* texture)
{
    return static_cast<COGLTexture*>(texture)->GetGLName();
}

// Deterministic bytes that differ from row to row, so that a skewed row shows.
void fillPattern(CImage& image, std::uint32_t seed)
{
    std::uint32_t state = seed * 2654435761u + 12345u;
    std::uint8_t* data = image.GetData();
    for (std::size_t i = 0; i < image.GetDataSize(); ++i) {
        state = state * 1664525u + 1013904223u;
        data[i] = static_cast<std::uint8_t>(state >> 24);
    }
}

// Level `level` of the texture as the driver holds it, in the host's layout
// (tight rows of pixels, or the S3TC blocks).
Bytes readLevel(GLuint name, TPixelFormat format, int level = 0)
{
    static auto getCompressed = GLProc<PFNGLGETCOMPRESSEDTEXIMAGEARBPROC>("glGetCompressedTexImageARB");
    glBindTexture(GL_TEXTURE_2D, name);
    Bytes out;
    if (compressed(format)) {
        out.assign(static_cast<std::size_t>(levelParameter(level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB)), 0xEE);
        getCompressed(GL_TEXTURE_2D, level, out.data());
    } else {
        const FormatFacts f = facts(format);
        out.assign(static_cast<std::size_t>(levelParameter(level, GL_TEXTURE_WIDTH) *
                                            levelParameter(level, GL_TEXTURE_HEIGHT) * f.unitBytes),
                   0xEE);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, f.readFormat, f.readType, out.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return out;
}

Bytes bytesOf(const CImage& image)
{
    return Bytes(image.GetData(), image.GetData() + image.GetDataSize());
}

// Copies the units (pixels or blocks) of `area`, in pixels, from one image's
// bytes to another's, both width x height in the format.
void copyArea(Bytes& to, const Bytes& from, TPixelFormat format, int width, int height, const CRectangle& area)
{
    const FormatFacts f = facts(format);
    const int columns = (width + f.unitEdge - 1) / f.unitEdge;
    const int first = area.Left() / f.unitEdge;
    const int last = (area.Right() + f.unitEdge - 1) / f.unitEdge;
    const int top = area.Top() / f.unitEdge;
    const int bottom = (area.Bottom() + f.unitEdge - 1) / f.unitEdge;
    (void)height;
    for (int row = top; row < bottom; ++row) {
        const std::size_t at = (static_cast<std::size_t>(row) * columns + first) * f.unitBytes;
        const std::size_t count = static_cast<std::size_t>(last - first) * f.unitBytes;
        // Both images hold the area; said so that an optimiser sees no copy
        // past either (GCC 12 at -O3 warns of one into an empty vector).
        if (count == 0 || at + count > to.size() || at + count > from.size())
            continue;
        std::memcpy(to.data() + at, from.data() + at, count);
    }
}

// Unpack values a host may have left set for its own uploads (none of them
// the default), which an Update must neither read its image by nor lose.
class HostUnpackState {
public:
    HostUnpackState()
    {
        for (const Value& v : kValues)
            glPixelStorei(v.name, v.value);
    }
    // Checks that each value is still set, then puts back the defaults.
    void ExpectKeptAndReset()
    {
        for (const Value& v : kValues) {
            EXPECT_EQ(Integer(v.name), v.value) << "unpack value 0x" << std::hex << v.name;
            glPixelStorei(v.name, v.name == GL_UNPACK_ALIGNMENT ? 4 : 0);
        }
    }

private:
    struct Value {
        GLenum name;
        GLint value;
    };
    static constexpr Value kValues[] = {
        {GL_UNPACK_ALIGNMENT, 8}, {GL_UNPACK_ROW_LENGTH, 3}, {GL_UNPACK_SKIP_PIXELS, 2}, {GL_UNPACK_SKIP_ROWS, 1}};
};

struct TextureDeleter {
    void operator()(ITextureBase* texture) const { delete texture; }
};
using Texture = std::unique_ptr<ITextureBase, TextureDeleter>;

class Textures : public RendererTest {
protected:
    Texture Create(int width, int height, TPixelFormat format, std::uint32_t flags = 0)
    {
        return Texture(R().CreateTexture(CVector2<int>(width, height), format, flags));
    }
};

class TextureFormats : public Textures, public testing::WithParamInterface<TPixelFormat> {
protected:
    void CheckPlainMipmaps(TPixelFormat format);
    void CheckCompressedMipmaps(TPixelFormat format);
};

std::string formatName(const testing::TestParamInfo<TPixelFormat>& info)
{
    static const char* const names[] = {"L8",     "A8L8",     "A1R5G5B5", "A4R4G4B4", "R8G8B8",
                                        "A8R8G8B8", "DXTC1", "DXTC3",    "DXTC5"};
    return names[info.param];
}

} // namespace

TEST_P(TextureFormats, CreationAllocatesEveryLevel)
{
    const TPixelFormat format = GetParam();
    struct Case {
        int width, height;
        std::uint32_t flags;
        bool driverMipmaps;  // CapGenerateMipmap as the host states it
        int levels;
    };
    const Case cases[] = {
        {256, 256, TEXTURE_MIPMAPS, true, 8}, {256, 64, TEXTURE_MIPMAPS, true, 8},
        {300, 200, TEXTURE_MIPMAPS, true, 8}, {64, 64, 0, true, 0},
        {64, 64, 2, true, 0},                 {1, 1, TEXTURE_MIPMAPS, true, 0},
        {32, 16, TEXTURE_MIPMAPS, false, 5},  {32, 16, 0, false, 0},
    };
    const FormatFacts f = facts(format);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " flags " << c.flags << " driver mipmaps "
                                        << c.driverMipmaps);
        R().SetCapability(CapGenerateMipmap, c.driverMipmaps);
        // Something bound before: creation must leave it bound.
        GLuint other = 0;
        glGenTextures(1, &other);
        glBindTexture(GL_TEXTURE_2D, other);

        Texture texture = Create(c.width, c.height, format, c.flags);
        ASSERT_NE(texture, nullptr);
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(other));
        EXPECT_EQ(texture->GetSize(), CVector2<int>(c.width, c.height));
        EXPECT_EQ(texture->GetFormat(), format);
        EXPECT_EQ(texture->HasMipmaps(), c.levels > 0);
        EXPECT_EQ(texture->HasAutoMipmaps(), c.driverMipmaps);
        ASSERT_NE(nameOf(texture.get()), 0u);
        EXPECT_TRUE(glIsTexture(nameOf(texture.get())));

        glBindTexture(GL_TEXTURE_2D, nameOf(texture.get()));
        EXPECT_EQ(texParameter(GL_TEXTURE_MAX_LEVEL), c.levels);
        EXPECT_EQ(texParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(texParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(texParameter(GL_GENERATE_MIPMAP_SGIS), c.levels > 0 && c.driverMipmaps ? GL_TRUE : GL_FALSE);
        int w = c.width, h = c.height;
        for (int level = 0; level <= c.levels; ++level) {
            SCOPED_TRACE(testing::Message() << "level " << level);
            EXPECT_EQ(levelParameter(level, GL_TEXTURE_WIDTH), w);
            EXPECT_EQ(levelParameter(level, GL_TEXTURE_HEIGHT), h);
            EXPECT_EQ(levelParameter(level, GL_TEXTURE_INTERNAL_FORMAT), static_cast<GLint>(f.internalFormat));
            EXPECT_EQ(levelParameter(level, GL_TEXTURE_COMPRESSED_ARB), compressed(format) ? GL_TRUE : GL_FALSE);
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
        // No level beyond the count.
        EXPECT_EQ(levelParameter(c.levels + 1, GL_TEXTURE_WIDTH), 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_NO_GL_ERROR();

        const GLuint name = nameOf(texture.get());
        texture.reset();
        EXPECT_FALSE(glIsTexture(name));
        glDeleteTextures(1, &other);
    }
}

TEST_P(TextureFormats, WholeUpdateReadsBackByteForByte)
{
    const TPixelFormat format = GetParam();
    // Odd widths: 5 L8 pixels make a 5-byte row, 5 R8G8B8 ones 15 bytes.
    const CVector2<int> sizes[] = {{5, 3}, {7, 2}, {6, 6}, {16, 8}, {1, 1}};
    for (const CVector2<int>& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        Texture texture = Create(size.x, size.y, format);
        ASSERT_NE(texture, nullptr);
        fillPattern(texture->GetData(), static_cast<std::uint32_t>(size.x * 31 + size.y));
        // The host's own unpack state neither changes what is read nor is
        // lost by the upload.
        HostUnpackState host;
        texture->Update(CRectangle(0, 0, size.x, size.y));
        EXPECT_NO_GL_ERROR();
        host.ExpectKeptAndReset();
        EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);
        EXPECT_EQ(readLevel(nameOf(texture.get()), format), bytesOf(texture->GetData()));
        EXPECT_NO_GL_ERROR();
    }
}

TEST_P(TextureFormats, PartialUpdateChangesOnlyItsRectangle)
{
    const TPixelFormat format = GetParam();
    const int width = 16, height = 12;
    // Compressed rectangles on block edges, plain ones anywhere.
    const CRectangle rects[] = {compressed(format) ? CRectangle(4, 4, 8, 4) : CRectangle(3, 1, 5, 6),
                                compressed(format) ? CRectangle(12, 8, 4, 4) : CRectangle(15, 11, 1, 1),
                                compressed(format) ? CRectangle(0, 0, 16, 4) : CRectangle(0, 2, 16, 3)};
    Texture texture = Create(width, height, format);
    ASSERT_NE(texture, nullptr);
    fillPattern(texture->GetData(), 1);
    texture->Update(CRectangle(0, 0, width, height));
    Bytes expected = bytesOf(texture->GetData());
    std::uint32_t seed = 2;
    for (const CRectangle& rect : rects) {
        SCOPED_TRACE(testing::Message() << rect.Left() << "," << rect.Top() << " " << rect.Width() << "x"
                                        << rect.Height());
        // The host changes its whole copy but says only rect changed: only
        // rect may reach the texture.
        fillPattern(texture->GetData(), seed++);
        HostUnpackState host;
        texture->Update(rect);
        EXPECT_NO_GL_ERROR();
        host.ExpectKeptAndReset();
        EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);
        copyArea(expected, bytesOf(texture->GetData()), format, width, height, rect);
        EXPECT_EQ(readLevel(nameOf(texture.get()), format), expected);
    }
}

// Level 1 after an update of a texture with mip levels, by either path:
// OpenGL's own generation or the rebuild through GLU. Each 2x2 square of
// level 0 holds one value, so level 1 is known exactly. 2 pixels wide: an
// L8 row is 2 bytes, an R8G8B8 one 6.
void TextureFormats::CheckPlainMipmaps(TPixelFormat format)
{
    const int width = 2, height = 8;
    const FormatFacts f = facts(format);
    for (bool driverMipmaps : {true, false}) {
        SCOPED_TRACE(driverMipmaps ? "OpenGL generates the levels" : "GLU rebuilds the levels");
        R().SetCapability(CapGenerateMipmap, driverMipmaps);
        Texture texture = Create(width, height, format, TEXTURE_MIPMAPS);
        ASSERT_NE(texture, nullptr);
        ASSERT_TRUE(texture->HasMipmaps());
        ASSERT_EQ(texture->HasAutoMipmaps(), driverMipmaps);
        Bytes level1(static_cast<std::size_t>(height / 2 * f.unitBytes));
        CImage square(CVector2<int>(1, 1), format);
        std::uint8_t* data = texture->GetData().GetData();
        for (int block = 0; block < height / 2; ++block) {
            fillPattern(square, static_cast<std::uint32_t>(block + 40));
            std::copy_n(square.GetData(), f.unitBytes, level1.begin() + block * f.unitBytes);
            for (int pixel = 0; pixel < 4; ++pixel)
                std::copy_n(square.GetData(), f.unitBytes, data + (block * 4 + pixel) * f.unitBytes);
        }
        // A one-pixel rectangle: GLU still rebuilds from the whole image.
        texture->Update(driverMipmaps ? CRectangle(0, 0, width, height) : CRectangle(1, 1, 1, 1));
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);
        EXPECT_EQ(readLevel(nameOf(texture.get()), format, 0), bytesOf(texture->GetData()));
        EXPECT_EQ(readLevel(nameOf(texture.get()), format, 1), level1);
        glBindTexture(GL_TEXTURE_2D, nameOf(texture.get()));
        EXPECT_EQ(levelParameter(1, GL_TEXTURE_WIDTH), 1);
        EXPECT_EQ(levelParameter(1, GL_TEXTURE_HEIGHT), height / 2);
        EXPECT_EQ(levelParameter(1, GL_TEXTURE_INTERNAL_FORMAT), static_cast<GLint>(f.internalFormat));
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_NO_GL_ERROR();
    }
}

namespace {

// An S3TC image whose every block is one opaque colour (565 green).
void fillSolidBlocks(CImage& image)
{
    const std::uint8_t colour[8] = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    const std::uint8_t alpha3[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint8_t alpha5[8] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    const std::size_t unit = image.GetFormat() == PXF_DXTC1 ? 8 : 16;
    for (std::size_t at = 0; at < image.GetDataSize(); at += unit) {
        if (unit == 16)
            std::memcpy(image.GetData() + at, image.GetFormat() == PXF_DXTC3 ? alpha3 : alpha5, 8);
        std::memcpy(image.GetData() + at + unit - 8, colour, 8);
    }
}

// Level `level` decoded to RGBA bytes.
Bytes decodedLevel(GLuint name, int level)
{
    glBindTexture(GL_TEXTURE_2D, name);
    Bytes out(static_cast<std::size_t>(levelParameter(level, GL_TEXTURE_WIDTH) *
                                       levelParameter(level, GL_TEXTURE_HEIGHT) * 4));
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return out;
}

} // namespace

// S3TC updates send level 0 only, whatever the flags: with OpenGL
// generating the levels it rebuilds level 1 from it; without, level 1 keeps
// what it held (no rebuild through GLU).
void TextureFormats::CheckCompressedMipmaps(TPixelFormat format)
{
    static auto compressedSubImage = GLProc<PFNGLCOMPRESSEDTEXSUBIMAGE2DARBPROC>("glCompressedTexSubImage2DARB");
    for (bool driverMipmaps : {true, false}) {
        SCOPED_TRACE(driverMipmaps ? "OpenGL generates the levels" : "no generation");
        R().SetCapability(CapGenerateMipmap, driverMipmaps);
        Texture texture = Create(8, 8, format, TEXTURE_MIPMAPS);
        ASSERT_NE(texture, nullptr);
        ASSERT_TRUE(texture->HasMipmaps());
        ASSERT_EQ(texture->HasAutoMipmaps(), driverMipmaps);
        // Level 1 (4x4, one block) gets known contents first.
        CImage block(CVector2<int>(4, 4), format);
        fillPattern(block, 77);
        glBindTexture(GL_TEXTURE_2D, nameOf(texture.get()));
        compressedSubImage(GL_TEXTURE_2D, 1, 0, 0, 4, 4, facts(format).internalFormat,
                           static_cast<GLsizei>(block.GetDataSize()), block.GetData());
        glBindTexture(GL_TEXTURE_2D, 0);
        fillSolidBlocks(texture->GetData());
        texture->Update(CRectangle(0, 0, 8, 8));
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(readLevel(nameOf(texture.get()), format, 0), bytesOf(texture->GetData()));
        if (driverMipmaps) {
            Bytes green;
            for (int texel = 0; texel < 16; ++texel)
                green.insert(green.end(), {0, 255, 0, 255});
            EXPECT_EQ(decodedLevel(nameOf(texture.get()), 1), green);
        } else {
            EXPECT_EQ(readLevel(nameOf(texture.get()), format, 1), bytesOf(block));
        }
        EXPECT_NO_GL_ERROR();
    }
}

TEST_P(TextureFormats, BothMipmapPathsFillLevelOne)
{
    if (compressed(GetParam()))
        CheckCompressedMipmaps(GetParam());
    else
        CheckPlainMipmaps(GetParam());
}

INSTANTIATE_TEST_SUITE_P(PixelFormats, TextureFormats, testing::ValuesIn(kAllFormats), formatName);

TEST_F(Textures, ImageOfAnotherFormatIsDescribedByItsOwn)
{
    // R8G8B8 data in an A8R8G8B8 texture, by both paths; the rebuild keeps
    // the texture's internal format.
    for (bool driverMipmaps : {true, false}) {
        SCOPED_TRACE(driverMipmaps);
        R().SetCapability(CapGenerateMipmap, driverMipmaps);
        Texture texture = Create(4, 4, PXF_A8R8G8B8, TEXTURE_MIPMAPS);
        ASSERT_NE(texture, nullptr);
        texture->GetData() = CImage(CVector2<int>(4, 4), PXF_R8G8B8);
        fillPattern(texture->GetData(), 5);
        texture->Update(CRectangle(0, 0, 4, 4));
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(readLevel(nameOf(texture.get()), PXF_R8G8B8), bytesOf(texture->GetData()));
        glBindTexture(GL_TEXTURE_2D, nameOf(texture.get()));
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
        EXPECT_EQ(levelParameter(1, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

// Rectangles reaching beyond the texture send only their overlap; S3TC ones
// are widened to the whole blocks they touch; rectangles that miss send
// nothing. OpenGL would refuse the unclipped ones whole.
TEST_F(Textures, UpdateClipsTheRectangleToTheTexture)
{
    struct Case {
        TPixelFormat format;
        int width, height;
        CRectangle rect;
        bool sends;
        CRectangle sent;  // in pixels
    };
    const Case cases[] = {
        {PXF_L8, 7, 5, {0, 0, 7, 5}, true, {0, 0, 7, 5}},
        {PXF_L8, 7, 5, {2, 1, 3, 2}, true, {2, 1, 3, 2}},
        {PXF_L8, 7, 5, {-2, -1, 4, 3}, true, {0, 0, 2, 2}},
        {PXF_L8, 7, 5, {5, 3, 10, 10}, true, {5, 3, 2, 2}},
        {PXF_L8, 7, 5, {3, 3, 7, 5}, true, {3, 3, 4, 2}},  // the full size, placed elsewhere
        {PXF_L8, 7, 5, {-100, -100, 1000, 1000}, true, {0, 0, 7, 5}},
        {PXF_R8G8B8, 7, 5, {6, -1, 3, 3}, true, {6, 0, 1, 2}},
        {PXF_A8R8G8B8, 7, 5, {-1, 4, 9, 9}, true, {0, 4, 7, 1}},
        {PXF_L8, 7, 5, {7, 0, 3, 3}, false, {}},
        {PXF_L8, 7, 5, {-5, -5, 5, 5}, false, {}},
        {PXF_L8, 7, 5, {0, 0, 0, 5}, false, {}},
        {PXF_L8, 7, 5, {0, 0, -3, 5}, false, {}},
        {PXF_L8, 7, 5, {INT_MAX - 1, 0, 10, 10}, false, {}},
        {PXF_L8, 7, 5, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, false, {}},
        {PXF_DXTC5, 10, 6, {0, 0, 10, 6}, true, {0, 0, 10, 6}},
        {PXF_DXTC5, 10, 6, {5, 1, 2, 2}, true, {4, 0, 4, 4}},
        {PXF_DXTC5, 10, 6, {9, 5, 4, 4}, true, {8, 4, 2, 2}},
        {PXF_DXTC1, 10, 6, {-3, -3, 6, 6}, true, {0, 0, 4, 4}},
        {PXF_DXTC1, 10, 6, {2, 2, 10, 6}, true, {0, 0, 10, 6}},
        {PXF_DXTC3, 10, 6, {10, 0, 4, 4}, false, {}},
        {PXF_DXTC3, 10, 6, {0, 6, 4, 4}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.width << "x" << c.height << " rect "
                                        << c.rect.Left() << "," << c.rect.Top() << " " << c.rect.Width() << "x"
                                        << c.rect.Height());
        Texture texture = Create(c.width, c.height, c.format);
        ASSERT_NE(texture, nullptr);
        fillPattern(texture->GetData(), 11);
        texture->Update(CRectangle(0, 0, c.width, c.height));
        Bytes expected = bytesOf(texture->GetData());
        fillPattern(texture->GetData(), 12);
        texture->Update(c.rect);
        EXPECT_NO_GL_ERROR();
        if (c.sends)
            copyArea(expected, bytesOf(texture->GetData()), c.format, c.width, c.height, c.sent);
        EXPECT_EQ(readLevel(nameOf(texture.get()), c.format), expected);
    }
}

TEST_F(Textures, FormatOutsideTheTableGivesNoTexture)
{
    for (int value : {9, 10, -1, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(R().CreateTexture(CVector2<int>(4, 4), static_cast<TPixelFormat>(value), TEXTURE_MIPMAPS),
                  nullptr);
        EXPECT_NO_GL_ERROR();
    }
}

TEST_F(Textures, ImageInAFormatOutsideTheTableSendsNothing)
{
    Texture texture = Create(4, 4, PXF_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    fillPattern(texture->GetData(), 3);
    texture->Update(CRectangle(0, 0, 4, 4));
    const Bytes before = readLevel(nameOf(texture.get()), PXF_A8R8G8B8);
    texture->GetData() = CImage(CVector2<int>(4, 4), static_cast<TPixelFormat>(9));
    texture->Update(CRectangle(0, 0, 4, 4));
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(readLevel(nameOf(texture.get()), PXF_A8R8G8B8), before);
}

TEST_F(Textures, ImageSmallerThanTheTextureIsNeverReadPastItsEnd)
{
    // The host swapped in a 2x2 image: the part it does not cover arrives as
    // zero bytes, through a cut-out, never by reading beyond its data.
    Texture texture = Create(4, 4, PXF_L8);
    ASSERT_NE(texture, nullptr);
    texture->GetData() = CImage(CVector2<int>(2, 2), PXF_L8);
    fillPattern(texture->GetData(), 9);
    texture->Update(CRectangle(0, 0, 4, 4));
    EXPECT_NO_GL_ERROR();
    const std::uint8_t* small = texture->GetData().GetData();
    const Bytes expected = {small[0], small[1], 0, 0, small[2], small[3], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(readLevel(nameOf(texture.get()), PXF_L8), expected);
}

TEST_F(Textures, MissingCompressedUploadIsSkipped)
{
    ASSERT_TRUE(RecreateContextWithout({"glCompressedTexSubImage2DARB"}));
    R().DetectCapabilities();
    {
        Texture texture = Create(8, 8, PXF_DXTC1);
        ASSERT_NE(texture, nullptr);
        fillPattern(texture->GetData(), 4);
        texture->Update(CRectangle(0, 0, 8, 8));
        texture->Update(CRectangle(4, 4, 4, 4));
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);
        EXPECT_EQ(Integer(GL_UNPACK_ALIGNMENT), 4);
        // Plain formats are unaffected.
        Texture plain = Create(3, 3, PXF_R8G8B8);
        fillPattern(plain->GetData(), 5);
        plain->Update(CRectangle(0, 0, 3, 3));
        EXPECT_EQ(readLevel(nameOf(plain.get()), PXF_R8G8B8), bytesOf(plain->GetData()));
    }
    ASSERT_TRUE(R().CreateContext(m_dc, 0));
    Texture texture = Create(8, 8, PXF_DXTC1);
    fillPattern(texture->GetData(), 6);
    texture->Update(CRectangle(0, 0, 8, 8));
    EXPECT_EQ(readLevel(nameOf(texture.get()), PXF_DXTC1), bytesOf(texture->GetData()));
    EXPECT_NO_GL_ERROR();
}

// GLU asks OpenGL for its version first; with no context current there is
// none, and the rebuild must not crash in GLU.
TEST_F(Textures, GluRebuildWithoutACurrentContextDoesNothing)
{
    R().SetCapability(CapGenerateMipmap, false);
    Texture texture = Create(8, 8, PXF_A8R8G8B8, TEXTURE_MIPMAPS);
    ASSERT_NE(texture, nullptr);
    fillPattern(texture->GetData(), 5);
    HGLRC context = wglGetCurrentContext();
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    texture->Update(CRectangle(0, 0, 8, 8));
    ASSERT_TRUE(wglMakeCurrent(m_dc, context));
    texture->Update(CRectangle(0, 0, 8, 8));  // and with one, it works
    EXPECT_NO_GL_ERROR();
    const CImage& image = texture->GetData();
    EXPECT_EQ(readLevel(nameOf(texture.get()), PXF_A8R8G8B8), Bytes(image.GetData(), image.GetData() + image.GetDataSize()));
}

// gluBuild2DMipmaps rescales sides that are not powers of two and reads past
// the end of the image it is given; the plug-in hands it a copy with slack.
// (The over-read itself shows under memcheck and in the fuzzer; here the
// rebuild of every plain format at such sizes must work.)
TEST_F(Textures, GluRebuildAtSidesThatAreNotPowersOfTwo)
{
    R().SetCapability(CapGenerateMipmap, false);
    for (TPixelFormat format : {PXF_L8, PXF_A8L8, PXF_A1R5G5B5, PXF_A4R4G4B4, PXF_R8G8B8, PXF_A8R8G8B8}) {
        for (const auto& size : {CVector2<int>(60, 16), CVector2<int>(5, 3), CVector2<int>(1, 7)}) {
            Texture texture = Create(size.x, size.y, format, TEXTURE_MIPMAPS);
            ASSERT_NE(texture, nullptr);
            fillPattern(texture->GetData(), 7);
            texture->Update(CRectangle(0, 0, size.x, size.y));
            EXPECT_NO_GL_ERROR() << format << " " << size.x << "x" << size.y;
            GLint width = 0;
            glBindTexture(GL_TEXTURE_2D, nameOf(texture.get()));
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width);
            glBindTexture(GL_TEXTURE_2D, 0);
            EXPECT_GT(width, 0) << "level 1 rebuilt";
        }
    }
}

// A host that textures two stages creates and updates textures between its
// SetTexture calls: neither may take a stage's texture away, nor change
// which unit is active.
TEST_F(Textures, CreateAndUpdateKeepEveryStagesTexture)
{
    Texture a = Create(8, 8, PXF_A8R8G8B8);
    Texture lightMap = Create(4, 4, PXF_L8);
    Texture dxt = Create(8, 8, PXF_DXTC1);
    R().SetCapability(CapGenerateMipmap, false);
    Texture rebuilt = Create(8, 8, PXF_A8R8G8B8, TEXTURE_MIPMAPS);
    ASSERT_TRUE(a && lightMap && dxt && rebuilt);
    R().SetTexture(0, a.get());
    R().SetTexture(1, lightMap.get());  // unit 1 stays active

    auto expectStages = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE1_ARB);
        EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(nameOf(lightMap.get())));
        static auto activeTexture = GLProc<PFNGLACTIVETEXTUREARBPROC>("glActiveTextureARB");
        activeTexture(GL_TEXTURE0_ARB);
        EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(nameOf(a.get())));
        activeTexture(GL_TEXTURE1_ARB);
        EXPECT_NO_GL_ERROR();
    };
    fillPattern(a->GetData(), 1);
    a->Update(CRectangle(0, 0, 8, 8));
    expectStages("a whole update");
    a->Update(CRectangle(2, 2, 3, 3));
    expectStages("a partial update");
    dxt->Update(CRectangle(0, 0, 8, 8));
    expectStages("a compressed update");
    rebuilt->Update(CRectangle(0, 0, 8, 8));
    expectStages("a rebuild through GLU");
    lightMap->Update(CRectangle(0, 0, 4, 4));  // the active unit's own texture
    expectStages("an update of the bound texture");
    Texture later = Create(16, 16, PXF_R8G8B8, TEXTURE_MIPMAPS);
    ASSERT_NE(later, nullptr);
    expectStages("a creation");

    // What the stages hold is what Update sent.
    EXPECT_EQ(readLevel(nameOf(a.get()), PXF_A8R8G8B8), bytesOf(a->GetData()));
}

// Sides the driver cannot hold give no texture and no OpenGL call (llvmpipe
// aborts the process inside glTexImage2D on a side of 2^28), nor do
// negative ones; the largest side it can hold still gives one.
TEST_F(Textures, SidesBeyondTheDriversLimitGiveNoTexture)
{
    const int limit = Integer(GL_MAX_TEXTURE_SIZE);
    ASSERT_GT(limit, 0);
    const CVector2<int> sizes[] = {{limit + 1, 1}, {1, limit + 1}, {1 << 28, 1 << 28}, {INT_MAX, 4},
                                   {4, INT_MAX},   {-1, 4},        {4, INT_MIN}};
    GLuint before = 0;
    glGenTextures(1, &before);
    glBindTexture(GL_TEXTURE_2D, before);
    for (const CVector2<int>& size : sizes) {
        for (const std::uint32_t flags : {0u, std::uint32_t{TEXTURE_MIPMAPS}}) {
            SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << " flags " << flags);
            EXPECT_EQ(R().CreateTexture(size, PXF_A8R8G8B8, flags), nullptr);
            EXPECT_NO_GL_ERROR();
            EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(before));
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &before);
    Texture edge = Create(limit, 1, PXF_L8);
    ASSERT_NE(edge, nullptr);
    glBindTexture(GL_TEXTURE_2D, nameOf(edge.get()));
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), limit);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_NO_GL_ERROR();
}

// Before the first CreateContext the driver's limit is unknown: no texture.
class TextureBeforeContext : public Textures {
protected:
    bool MakesContext() const override { return false; }
};

TEST_F(TextureBeforeContext, CreateTextureGivesNone)
{
    EXPECT_EQ(R().CreateTexture(CVector2<int>(4, 4), PXF_A8R8G8B8, 0), nullptr);
    ASSERT_TRUE(CreateContext(1));
    Texture texture = Create(4, 4, PXF_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(nameOf(texture.get()), 0u);
}

namespace {

// Unpack state a host may leave set for its own uploads (legal OpenGL):
// each would have an upload read the host's image skewed, past its end, by
// the host's blocks, byte-swapped, or from the host's own unpack buffer.
std::vector<velk_test::HostStoreCase> HostUnpackCases()
{
    std::vector<velk_test::HostStoreCase> cases = {
        {"alignment 8", {{GL_UNPACK_ALIGNMENT, 8}}},
        {"row length 300", {{GL_UNPACK_ROW_LENGTH, 300}}},
        {"skip pixels 5, skip rows 7", {{GL_UNPACK_SKIP_PIXELS, 5}, {GL_UNPACK_SKIP_ROWS, 7}}},
        {"swapped bytes", {{GL_UNPACK_SWAP_BYTES, 1}}},
        {"LSB first", {{GL_UNPACK_LSB_FIRST, 1}}},
        {"image height and skipped images", {{GL_UNPACK_IMAGE_HEIGHT, 3}, {GL_UNPACK_SKIP_IMAGES, 2}}},
        {"all of them",
         {{GL_UNPACK_ALIGNMENT, 8}, {GL_UNPACK_ROW_LENGTH, 300}, {GL_UNPACK_SKIP_PIXELS, 5},
          {GL_UNPACK_SKIP_ROWS, 7}, {GL_UNPACK_SWAP_BYTES, 1}, {GL_UNPACK_LSB_FIRST, 1}}},
    };
    if (velk_test::DriverHasCompressedBlockValues())
        cases.push_back({"compressed blocks of 4x4, 16 bytes, rows of 64",
                         {{GL_UNPACK_ROW_LENGTH, 64},
                          {GL_UNPACK_COMPRESSED_BLOCK_WIDTH, 4},
                          {GL_UNPACK_COMPRESSED_BLOCK_HEIGHT, 4},
                          {GL_UNPACK_COMPRESSED_BLOCK_DEPTH, 1},
                          {GL_UNPACK_COMPRESSED_BLOCK_SIZE, 16}}});
    if (velk_test::DriverHasPixelBuffers()) {
        cases.push_back({"an unpack buffer bound", {}, true});
        cases.push_back({"an unpack buffer bound, skip rows 7", {{GL_UNPACK_SKIP_ROWS, 7}}, true});
    }
    return cases;
}

// One operation under the host's state; `check` runs once the host's
// state is gone and reads back what the operation made.
struct UnpackOperation {
    const char* label;
    std::function<std::function<void()>()> run;
};

} // namespace

// Whatever unpack state the host left, every upload (and the allocation of
// a new texture's levels) reads our bytes by our layout, and the host finds
// its values (its unpack buffer among them) as it left them.
TEST_F(Textures, TheHostsUnpackStateChangesNothingAndIsGivenBack)
{
    std::vector<Texture> kept;
    auto created = [&](int width, int height, TPixelFormat format, std::uint32_t flags, std::uint32_t seed) {
        kept.push_back(Create(width, height, format, flags));
        ITextureBase* texture = kept.back().get();
        EXPECT_NE(texture, nullptr);
        if (texture != nullptr)
            fillPattern(texture->GetData(), seed);
        return texture;
    };
    const UnpackOperation operations[] = {
        {"whole A4R4G4B4 7x5",
         [&] {
             ITextureBase* t = created(7, 5, PXF_A4R4G4B4, 0, 1);
             t->Update(CRectangle(0, 0, 7, 5));
             return std::function<void()>(
                 [t] { EXPECT_EQ(readLevel(nameOf(t), PXF_A4R4G4B4), bytesOf(t->GetData())); });
         }},
        {"part of R8G8B8 7x5, read in place",
         [&] {
             ITextureBase* t = created(7, 5, PXF_R8G8B8, 0, 2);
             const Bytes before = readLevel(nameOf(t), PXF_R8G8B8);
             t->Update(CRectangle(2, 1, 3, 2));
             return std::function<void()>([t, before] {
                 Bytes expected = before;
                 copyArea(expected, bytesOf(t->GetData()), PXF_R8G8B8, 7, 5, CRectangle(2, 1, 3, 2));
                 EXPECT_EQ(readLevel(nameOf(t), PXF_R8G8B8), expected);
             });
         }},
        {"an L8 image smaller than the texture, cut out",
         [&] {
             ITextureBase* t = created(4, 4, PXF_L8, 0, 3);
             t->GetData() = CImage(CVector2<int>(2, 2), PXF_L8);
             fillPattern(t->GetData(), 9);
             t->Update(CRectangle(0, 0, 4, 4));
             return std::function<void()>([t] {
                 const std::uint8_t* s = t->GetData().GetData();
                 const Bytes expected = {s[0], s[1], 0, 0, s[2], s[3], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
                 EXPECT_EQ(readLevel(nameOf(t), PXF_L8), expected);
             });
         }},
        {"DXT5 16x8, whole then a part",
         [&] {
             ITextureBase* t = created(16, 8, PXF_DXTC5, 0, 4);
             t->Update(CRectangle(0, 0, 16, 8));
             const Bytes whole = bytesOf(t->GetData());
             fillPattern(t->GetData(), 5);
             t->Update(CRectangle(4, 4, 8, 4));
             return std::function<void()>([t, whole] {
                 Bytes expected = whole;
                 copyArea(expected, bytesOf(t->GetData()), PXF_DXTC5, 16, 8, CRectangle(4, 4, 8, 4));
                 EXPECT_EQ(readLevel(nameOf(t), PXF_DXTC5), expected);
             });
         }},
        {"a GLU rebuild of R8G8B8 8x8",
         [&] {
             R().SetCapability(CapGenerateMipmap, false);
             ITextureBase* t = created(8, 8, PXF_R8G8B8, TEXTURE_MIPMAPS, 6);
             R().SetCapability(CapGenerateMipmap, true);
             t->Update(CRectangle(0, 0, 8, 8));
             return std::function<void()>(
                 [t] { EXPECT_EQ(readLevel(nameOf(t), PXF_R8G8B8), bytesOf(t->GetData())); });
         }},
        {"a creation of A8R8G8B8 8x8 with mipmaps",
         [&] {
             ITextureBase* t = created(8, 8, PXF_A8R8G8B8, TEXTURE_MIPMAPS, 7);
             return std::function<void()>([t] {
                 glBindTexture(GL_TEXTURE_2D, nameOf(t));
                 for (int level = 0; level <= 3; ++level) {
                     EXPECT_EQ(levelParameter(level, GL_TEXTURE_WIDTH), 8 >> level) << "level " << level;
                     EXPECT_EQ(levelParameter(level, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8) << "level " << level;
                 }
                 glBindTexture(GL_TEXTURE_2D, 0);
             });
         }},
    };

    const std::vector<velk_test::StoreValue> defaults = velk_test::UnpackDefaults();
    for (const velk_test::HostStoreCase& c : HostUnpackCases()) {
        for (const UnpackOperation& operation : operations) {
            SCOPED_TRACE(testing::Message() << operation.label << " under " << c.label);
            std::unique_ptr<velk_test::HostPixelBuffer> buffer;
            if (c.pixelBuffer)
                buffer = std::make_unique<velk_test::HostPixelBuffer>(GL_PIXEL_UNPACK_BUFFER, 16);
            for (const velk_test::StoreValue& v : c.values)
                glPixelStorei(v.name, v.value);
            const std::vector<velk_test::StoreValue> host = velk_test::Snapshot(defaults);

            const std::function<void()> check = operation.run();
            EXPECT_EQ(velk_test::Snapshot(defaults), host);
            EXPECT_NO_GL_ERROR();

            buffer.reset();
            for (const velk_test::StoreValue& v : defaults)
                if (v.name != GL_PIXEL_UNPACK_BUFFER_BINDING)
                    glPixelStorei(v.name, v.value);
            check();
            EXPECT_NO_GL_ERROR();
            kept.clear();
        }
    }
}

// Plain pixels sent into an S3TC texture replace whole blocks: the
// rectangle is widened by the texture's 4x4 blocks (ending at the texture's
// edge), whatever the image's own format, or OpenGL refuses it whole. Only
// the blocks it touches change.
TEST_F(Textures, PlainImageIntoAnS3tcTextureIsWidenedByTheTexturesBlocks)
{
    struct Case {
        TPixelFormat texture;
        TPixelFormat image;
        CRectangle rect;
        std::vector<int> blocks;  // the blocks that change, row by row, 3 to a row
    } cases[] = {
        {PXF_DXTC1, PXF_A8R8G8B8, {5, 1, 2, 2}, {1}},
        {PXF_DXTC5, PXF_R8G8B8, {9, 5, 4, 4}, {5}},
        {PXF_DXTC3, PXF_L8, {3, 3, 2, 2}, {0, 1, 3, 4}},
        {PXF_DXTC1, PXF_A8R8G8B8, {-3, -3, 6, 6}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.texture << " from " << c.image << ", rect " << c.rect.Left() << ","
                                        << c.rect.Top() << " " << c.rect.Width() << "x" << c.rect.Height());
        Texture texture = Create(10, 6, c.texture);
        ASSERT_NE(texture, nullptr);
        CImage& image = texture->GetData();
        image = CImage(CVector2<int>(10, 6), c.image);
        std::memset(image.GetData(), 0x00, image.GetDataSize());
        texture->Update(CRectangle(0, 0, 10, 6));
        const Bytes before = readLevel(nameOf(texture.get()), c.texture);
        std::memset(image.GetData(), 0xFF, image.GetDataSize());
        texture->Update(c.rect);
        EXPECT_NO_GL_ERROR();
        const Bytes after = readLevel(nameOf(texture.get()), c.texture);
        ASSERT_EQ(after.size(), before.size());
        const std::size_t blockBytes = static_cast<std::size_t>(facts(c.texture).unitBytes);
        for (int block = 0; block < 6; ++block) {
            const bool changes = std::find(c.blocks.begin(), c.blocks.end(), block) != c.blocks.end();
            const auto at = static_cast<std::ptrdiff_t>(block * blockBytes);
            const auto end = at + static_cast<std::ptrdiff_t>(blockBytes);
            const bool changed = !std::equal(after.begin() + at, after.begin() + end, before.begin() + at);
            EXPECT_EQ(changed, changes) << "block " << block;
        }
    }
}

// S3TC blocks go only into a texture of their own kind: any other pairing
// OpenGL refuses whole, so nothing is sent and no error is raised.
TEST_F(Textures, S3tcImageIntoATextureOfAnotherFormatSendsNothing)
{
    const std::pair<TPixelFormat, TPixelFormat> pairs[] = {
        {PXF_DXTC5, PXF_DXTC1}, {PXF_A8R8G8B8, PXF_DXTC1}, {PXF_DXTC1, PXF_DXTC3}, {PXF_L8, PXF_DXTC5}};
    for (const auto& [textureFormat, imageFormat] : pairs) {
        SCOPED_TRACE(testing::Message() << imageFormat << " into " << textureFormat);
        Texture texture = Create(8, 8, textureFormat);
        ASSERT_NE(texture, nullptr);
        fillPattern(texture->GetData(), 3);
        texture->Update(CRectangle(0, 0, 8, 8));
        const Bytes before = readLevel(nameOf(texture.get()), textureFormat);
        texture->GetData() = CImage(CVector2<int>(8, 8), imageFormat);
        fillPattern(texture->GetData(), 4);
        texture->Update(CRectangle(0, 0, 8, 8));
        texture->Update(CRectangle(4, 4, 4, 4));
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(readLevel(nameOf(texture.get()), textureFormat), before);
        EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);
    }
}
