// A declaration whose element list cannot grow raises the standard
// bad-allocation error, and the half-built declaration does not leak. The
// allocation is made to fail by this program's own global operator new,
// which the loaded plug-in uses too; the same operator counts what is still
// allocated.
#include "support/RendererFixture.h"

#ifdef _WIN32
#  include "platform/windows/TestHooks.h"
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {
// The size of the one allocation to refuse, 0 for none; disarmed once refused.
std::atomic<std::size_t> g_refusedSize{0};
// Allocations made and not yet freed, counted while g_counting is set.
std::atomic<long> g_live{0};
std::atomic<bool> g_counting{false};

#ifdef _WIN32
// A program's operator new does not reach the DLL on Windows: the refusal
// goes through the C runtime's malloc there, which has no count of frees.
void* refuseArmedSize(std::size_t size, void* (*allocate)(std::size_t))
{
    std::size_t armed = size;
    if (size != 0 && g_refusedSize.compare_exchange_strong(armed, 0))
        return nullptr;
    return allocate(size);
}
#endif
} // namespace

void* operator new(std::size_t size)
{
    std::size_t armed = size;
    if (size != 0 && g_refusedSize.compare_exchange_strong(armed, 0))
        throw std::bad_alloc();
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    if (g_counting)
        ++g_live;
    return p;
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* p) noexcept
{
    if (p != nullptr && g_counting)
        --g_live;
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    operator delete(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

using DeclarationAllocation = velk_test::RendererTest;

TEST_F(DeclarationAllocation, AListThatCannotGrowLeavesNoDeclarationBehind)
{
    using namespace CorvaleNS;
    const TDeclarationElement element{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3};
    // The first element of a stream makes its list allocate room for one
    // 12-byte element.
    g_live = 0;
    g_counting = true;
#ifdef _WIN32
    SetAllocationHook(&refuseArmedSize);
#endif
    g_refusedSize = 12;
    bool threw = false;
    try {
        std::unique_ptr<IDeclaration> declaration(R().CreateDeclaration(&element, 1));
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    g_refusedSize = 0;
    g_counting = false;
#ifdef _WIN32
    SetAllocationHook(nullptr);
#endif
    EXPECT_TRUE(threw) << "the refusal must reach the plug-in's list";
#ifndef _WIN32
    // Only this program's operator new counts what is freed.
    EXPECT_EQ(g_live.load(), 0) << "what CreateDeclaration allocated is freed again";
#endif

    // Nothing is refused any more: the same call works.
    std::unique_ptr<IDeclaration> declaration(R().CreateDeclaration(&element, 1));
    EXPECT_NE(declaration, nullptr);
}

} // namespace
