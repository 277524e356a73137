/*
 * Classifies another rectangle against this one by computing their overlap and comparing it with
 * the other's own edges.
 */
#include "host/Geometry.h"

#include <algorithm>

namespace CorvaleNS {

TIntersection CRectangle::Intersects(const CRectangle& other) const
{
    // 64-bit sums: a rectangle near INT_MAX must not wrap around.
    const long long left = std::max<long long>(m_left, other.m_left);
    const long long top = std::max<long long>(m_top, other.m_top);
    const long long right = std::min<long long>(static_cast<long long>(m_left) + m_width,
                                                static_cast<long long>(other.m_left) + other.m_width);
    const long long bottom = std::min<long long>(static_cast<long long>(m_top) + m_height,
                                                 static_cast<long long>(other.m_top) + other.m_height);
    // Right and bottom are exclusive, so rectangles that merely touch are out: columns 0-3 and 4-7
    // give left = right = 4.
    if (other.m_width <= 0 || other.m_height <= 0 || right <= left || bottom <= top)
        return INT_OUT;
    if (left == other.m_left && top == other.m_top &&
        right == static_cast<long long>(other.m_left) + other.m_width &&
        bottom == static_cast<long long>(other.m_top) + other.m_height)
        return INT_IN;
    // Also the result when other is larger and encloses this rectangle; equal rectangles gave
    // INT_IN above.
    return INT_INTERSECTS;
}

} // namespace CorvaleNS
