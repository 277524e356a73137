/*
 * Draws small procedural RGBA pictures and turns them into the byte layouts that the host's
 * textures store. The generators return an RgbaImage by value; Encode converts one for a given
 * format, sending the S3TC formats through 4x4 blocks and stb_dxt and packing the others pixel by
 * pixel. MakeTexture and UpdateTexture encode for the format the texture itself reports, copy into
 * its host image and then call Update, so the copy has to come first. StoredColour mirrors the
 * rounding in Encode, so a change to how a format is packed belongs in both.
 */
#include "examples/Images.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

namespace velk_sample {

using namespace CorvaleNS;

// side must not exceed width or height, because at() does no bounds check. An odd remainder leaves
// the extra pixel at the right and bottom: width 5 and side 2 fill columns 1 and 2.
void RgbaImage::FillCentre(int side, Rgba colour)
{
    const int x0 = (width - side) / 2, y0 = (height - side) / 2;
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x)
            at(x, y) = colour;
}

RgbaImage Checker(int size, int cells, Rgba a, Rgba b)
{
    RgbaImage image(size, size, a);
    // Rounded down, so size 10 with 4 cells makes squares of 2 pixels, five a side. The minimum of
    // 1 keeps the divisions below valid when cells exceeds size.
    const int cell = std::max(1, size / cells);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.at(x, y) = ((x / cell + y / cell) % 2) ? b : a;
    return image;
}

RgbaImage Bricks(int size, Rgba brick, Rgba mortar)
{
    RgbaImage image(size, size, mortar);
    // size must be at least 8, or rowHeight becomes 0 and is divided by. For 64 pixels a row is 8
    // high and a brick 16 wide, mortar included.
    const int rowHeight = size / 8, brickWidth = size / 4;
    for (int y = 0; y < size; ++y) {
        const int row = y / rowHeight;
        const int shift = (row % 2) ? brickWidth / 2 : 0;
        for (int x = 0; x < size; ++x) {
            // Mortar takes the top two pixels of a row and the left two of a brick; shift moves
            // the vertical joints of odd rows by half a brick.
            const bool joint = (y % rowHeight) < 2 || ((x + shift) % brickWidth) < 2;
            if (!joint) {
                // A little shading per brick so the wall does not look flat.
                const int shade = ((x + shift) / brickWidth * 7 + row * 3) % 5 * 6;
                image.at(x, y) = {static_cast<std::uint8_t>(std::max(0, brick.r - shade)),
                                  static_cast<std::uint8_t>(std::max(0, brick.g - shade)),
                                  static_cast<std::uint8_t>(std::max(0, brick.b - shade)), 255};
            }
        }
    }
    return image;
}

namespace {
// Exact squares of half-integers and a correctly rounded root: the same bits
// from every C library (hypot's last digit is each library's own), so that
// every build makes the same pictures and the same S3TC blocks.
double distance(double dx, double dy)
{
    return std::sqrt(dx * dx + dy * dy);
}

// The difference is taken as an int, so b may be less than a; t outside 0 to 1 gives one of the
// end values.
std::uint8_t mix(std::uint8_t a, std::uint8_t b, double t)
{
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * std::clamp(t, 0.0, 1.0)));
}
} // namespace

RgbaImage Rings(int size, Rgba inner, Rgba outer)
{
    RgbaImage image(size, size, outer);
    // An even size puts the centre between pixels (31.5 for 64), which keeps the picture
    // symmetric. size must be at least 2, since c is the divisor below.
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = distance(x - c, y - c) / c;   // 0 centre, 1 edge midpoint
            // Six bands from centre to edge midpoint, the dim one first: d = 0.1 gives band 0 and
            // 0.35, d = 0.2 gives band 1 and full brightness.
            const double band = (static_cast<int>(d * 6) % 2) ? 1.0 : 0.35;
            Rgba p{mix(inner.r, outer.r, d), mix(inner.g, outer.g, d), mix(inner.b, outer.b, d), 255};
            p.r = static_cast<std::uint8_t>(p.r * band);
            p.g = static_cast<std::uint8_t>(p.g * band);
            p.b = static_cast<std::uint8_t>(p.b * band);
            // Opaque up to d = 0.3, then falling linearly to 0 at d = 1.3, which only pixels near
            // the corners reach.
            p.a = static_cast<std::uint8_t>(std::lround(255 * std::clamp(1.3 - d, 0.0, 1.0)));
            image.at(x, y) = p;
        }
    return image;
}

