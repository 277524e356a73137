// Calls one of the renderer's operations through its slot with arguments of
// the test's own types, as a host compiled against another declaration calls
// it: a C host, or one that reads its flags from memory, passes a bool as a
// byte holding any value (2, 0x80, 0xff). C++ itself cannot make such a bool
// without undefined behaviour; through the slot's ABI the byte arrives as the
// host wrote it. (The Itanium C++ ABI, mingw's included: see VtableProbe.h.)
#pragma once

#include "host/Renderer.h"
#include "support/VtableProbe.h"

#include <cstring>

namespace velk_test {

template <typename... Args, typename Method>
void CallSlot(CorvaleNS::IRenderer& renderer, Method method, Args... args)
{
    void** vtable = nullptr;
    std::memcpy(&vtable, static_cast<void*>(&renderer), sizeof vtable);
#if defined(_WIN32) && defined(__i386__)
    // 32-bit Windows passes `this` of a member function in ECX.
    using Slot = void(__attribute__((thiscall)) *)(CorvaleNS::IRenderer*, Args...);
#else
    using Slot = void (*)(CorvaleNS::IRenderer*, Args...);
#endif
    Slot slot = nullptr;
    std::memcpy(&slot, &vtable[VtableProbe::IndexOf(method)], sizeof slot);
    slot(&renderer, args...);
}

} // namespace velk_test
