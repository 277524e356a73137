#include "context/Extensions.h"

#include <cstdint>

namespace CorvaleNS {
namespace ext {

#define VELK_DEFINE_ENTRY_POINT(type, name) type name = nullptr;
VELK_EXTENSION_ENTRY_POINTS(VELK_DEFINE_ENTRY_POINT)
#undef VELK_DEFINE_ENTRY_POINT

namespace {

// Some Windows drivers answer a name they lack with 1, 2, 3 or -1 instead of
// null. None of these is an address a function can have: each counts as
// missing, so that the callers skip the call rather than jump there.
PROC EntryPoint(PROC answer)
{
    const std::intptr_t value = reinterpret_cast<std::intptr_t>(answer);
    return (value >= 0 && value <= 3) || value == -1 ? nullptr : answer;
}

} // namespace

void Load()
{
#define VELK_FETCH_ENTRY_POINT(type, name) name = reinterpret_cast<type>(EntryPoint(wglGetProcAddress(#name)));
    VELK_EXTENSION_ENTRY_POINTS(VELK_FETCH_ENTRY_POINT)
#undef VELK_FETCH_ENTRY_POINT
}

} // namespace ext
} // namespace CorvaleNS
