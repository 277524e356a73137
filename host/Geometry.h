#pragma once

#include "host/Export.h"
#include "host/Types.h"

namespace CorvaleNS {

#pragma pack(push, 1)

template <typename T>
struct CVector2 {
    T x{};
    T y{};
    CVector2() = default;
    CVector2(T x_, T y_) : x(x_), y(y_) {}
    bool operator==(const CVector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CVector2& o) const { return !(*this == o); }
};

// A rectangle of whole pixels: left and top are the first column and row.
// Members marked "the stand-in's own" (Right, Bottom, operator==) are
// additions of this stand-in: the engine's CRectangle does not have them.
class CORVALE_API CRectangle {
public:
    CRectangle() = default;
    CRectangle(int left, int top, int width, int height)
        : m_left(left), m_top(top), m_width(width), m_height(height) {}

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The stand-in's own. One past the last column and row, in 64 bits: a
    // rectangle reaching past INT_MAX has its true edge instead of a wrapped
    // one.
    long long Right() const { return static_cast<long long>(m_left) + m_width; }
    long long Bottom() const { return static_cast<long long>(m_top) + m_height; }

    // How `other` meets this rectangle: INT_IN when it lies wholly inside,
    // INT_OUT when they share no pixel (an empty rectangle shares none),
    // INT_INTERSECTS otherwise.
    TIntersection Intersects(const CRectangle& other) const;

    // The stand-in's own.
    bool operator==(const CRectangle& o) const
    {
        return m_left == o.m_left && m_top == o.m_top && m_width == o.m_width && m_height == o.m_height;
    }

private:
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
};

#pragma pack(pop)

} // namespace CorvaleNS
