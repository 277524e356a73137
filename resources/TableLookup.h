// The one lookup of every constant table indexed by an engine enumeration.
// Each table has one row per value, its length tied to its enumeration by a
// static_assert beside it. A value outside the table (negative ones too: the
// comparison is unsigned) finds no row, and the operation that asked does
// nothing: the engine's values reach OpenGL only through this lookup.
#pragma once

#include <cstddef>
#include <cstdint>

namespace CorvaleNS {

template <typename Row, std::size_t Count, typename Enum>
constexpr const Row* FindRow(const Row (&table)[Count], Enum value)
{
    const auto index = static_cast<std::uint32_t>(value);
    return index < Count ? &table[index] : nullptr;
}

} // namespace CorvaleNS
