// The PPM header under refused allocations (this program's global
// allocator, support/RefusingAllocator.h, which replaces operator new for
// the plug-in's static copy linked here).
#include "capture/CaptureNames.h"
#include "support/RefusingAllocator.h"

#include <gtest/gtest.h>

#include <string>

using namespace CorvaleNS::capture;

// Each allocation the header makes, refused in turn: the refusal reaches
// the caller as the standard error, or the header is whole. Never a header
// that lost its end ("255\n") to a stream that swallowed the refusal.
TEST(CaptureNames, PpmHeaderUnderRefusedAllocationsIsWholeOrThrows)
{
    velk_test::InstallRefusingAllocator();
    const std::string expected = "P6\n#\n123456 2000000000\n255\n";
    bool completed = false;
    for (long ordinal = 0; !completed && ordinal < 50; ++ordinal) {
        SCOPED_TRACE(testing::Message() << "allocation " << ordinal << " refused");
        std::string header;
        bool threw = false;
        velk_test::g_refusedOrdinal = ordinal;
        try {
            header = PpmHeader(123456, 2000000000);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        completed = velk_test::g_refusedOrdinal.load() >= 0;
        velk_test::g_refusedOrdinal = -1;
        if (completed)
            EXPECT_EQ(header, expected);
        else
            EXPECT_TRUE(threw) << "the refusal was swallowed; the header is \"" << header << "\"";
    }
    EXPECT_TRUE(completed);
    velk_test::RemoveRefusingAllocator();
}