RgbaImage Glow(int size, Rgba colour)
{
    RgbaImage image(size, size, colour);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = distance(x - c, y - c) / c;
            // An alpha of 200 goes from 200 at d = 0 to 100 at d = 1, and the clamp holds that
            // half out to the corners.
            image.at(x, y).a = static_cast<std::uint8_t>(std::lround(colour.a * (0.5 + 0.5 * std::clamp(1.0 - d, 0.0, 1.0))));
        }
    return image;
}

RgbaImage Palette(int cells, int cellSize, const std::vector<Rgba>& colours)
{
    RgbaImage image(cells * cellSize, cells * cellSize, Rgba{});
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Colours repeat when there are fewer of them than squares: with 4 cells and 3
            // colours, the square at column 1, row 1 has index 5 and takes colours[2]. colours
            // must not be empty.
            const std::size_t index = static_cast<std::size_t>((y / cellSize) * cells + x / cellSize);
            image.at(x, y) = colours[index % colours.size()];
        }
    return image;
}

namespace {

// The weights add up to 256, so the shift by 8 maps white to exactly 255 and cannot overflow the
// byte.
std::uint8_t luminance(Rgba p)
{
    return static_cast<std::uint8_t>((p.r * 77 + p.g * 150 + p.b * 29) >> 8);
}

// Low byte first, whatever the byte order of the machine.
void put16(std::vector<std::uint8_t>& out, unsigned word)
{
    out.push_back(static_cast<std::uint8_t>(word & 0xff));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
}

// One 4x4 block of RGBA bytes, row-major; pixels beyond the image repeat the
// last column and row.
void gatherBlock(const RgbaImage& image, int bx, int by, unsigned char block[64])
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const Rgba& p = image.at(std::min(bx * 4 + x, image.width - 1), std::min(by * 4 + y, image.height - 1));
            unsigned char* q = block + (y * 4 + x) * 4;
            q[0] = p.r;
            q[1] = p.g;
            q[2] = p.b;
            q[3] = p.a;
        }
}

std::vector<std::uint8_t> encodeS3tc(const RgbaImage& image, TPixelFormat format)
{
    std::vector<std::uint8_t> out;
    // Rounded up so that a partial block still gets encoded: a width of 5 needs 2 blocks, and
    // gatherBlock fills the second by repeating column 4.
    const int blocksX = (image.width + 3) / 4, blocksY = (image.height + 3) / 4;
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
            unsigned char block[64];
            gatherBlock(image, bx, by, block);
            // Room for the larger result: with alpha flag 0 stb_dxt writes 8 bytes of colour, with
            // 1 it writes 8 of alpha followed by 8 of colour.
            unsigned char packed[16];
            if (format == PXF_DXTC1) {
                stb_compress_dxt_block(packed, block, 0, STB_DXT_HIGHQUAL);
                out.insert(out.end(), packed, packed + 8);
            } else if (format == PXF_DXTC3) {
                // Explicit alpha: 4 bits a pixel, row-major, low nibble first.
                for (int i = 0; i < 16; i += 2)
                    out.push_back(static_cast<std::uint8_t>((block[i * 4 + 3] >> 4) | (block[(i + 1) * 4 + 3] & 0xf0)));
                stb_compress_dxt_block(packed, block, 0, STB_DXT_HIGHQUAL);
                out.insert(out.end(), packed, packed + 8);
            } else {
                stb_compress_dxt_block(packed, block, 1, STB_DXT_HIGHQUAL);
                out.insert(out.end(), packed, packed + 16);
            }
        }
    return out;
}

} // namespace

