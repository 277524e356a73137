/*
 * Converts the packed colour to floats or to a word with red and blue swapped.
 */
#include "host/Color.h"

namespace CorvaleNS {

const CColor CColor::Black(0xff000000u);

void CColor::ToFloat(float* rgba) const
{
    rgba[0] = GetRed() / 255.0f;
    rgba[1] = GetGreen() / 255.0f;
    rgba[2] = GetBlue() / 255.0f;
    rgba[3] = GetAlpha() / 255.0f;
}

std::uint32_t CColor::ToABGR() const
{
    // Widened first: 255 << 24 would overflow a signed int.
    return (std::uint32_t(GetAlpha()) << 24) | (std::uint32_t(GetBlue()) << 16) |
           (std::uint32_t(GetGreen()) << 8) | GetRed();
}

} // namespace CorvaleNS
