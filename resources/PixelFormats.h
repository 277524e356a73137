// The pixel-format table: for each TPixelFormat the OpenGL description of its
// data ({format, internal format, type}) and how many bytes one unit of it
// takes, a unit being a pixel or, for S3TC, a 4x4 block. Texture creation
// reads the internal format; Update reads format and type for the plain
// formats, the internal format and the data size for the compressed ones,
// and the texture's unit edge for the blocks a rectangle must cover.
#pragma once

#include "host/Types.h"
#include "platform/GL.h"
#include "resources/TableLookup.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace CorvaleNS {

struct TGLFormat {
    std::uint32_t format;
    std::uint32_t internalFormat;
    std::uint32_t type;  // 0: no type (the compressed formats)
};
static_assert(sizeof(TGLFormat) == 12, "three 32-bit enumerants");

struct TPixelFormatRow {
    TGLFormat gl;
    std::uint32_t unitBytes;  // bytes per pixel, or per block
    std::int32_t unitEdge;    // 1: a unit is a pixel; 4: a 4x4 block
};

inline constexpr TPixelFormatRow kPixelFormats[] = {
    {{GL_LUMINANCE, GL_LUMINANCE8, GL_UNSIGNED_BYTE}, 1, 1},                           // PXF_L8
    {{GL_LUMINANCE_ALPHA, GL_LUMINANCE8_ALPHA8, GL_UNSIGNED_BYTE}, 2, 1},              // PXF_A8L8
    {{GL_BGRA, GL_RGB5_A1, GL_UNSIGNED_SHORT_1_5_5_5_REV}, 2, 1},                      // PXF_A1R5G5B5
    {{GL_BGRA, GL_RGBA4, GL_UNSIGNED_SHORT_4_4_4_4_REV}, 2, 1},                        // PXF_A4R4G4B4
    {{GL_BGR, GL_RGB8, GL_UNSIGNED_BYTE}, 3, 1},                                       // PXF_R8G8B8
    {{GL_BGRA, GL_RGBA8, GL_UNSIGNED_BYTE}, 4, 1},                                     // PXF_A8R8G8B8
    {{GL_BGR, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0}, 8, 4},                             // PXF_DXTC1
    {{GL_BGRA, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0}, 16, 4},                           // PXF_DXTC3
    {{GL_BGRA, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0}, 16, 4},                           // PXF_DXTC5
};
static_assert(std::size(kPixelFormats) == PXF_DXTC5 + 1, "one row per pixel format");

// A format outside the enumeration finds no row (FindRow): texture creation
// refuses it, and Update sends nothing for an image in one.

// The {format, internal format, type} row of a format; all zero outside the
// enumeration.
TGLFormat GetGLFormat(TPixelFormat format);

// Whether the format's data are S3TC blocks.
bool IsCompressedFormat(TPixelFormat format);

// value rounded up to whole units of `edge` pixels (1 for pixels, 4 for
// S3TC blocks): the one rounding of every block count and block edge.
constexpr long long RoundUpToUnits(long long value, std::int32_t edge)
{
    return (value + edge - 1) / edge * edge;
}

// Halvings that bring both sides to 1, each side stopping at 1 on its own:
// the whole part of log2 of the larger side. 0 when neither side exceeds 1.
std::int32_t GetMipLevelCount(std::int32_t width, std::int32_t height);

// Bytes of a width x height rectangle of the format: pixels times bytes per
// pixel, or for S3TC the 4x4 blocks that cover it (partial blocks count
// whole) times bytes per block. 0 for an empty rectangle or a format outside
// the enumeration.
std::size_t GetDataSize(TPixelFormat format, std::int32_t width, std::int32_t height);

} // namespace CorvaleNS
