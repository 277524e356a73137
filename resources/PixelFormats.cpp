// The pixel-format lookups and the sizes derived from them.
#include "resources/PixelFormats.h"

namespace CorvaleNS {

TGLFormat GetGLFormat(TPixelFormat format)
{
    const TPixelFormatRow* info = FindRow(kPixelFormats, format);
    return info ? info->gl : TGLFormat{0, 0, 0};
}

bool IsCompressedFormat(TPixelFormat format)
{
    const TPixelFormatRow* info = FindRow(kPixelFormats, format);
    return info != nullptr && info->unitEdge > 1;
}

std::int32_t GetMipLevelCount(std::int32_t width, std::int32_t height)
{
    std::int32_t count = 0;
    while (width > 1 || height > 1) {
        if (width > 1)
            width /= 2;
        if (height > 1)
            height /= 2;
        ++count;
    }
    return count;
}

std::size_t GetDataSize(TPixelFormat format, std::int32_t width, std::int32_t height)
{
    const TPixelFormatRow* info = FindRow(kPixelFormats, format);
    if (info == nullptr || width <= 0 || height <= 0)
        return 0;
    // In 64 bits: a side near INT_MAX must not wrap when rounded up to blocks.
    const auto columns = static_cast<std::size_t>(RoundUpToUnits(width, info->unitEdge) / info->unitEdge);
    const auto rows = static_cast<std::size_t>(RoundUpToUnits(height, info->unitEdge) / info->unitEdge);
    return columns * rows * info->unitBytes;
}

} // namespace CorvaleNS