std::vector<std::uint8_t> Encode(const RgbaImage& image, TPixelFormat format)
{
    if (CImage::IsCompressed(format))
        return encodeS3tc(image, format);
    std::vector<std::uint8_t> out;
    out.reserve(CImage::DataSize(format, image.width, image.height));
    for (const Rgba& p : image.pixels) {
        switch (format) {
        case PXF_L8: out.push_back(luminance(p)); break;
        case PXF_A8L8: out.push_back(luminance(p)); out.push_back(p.a); break;
        case PXF_A1R5G5B5:
            // Opaque red gives 0x8000 | 31 << 10 = 0xFC00, stored as the bytes 00 FC.
            put16(out, (p.a >= 128 ? 0x8000u : 0u) | ((p.r >> 3u) << 10) | ((p.g >> 3u) << 5) | (p.b >> 3u));
            break;
        case PXF_A4R4G4B4:
            put16(out, ((p.a >> 4u) << 12) | ((p.r >> 4u) << 8) | ((p.g >> 4u) << 4) | (p.b >> 4u));
            break;
        case PXF_R8G8B8: out.push_back(p.b); out.push_back(p.g); out.push_back(p.r); break;
        case PXF_A8R8G8B8: out.push_back(p.b); out.push_back(p.g); out.push_back(p.r); out.push_back(p.a); break;
        default: break;
        }
    }
    return out;
}

Rgba StoredColour(Rgba c, TPixelFormat format)
{
    // The top bits are repeated below, so that 31 expands to 255 and not 248; 200 becomes 25 and
    // reads back as 206. In four, the factor 17 does the same for a nibble: 200 becomes 12, then
    // 204.
    auto five = [](std::uint8_t v) { const unsigned q = v >> 3u; return static_cast<std::uint8_t>((q << 3) | (q >> 2)); };
    auto four = [](std::uint8_t v) { return static_cast<std::uint8_t>((v >> 4u) * 17u); };
    switch (format) {
    case PXF_L8: { const std::uint8_t l = luminance(c); return {l, l, l, 255}; }
    case PXF_A8L8: { const std::uint8_t l = luminance(c); return {l, l, l, c.a}; }
    case PXF_A1R5G5B5: return {five(c.r), five(c.g), five(c.b), static_cast<std::uint8_t>(c.a >= 128 ? 255 : 0)};
    case PXF_A4R4G4B4: return {four(c.r), four(c.g), four(c.b), four(c.a)};
    case PXF_R8G8B8: return {c.r, c.g, c.b, 255};
    // Encode passes alpha flag 0 for this format, so the source alpha is lost and the result
    // counts as opaque.
    case PXF_DXTC1: return {c.r, c.g, c.b, 255};
    default: return c;
    }
}

const char* FormatName(TPixelFormat format)
{
    static const char* const kNames[] = {"L8", "A8L8", "A1R5G5B5", "A4R4G4B4", "R8G8B8",
                                         "A8R8G8B8", "DXTC1", "DXTC3", "DXTC5"};
    // Catches a changed number of formats at compile time, but not a changed order: the names must
    // follow the enum's values.
    static_assert(std::size(kNames) == PXF_DXTC5 + 1, "one name per pixel format");
    return format >= 0 && format <= PXF_DXTC5 ? kNames[format] : "?";
}

namespace {
void fillHostImage(ITextureBase& texture, const RgbaImage& image)
{
    const std::vector<std::uint8_t> bytes = Encode(image, texture.GetFormat());
    CImage& data = texture.GetData();
    // The smaller size bounds the copy, so neither buffer is overrun. Rows are copied packed, so
    // the image should have the texture's own dimensions.
    std::memcpy(data.GetData(), bytes.data(), std::min(bytes.size(), data.GetDataSize()));
}
} // namespace

ITextureBase* MakeTexture(IRenderer& renderer, const RgbaImage& image, TPixelFormat format, bool mipmaps)
{
    ITextureBase* texture = renderer.CreateTexture(CVector2<int>(image.width, image.height), format,
                                                   mipmaps ? TEXTURE_MIPMAPS : 0u);
    if (texture == nullptr)
        return nullptr;
    fillHostImage(*texture, image);
    texture->Update(CRectangle(0, 0, image.width, image.height));
    return texture;
}

// The whole host image is replaced, even though only rect is passed on; pixels that changed
// outside rect need an Update of their own.
void UpdateTexture(ITextureBase& texture, const RgbaImage& image, const CRectangle& rect)
{
    fillHostImage(texture, image);
    texture.Update(rect);
}

} // namespace velk_sample
