#include "host/Image.h"

#include <algorithm>
#include <cstring>

namespace CorvaleNS {

namespace {

// Bytes per pixel, or per 4x4 block for the S3TC formats.
std::size_t unitSize(TPixelFormat format)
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

std::size_t CImage::DataSize(TPixelFormat format, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    if (IsCompressed(format))
        return ((w + 3) / 4) * ((h + 3) / 4) * unitSize(format);
    return w * h * unitSize(format);
}

CImage::CImage(const CVector2<int>& size, TPixelFormat format)
    : m_size(size), m_format(format), m_pixels(DataSize(format, size.x, size.y), 0)
{
}

CImage CImage::SubImage(const CRectangle& rect) const
{
    const CVector2<int> size(std::max(rect.Width(), 0), std::max(rect.Height(), 0));
    // Work in units: pixels, or 4x4 blocks for S3TC.
    const bool blocks = IsCompressed(m_format);
    const int cell = blocks ? 4 : 1;
    const std::size_t unit = unitSize(m_format);
    const long long srcCols = (static_cast<long long>(m_size.x) + cell - 1) / cell;
    const long long srcRows = (static_cast<long long>(m_size.y) + cell - 1) / cell;
    const long long dstCols = (static_cast<long long>(size.x) + cell - 1) / cell;
    const long long dstRows = (static_cast<long long>(size.y) + cell - 1) / cell;
    const long long firstCol = rect.Left() >= 0 ? rect.Left() / cell : -((-static_cast<long long>(rect.Left()) + cell - 1) / cell);
    const long long firstRow = rect.Top() >= 0 ? rect.Top() / cell : -((-static_cast<long long>(rect.Top()) + cell - 1) / cell);

    if (firstCol >= 0 && firstRow >= 0 && firstCol + dstCols <= srcCols && firstRow + dstRows <= srcRows) {
        // Wholly inside: the rows are copied in, with no zero-fill first.
        CImage result;
        result.m_size = size;
        result.m_format = m_format;
        result.m_pixels.reserve(static_cast<std::size_t>(dstCols * dstRows) * unit);
        for (long long row = 0; row < dstRows; ++row) {
            const std::uint8_t* source = m_pixels.data() + ((firstRow + row) * srcCols + firstCol) * unit;
            result.m_pixels.insert(result.m_pixels.end(), source, source + dstCols * unit);
        }
        return result;
    }

    CImage result(size, m_format);
    if (result.m_pixels.empty())
        return result;
    for (long long row = 0; row < dstRows; ++row) {
        const long long srcRow = firstRow + row;
        if (srcRow < 0 || srcRow >= srcRows)
            continue;
        const long long colStart = std::max<long long>(0, -firstCol);
        const long long colEnd = std::min<long long>(dstCols, srcCols - firstCol);
        if (colEnd <= colStart)
            continue;
        std::memcpy(result.m_pixels.data() + (row * dstCols + colStart) * unit,
                    m_pixels.data() + (srcRow * srcCols + firstCol + colStart) * unit,
                    static_cast<std::size_t>(colEnd - colStart) * unit);
    }
    return result;
}

} // namespace CorvaleNS
