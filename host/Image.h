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
class CORVALE_API CImage {
public:
    CImage() = default;
    CImage(const CVector2<int>& size, TPixelFormat format);

    const CVector2<int>& GetSize() const { return m_size; }
    int GetWidth() const { return m_size.x; }
    int GetHeight() const { return m_size.y; }
    TPixelFormat GetFormat() const { return m_format; }

    std::uint8_t* GetData() { return m_pixels.data(); }
    const std::uint8_t* GetData() const { return m_pixels.data(); }
    std::size_t GetDataSize() const { return m_pixels.size(); }

    // A new image of the pixels inside rect (whole blocks for S3TC). Parts of
    // the rectangle outside this image come out as zero bytes.
    CImage SubImage(const CRectangle& rect) const;

    // Bytes a width x height image of the format takes.
    static std::size_t DataSize(TPixelFormat format, int width, int height);
    static bool IsCompressed(TPixelFormat format);

private:
    CVector2<int> m_size;
    TPixelFormat m_format = PXF_A8R8G8B8;
    std::vector<std::uint8_t> m_pixels;
};

#pragma pack(pop)

} // namespace CorvaleNS
