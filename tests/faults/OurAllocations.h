// A global operator new that numbers the allocations made on behalf of the
// plug-in and of the host library (libVelkOpenGL, libCorvale), and can refuse
// the Nth of them with std::bad_alloc. Allocations the driver makes (Mesa's
// LLVM compiles shaders with operator new), the platform layer's and the host
// program's own are served and never numbered: refusing one of those would
// test the driver, which is compiled without exceptions and aborts.
//
// Who allocates is told by the first frame of the call stack, walked from the
// allocation outwards, that lies neither in this program (the allocator's own
// frames, the host's code) nor in the C++ runtime (std::string, the file
// buffer, the locale: libstdc++ allocates for whoever called it). When that
// frame lies in the plug-in or the host library, the allocation is ours.
//
// Live allocations of ours are remembered in a fixed table (no allocation of
// its own), so that what a run leaves allocated can be counted.
//
// Exactly one source file of a program includes this header.
#pragma once

#include <dlfcn.h>
#include <link.h>
#include <unwind.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace velk_faults {

// The step of the host program running now (a static string), recorded with
// every allocation of ours while numbering is on.
inline const char* g_step = "";
// Numbering is on from StartNumbering to StopNumbering.
inline std::atomic<bool> g_numbering{false};
// Allocations of ours numbered so far; the next one gets g_made + 1.
inline std::atomic<long> g_made{0};
// The number to refuse, 0 for none.
inline std::atomic<long> g_refuse{0};
// The step in which the refusal happened, null until then.
inline std::atomic<const char*> g_refusedIn{nullptr};
// The step of each numbered allocation, for the counting run's report.
constexpr long kMaxNumbered = 1 << 14;
inline const char* g_stepOf[kMaxNumbered + 1];

// Live allocations of ours: an open-addressing table of pointers.
constexpr std::size_t kSlots = 1 << 16;
inline void* g_slots[kSlots];
inline std::atomic<long> g_live{0};
inline std::atomic_flag g_slotsLock = ATOMIC_FLAG_INIT;
inline void* const kTombstone = reinterpret_cast<void*>(1);

class CSlotsLock {
public:
    CSlotsLock()
    {
        while (g_slotsLock.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~CSlotsLock() { g_slotsLock.clear(std::memory_order_release); }
};

inline std::size_t SlotOf(void* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull >> 48;
}

inline void RememberLive(void* p)
{
    CSlotsLock lock;
    for (std::size_t i = SlotOf(p), n = 0; n < kSlots; i = (i + 1) % kSlots, ++n) {
        if (g_slots[i] == nullptr || g_slots[i] == kTombstone) {
            g_slots[i] = p;
            ++g_live;
            return;
        }
    }
}

inline void ForgetLive(void* p)
{
    if (g_live.load(std::memory_order_relaxed) == 0)
        return;
    CSlotsLock lock;
    for (std::size_t i = SlotOf(p), n = 0; n < kSlots && g_slots[i] != nullptr; i = (i + 1) % kSlots, ++n) {
        if (g_slots[i] == p) {
            g_slots[i] = kTombstone;
            --g_live;
            return;
        }
    }
}

enum class TModule { Skip, Ours, Other };

// Modules are told apart by their file's name (the program itself has
// none). _dl_find_object answers without a lock or a walk of the symbol
// tables, which dladdr does: the driver allocates a great deal, and every
// one of its allocations is walked.
inline TModule ModuleOf(std::uintptr_t ip)
{
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 35)
    dl_find_object found{};
    if (_dl_find_object(reinterpret_cast<void*>(ip - 1), &found) != 0 || found.dlfo_link_map == nullptr)
        return TModule::Other;
    const char* path = found.dlfo_link_map->l_name;
    if (path == nullptr || *path == '\0')
        return TModule::Skip;
#else
    // Older C libraries: dladdr, much slower (it looks for the nearest
    // symbol, through all of the driver's).
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(ip - 1), &info) == 0 || info.dli_fname == nullptr)
        return TModule::Other;
    static void* const programBase = [] {
        Dl_info self{};
        dladdr(reinterpret_cast<void*>(&ModuleOf), &self);
        return self.dli_fbase;
    }();
    if (info.dli_fbase == programBase)
        return TModule::Skip;
    const char* path = info.dli_fname;
#endif
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    if (std::strncmp(name, "libVelkOpenGL", 13) == 0 || std::strncmp(name, "libCorvale", 10) == 0)
        return TModule::Ours;
    if (std::strncmp(name, "libstdc++", 9) == 0 || std::strncmp(name, "libgcc_s", 8) == 0 ||
        std::strncmp(name, "libasan", 7) == 0 || std::strncmp(name, "libubsan", 8) == 0)
        return TModule::Skip;
    return TModule::Other;
}

struct TWalk {
    TModule found = TModule::Other;
    int frames = 0;
};

inline _Unwind_Reason_Code WalkFrame(_Unwind_Context* context, void* argument)
{
    TWalk& walk = *static_cast<TWalk*>(argument);
    if (++walk.frames > 48)
        return _URC_END_OF_STACK;
    const std::uintptr_t ip = _Unwind_GetIP(context);
    if (ip == 0)
        return _URC_END_OF_STACK;
    const TModule module = ModuleOf(ip);
    if (module == TModule::Skip)
        return _URC_NO_REASON;
    walk.found = module;
    return _URC_END_OF_STACK;
}

inline thread_local bool t_inside = false;

inline bool MadeForUs()
{
    if (t_inside)
        return false;
    t_inside = true;
    TWalk walk;
    _Unwind_Backtrace(&WalkFrame, &walk);
    t_inside = false;
    return walk.found == TModule::Ours;
}

inline void* Allocate(std::size_t size)
{
    bool ours = false;
    if (g_numbering.load(std::memory_order_relaxed) && MadeForUs()) {
        ours = true;
        const long number = ++g_made;
        if (number <= kMaxNumbered)
            g_stepOf[number] = g_step;
        if (number == g_refuse.load()) {
            g_refusedIn = g_step;
            throw std::bad_alloc();
        }
    }
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    if (ours)
        RememberLive(p);
    return p;
}

inline void Release(void* p) noexcept
{
    if (p == nullptr)
        return;
    ForgetLive(p);
    std::free(p);
}

inline void StartNumbering(long refuse)
{
    g_made = 0;
    g_refuse = refuse;
    g_refusedIn = nullptr;
    g_numbering = true;
}

inline void StopNumbering()
{
    g_numbering = false;
    g_refuse = 0;
}

} // namespace velk_faults

void* operator new(std::size_t size)
{
    return velk_faults::Allocate(size);
}

void* operator new[](std::size_t size)
{
    return velk_faults::Allocate(size);
}

void operator delete(void* p) noexcept
{
    velk_faults::Release(p);
}

void operator delete[](void* p) noexcept
{
    velk_faults::Release(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    velk_faults::Release(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    velk_faults::Release(p);
}

// Every other form too, so that no allocation is served by a sanitizer's
// runtime and freed here (or the other way round). The nothrow forms answer
// a refusal with null, as they must.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return velk_faults::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    velk_faults::Release(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    velk_faults::Release(p);
}

// Over-aligned allocations are never numbered: the plug-in makes none.
void* operator new(std::size_t size, std::align_val_t alignment)
{
    const std::size_t align = std::max<std::size_t>(static_cast<std::size_t>(alignment), sizeof(void*));
    void* p = std::aligned_alloc(align, (size + align - 1) / align * align);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return operator new(size, alignment, std::nothrow);
}

void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
