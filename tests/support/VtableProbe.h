// A host's override of one renderer operation, for tests: the object's vtable
// pointer is pointed at a copy of its vtable in which one entry calls the
// probe's function instead, as a host subclass overriding that operation
// would see it. Calls the plug-in makes through the virtual operation reach
// the probe; calls it makes directly do not. The object gets its own vtable
// back when the probe goes. (The Itanium C++ ABI of GCC and Clang, mingw's
// included: a virtual destructor takes two entries, so IRenderer's 71 slots
// take 72.)
#pragma once

#include "host/Renderer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velk_test {

class VtableProbe {
public:
    static constexpr std::size_t kEntries = 72;
    static constexpr std::size_t kHeader = 2;  // offset to top, type information

    // The vtable index of a virtual member function: an Itanium pointer to a
    // virtual member holds 1 + its byte offset in the vtable.
    template <typename Method>
    static std::size_t IndexOf(Method method)
    {
        std::uintptr_t raw = 0;
        std::memcpy(&raw, &method, sizeof raw);
        return (raw - 1) / sizeof(void*);
    }

    // `replacement` is a non-virtual member function of the probe's own class
    // with the operation's signature; it is called with the renderer as
    // `this`, in the member calling convention of the platform.
    template <typename Method, typename Replacement>
    VtableProbe(CorvaleNS::IRenderer& object, Method method, Replacement replacement) : m_object(&object)
    {
        void** const* vptr = reinterpret_cast<void** const*>(m_object);
        m_original = *vptr;
        m_copy.assign(m_original - kHeader, m_original + kEntries);
        void* function = nullptr;
        std::memcpy(&function, &replacement, sizeof function);  // non-virtual: the address itself
        m_copy[kHeader + IndexOf(method)] = function;
        void** table = m_copy.data() + kHeader;
        std::memcpy(static_cast<void*>(m_object), &table, sizeof table);
    }
    ~VtableProbe() { std::memcpy(static_cast<void*>(m_object), &m_original, sizeof m_original); }
    VtableProbe(const VtableProbe&) = delete;
    VtableProbe& operator=(const VtableProbe&) = delete;

private:
    CorvaleNS::IRenderer* m_object;
    void** m_original;
    std::vector<void*> m_copy;
};

} // namespace velk_test
