#include "host/Image.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace CorvaleNS {

namespace {

// Bytes per pixel, or per 4x4 block for the S3TC formats.
std::size_t UnitSize(TPixelFormat format)
{
    switch (format) {
    case PXF_L8: return 1;
    case PXF_A8L8: return 2;
    case PXF_A1R5G5B5: return 2;
    case PXF_A4R4G4B4: return 2;
    case PXF_R8G8B8: return 3;
    case PXF_A8R8G8B8: return 4;
    case PXF_DXTC1: return 8;
    case PXF_DXTC3: return 16;
    case PXF_DXTC5: return 16;
    }
    return 0;
}

} // namespace

bool CImage::IsCompressed(TPixelFormat format)
{
    return format == PXF_DXTC1 || format == PXF_DXTC3 || format == PXF_DXTC5;
}

std::uint64_t CImage::DataSize(TPixelFormat format, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // At most (2^31)^2 x 4 bytes, which 64 bits hold.
    const std::uint64_t w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
    if (IsCompressed(format))
        return ((w + 3) / 4) * ((h + 3) / 4) * UnitSize(format);
    return w * h * UnitSize(format);
}

std::uint64_t CImage::MaxDataSize()
{
    return static_cast<std::uint64_t>(std::vector<std::uint8_t>().max_size());
}

CImage::CImage(const CVector2<int>& size, TPixelFormat format) : m_format(format)
{
    const std::uint64_t bytes = DataSize(format, size.x, size.y);
    // Refused: a 32-bit size_t would wrap, and the image would hold fewer
    // bytes than its size says (a 65536 x 65536 L8 image, 0 bytes).
    if (bytes > MaxDataSize())
        return;
    m_pixels.assign(static_cast<std::size_t>(bytes), 0);
    m_size = size;
}

CImage CImage::SubImage(const CRectangle& rect) const
{
    // Work in units (pixels, or 4x4 blocks for S3TC) and in 64 bits.
    const long long cell = IsCompressed(m_format) ? 4 : 1;
    const std::size_t unit = UnitSize(m_format);
    auto floorDiv = [cell](long long v) { return v >= 0 ? v / cell : -((-v + cell - 1) / cell); };
    auto ceilDiv = [cell](long long v) { return v >= 0 ? (v + cell - 1) / cell : -((-v) / cell); };
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return CImage(CVector2<int>(std::max(rect.Width(), 0), std::max(rect.Height(), 0)), m_format);
    const long long firstCol = floorDiv(rect.Left()), endCol = ceilDiv(rect.Right());
    const long long firstRow = floorDiv(rect.Top()), endRow = ceilDiv(rect.Bottom());
    const long long dstCols = endCol - firstCol, dstRows = endRow - firstRow;
    // The rectangle grown out to the block edges at its left and top.
    const long long width = rect.Right() - firstCol * cell, height = rect.Bottom() - firstRow * cell;
    if (width > INT_MAX || height > INT_MAX) {
        CImage refused;  // no side of an image reaches that far: empty
        refused.m_format = m_format;
        return refused;
    }
    const CVector2<int> size(static_cast<int>(width), static_cast<int>(height));
    const long long srcCols = ceilDiv(m_size.x), srcRows = ceilDiv(m_size.y);

    if (firstCol >= 0 && firstRow >= 0 && endCol <= srcCols && endRow <= srcRows) {
        // Wholly inside: the rows are copied in, with no zero-fill first.
        CImage result;
        result.m_size = size;
        result.m_format = m_format;
        result.m_pixels.reserve(static_cast<std::size_t>(dstCols * dstRows) * unit);
        for (long long row = firstRow; row < endRow; ++row) {
            const std::uint8_t* source = m_pixels.data() + static_cast<std::size_t>(row * srcCols + firstCol) * unit;
            result.m_pixels.insert(result.m_pixels.end(), source, source + static_cast<std::size_t>(dstCols) * unit);
        }
        return result;
    }

    CImage result(size, m_format);
    if (result.m_pixels.empty())
        return result;
    const long long colStart = std::max<long long>(0, -firstCol);
    const long long colEnd = std::min<long long>(dstCols, srcCols - firstCol);
    for (long long row = 0; row < dstRows && colEnd > colStart; ++row) {
        const long long srcRow = firstRow + row;
        if (srcRow < 0 || srcRow >= srcRows)
            continue;
        std::memcpy(result.m_pixels.data() + static_cast<std::size_t>(row * dstCols + colStart) * unit,
                    m_pixels.data() + static_cast<std::size_t>(srcRow * srcCols + firstCol + colStart) * unit,
                    static_cast<std::size_t>(colEnd - colStart) * unit);
    }
    return result;
}

} // namespace CorvaleNS
