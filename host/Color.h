#pragma once

#include "host/Export.h"

#include <cstdint>

namespace CorvaleNS {

#pragma pack(push, 1)

// A colour in one 32-bit word, 0xAARRGGBB, copied and passed by value.
// Members marked "the stand-in's own" are additions of this stand-in: the
// engine's CColor does not have them.
class CORVALE_API CColor {
public:
    static const CColor Black;   // opaque black, 0xff000000

    CColor() = default;
    explicit CColor(std::uint32_t argb) : m_value(argb) {}
    // The stand-in's own.
    CColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) { Set(r, g, b, a); }

    // The stand-in's own.
    bool operator==(const CColor& other) const { return m_value == other.m_value; }
    bool operator!=(const CColor& other) const { return m_value != other.m_value; }

    std::uint8_t GetRed() const { return static_cast<std::uint8_t>(m_value >> 16); }
    std::uint8_t GetGreen() const { return static_cast<std::uint8_t>(m_value >> 8); }
    std::uint8_t GetBlue() const { return static_cast<std::uint8_t>(m_value); }
    std::uint8_t GetAlpha() const { return static_cast<std::uint8_t>(m_value >> 24); }

    void Set(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
    {
        m_value = (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
    }

    // Red, green, blue, alpha as value / 255.
    void ToFloat(float* rgba) const;

    // 0xAABBGGRR, the byte order of a colour in vertex memory.
    std::uint32_t ToABGR() const;

    // The stand-in's own.
    std::uint32_t ToARGB() const { return m_value; }

private:
    std::uint32_t m_value = 0xff000000u;
};

#pragma pack(pop)

static_assert(sizeof(CColor) == 4, "a colour is one 32-bit word");

} // namespace CorvaleNS
