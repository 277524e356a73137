#pragma once

#include "host/Export.h"
#include "host/Geometry.h"
#include "host/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace CorvaleNS {

#pragma pack(push, 1)

// Pixels in memory: rows tightly packed, top row first. S3TC images hold
// their 4x4 blocks row of blocks by row of blocks.
//
// Of the engine's CImage's members this stand-in has GetData, GetFormat and
// SubImage; those marked "the stand-in's own" below (the sizes, GetDataSize
// and the static helpers) are its additions, which the engine's CImage does
// not have.
//
// Sizes are computed in 64 bits. An image whose data would exceed
// MaxDataSize() (what one allocation of the process can hold: 2 GiB - 1 on
// 32-bit Windows) is refused: it comes out empty, 0 x 0 with no data
// (GetData() null, GetDataSize() 0), in the format asked for. Nothing is
// thrown for it; an allocation that fails below that size throws
// std::bad_alloc, as any allocation does.
class CORVALE_API CImage {
public:
    CImage() = default;
    CImage(const CVector2<int>& size, TPixelFormat format);

    // The stand-in's own.
    const CVector2<int>& GetSize() const { return m_size; }
    int GetWidth() const { return m_size.x; }
    int GetHeight() const { return m_size.y; }

    TPixelFormat GetFormat() const { return m_format; }

    std::uint8_t* GetData() { return m_pixels.data(); }
    const std::uint8_t* GetData() const { return m_pixels.data(); }
    // The stand-in's own.
    std::size_t GetDataSize() const { return m_pixels.size(); }

    // A new image of the pixels inside rect. Parts of the rectangle outside
    // this image come out as zero bytes. For S3TC the image holds every
    // block the rectangle touches: its left and top edges move out to the
    // block edges before them, so (2, 0, 4, 4) gives a 6 x 4 image of two
    // blocks. A rectangle too large to hold gives an empty image as above.
    CImage SubImage(const CRectangle& rect) const;

    // The stand-in's own, the three below. Bytes a width x height image of
    // the format takes, in 64 bits (0 for a
    // side of 0 or less or a format outside the table; never wraps).
    static std::uint64_t DataSize(TPixelFormat format, int width, int height);
    // The most bytes one image holds in this process.
    static std::uint64_t MaxDataSize();
    static bool IsCompressed(TPixelFormat format);

private:
    CVector2<int> m_size;
    TPixelFormat m_format = PXF_A8R8G8B8;
    std::vector<std::uint8_t> m_pixels;
};

#pragma pack(pop)

} // namespace CorvaleNS
