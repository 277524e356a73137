#include "context/Extensions.h"

namespace CorvaleNS {
namespace ext {

#define VELK_DEFINE_ENTRY_POINT(type, name) type name = nullptr;
VELK_EXTENSION_ENTRY_POINTS(VELK_DEFINE_ENTRY_POINT)
#undef VELK_DEFINE_ENTRY_POINT

void Load()
{
#define VELK_FETCH_ENTRY_POINT(type, name) name = reinterpret_cast<type>(wglGetProcAddress(#name));
    VELK_EXTENSION_ENTRY_POINTS(VELK_FETCH_ENTRY_POINT)
#undef VELK_FETCH_ENTRY_POINT
}

} // namespace ext
} // namespace CorvaleNS
