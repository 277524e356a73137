// A declaration whose element list cannot grow raises the standard
// bad-allocation error, and the half-built declaration does not leak. The
// allocation is refused by this program's allocator
// (support/RefusingAllocator.h), which also counts what is still allocated.
#include "support/RefusingAllocator.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <memory>

using velk_test::g_counting;
using velk_test::g_live;
using velk_test::g_refusedSize;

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
    velk_test::InstallRefusingAllocator();
    g_refusedSize = 12;
    bool threw = false;
    try {
        std::unique_ptr<IDeclaration> declaration(R().CreateDeclaration(&element, 1));
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    g_refusedSize = 0;
    g_counting = false;
    velk_test::RemoveRefusingAllocator();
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
