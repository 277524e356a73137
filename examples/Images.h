// Procedural pictures for the scenes' textures, and their encoding into each
// of the host's pixel formats (S3TC included) the way a game's asset code
// would do it before handing the bytes to a texture.
#pragma once

#include "host/Corvale.h"

#include <cstdint>
#include <vector>

namespace velk_sample {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// RGBA pixels, top row first.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;

    RgbaImage() = default;
    RgbaImage(int w, int h, Rgba fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Fills the square of side `side` centred on the image.
    void FillCentre(int side, Rgba colour);
};

RgbaImage Checker(int size, int cells, Rgba a, Rgba b);
RgbaImage Bricks(int size, Rgba brick, Rgba mortar);
// Concentric rings from `inner` to `outer`, alpha falling towards the border.
RgbaImage Rings(int size, Rgba inner, Rgba outer);
// A frosted pane: `colour` with alpha highest in the middle, half of it at the rim.
RgbaImage Glow(int size, Rgba colour);
// cells x cells flat squares of the given colours, row by row from the top.
RgbaImage Palette(int cells, int cellSize, const std::vector<Rgba>& colours);

// The image's bytes in the host's layout for the format: packed rows for the
// plain formats, 4x4 blocks row of blocks by row of blocks for S3TC
// (compressed here with stb_dxt; DXT3's explicit alpha is our own).
std::vector<std::uint8_t> Encode(const RgbaImage& image, CorvaleNS::TPixelFormat format);

// The colour a flat area of `colour` has once stored in the format and read
// back by the driver (bit depths, luminance, one-bit alpha). S3TC gives the
// colour itself within a few steps.
Rgba StoredColour(Rgba colour, CorvaleNS::TPixelFormat format);

const char* FormatName(CorvaleNS::TPixelFormat format);

// Creates the texture, fills its host image and uploads it whole.
CorvaleNS::ITextureBase* MakeTexture(CorvaleNS::IRenderer& renderer, const RgbaImage& image,
                                     CorvaleNS::TPixelFormat format, bool mipmaps);

// Puts `image` into the texture's host image and uploads only `rect`.
void UpdateTexture(CorvaleNS::ITextureBase& texture, const RgbaImage& image, const CorvaleNS::CRectangle& rect);

} // namespace velk_sample
