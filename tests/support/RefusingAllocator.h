// A global operator new that refuses one allocation of a given size, for the
// tests of what a failed allocation leaves behind; it also counts what is
// allocated and not yet freed while counting is on. The loaded plug-in uses
// this program's operator new on Linux. On Windows a program's operator new
// serves only the program, so the refusal goes through the C runtime's
// malloc under the standard library's operator new the plug-in calls (no
// frees are seen there: the count is Linux's only).
//
// Exactly one source file of a test program includes this header: it
// defines the program's replacement of the global operator new and delete.
#pragma once

#ifdef _WIN32
#  include "platform/windows/TestHooks.h"
#endif

#ifndef _WIN32
#  include <dlfcn.h>
#endif

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

namespace velk_test {

// The size of the one allocation to refuse, 0 for none; disarmed once refused.
inline std::atomic<std::size_t> g_refusedSize{0};
// Allocations made and not yet freed, counted while g_counting is set.
inline std::atomic<long> g_live{0};
inline std::atomic<bool> g_counting{false};

// Refusal by turn, for a sweep that refuses each allocation of a call in
// turn: while g_refusedTurn is n > 0, each allocation that g_countsAllocation
// admits (every one when it is null) counts down, and the n-th is refused;
// the count stays at 0 or below afterwards, so a count still above 0 when
// the call returns says it made fewer than n allocations.
inline std::atomic<long> g_refusedTurn{0};
inline std::atomic<bool (*)()> g_countsAllocation{nullptr};

inline bool RefuseInTurn()
{
    if (g_refusedTurn.load() <= 0)
        return false;
    bool (*counts)() = g_countsAllocation.load();
    if (counts != nullptr && !counts())
        return false;
    return g_refusedTurn.fetch_sub(1) == 1;
}

// Refuses the allocation that comes after this many more, whatever its
// size; -1 for none; disarmed once refused.
inline std::atomic<long> g_refusedOrdinal{-1};

// Whether an allocation made from `caller` counts towards g_refusedOrdinal:
// the plug-in's, the host library's and the standard library's do, the
// driver's never (llvmpipe's code generator allocates with operator new, and
// a refusal there is the driver's failure, not one the plug-in can meet).
inline bool CountsTowardsOrdinal(const void* caller)
{
#ifdef _WIN32
    (void)caller;  // the hook sees the program's own modules only
    return true;
#else
    Dl_info info{};
    if (caller == nullptr || dladdr(caller, &info) == 0 || info.dli_fname == nullptr)
        return true;
    for (const char* driver : {"_dri.so", "libLLVM", "libgallium", "libGL", "libEGL", "libglapi"})
        if (std::strstr(info.dli_fname, driver) != nullptr)
            return false;
    return true;
#endif
}

inline bool RefuseNow(std::size_t size, const void* caller = nullptr)
{
    long ordinal = g_refusedOrdinal.load();
    if (ordinal >= 0 && !CountsTowardsOrdinal(caller))
        ordinal = -1;
    while (ordinal >= 0 && !g_refusedOrdinal.compare_exchange_weak(ordinal, ordinal - 1)) {
    }
    if (ordinal == 0)
        return true;
    std::size_t armed = size;
    if (size != 0 && g_refusedSize.compare_exchange_strong(armed, 0))
        return true;
    return RefuseInTurn();
}

// Installs the refusal where the plug-in's allocations go: nothing more on
// Linux, the C runtime's hook on Windows. A fixture calls it in SetUp and
// RemoveRefusingAllocator in TearDown.
#ifdef _WIN32
inline void* RefuseArmedSize(std::size_t size, void* (*allocate)(std::size_t))
{
    return RefuseNow(size) ? nullptr : allocate(size);
}
inline void InstallRefusingAllocator() { SetAllocationHook(&RefuseArmedSize); }
inline void RemoveRefusingAllocator() { SetAllocationHook(nullptr); }
#else
inline void InstallRefusingAllocator() {}
inline void RemoveRefusingAllocator() {}
#endif

} // namespace velk_test

namespace velk_test {
inline void* Allocate(std::size_t size, const void* caller)
{
    if (RefuseNow(size, caller))
        throw std::bad_alloc();
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    if (g_counting)
        ++g_live;
    return p;
}
} // namespace velk_test

void* operator new(std::size_t size)
{
    return velk_test::Allocate(size, __builtin_return_address(0));
}

// Arrays too (a sanitizer's runtime would otherwise serve them itself).
void* operator new[](std::size_t size)
{
    return velk_test::Allocate(size, __builtin_return_address(0));
}

namespace velk_test {
inline void Release(void* p) noexcept
{
    if (p != nullptr && g_counting)
        --g_live;
    std::free(p);
}
} // namespace velk_test

void operator delete(void* p) noexcept
{
    velk_test::Release(p);
}

void operator delete[](void* p) noexcept
{
    velk_test::Release(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    velk_test::Release(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    velk_test::Release(p);
}

// The nothrow forms too: memory they give is freed by the operator delete
// above, so it must come from the same malloc (the driver's JIT uses them;
// a sanitizer's own would report a mismatch). They refuse nothing.
namespace velk_test {
inline void* AllocateNoThrow(std::size_t size) noexcept
{
    void* p = std::malloc(size ? size : 1);
    if (p != nullptr && g_counting)
        ++g_live;
    return p;
}
} // namespace velk_test

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return velk_test::AllocateNoThrow(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return velk_test::AllocateNoThrow(size);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    velk_test::Release(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    velk_test::Release(p);
}
