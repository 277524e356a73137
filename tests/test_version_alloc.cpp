// The version parser under allocation failure, without a driver: its own
// program, for the refusing allocator replaces the program's operator new.
#include "context/Version.h"
#include "support/RefusingAllocator.h"
#include "support/SweepThread.h"

#include <gtest/gtest.h>

#include <new>

using namespace CorvaleNS;

// A failed allocation never becomes an answer: each allocation the parser
// makes is refused in turn, and each refusal must reach the caller as
// std::bad_alloc (a stream would swallow it and answer "below 1.5").
TEST(VersionAllocation, NoRefusedAllocationBecomesAnAnswer)
{
    velk_test::MarkSweepThread();
    velk_test::g_countsAllocation = &velk_test::OnSweepThread;
    for (long turn = 1;; ++turn) {
        SCOPED_TRACE(turn);
        bool threw = false, result = false;
        velk_test::g_refusedTurn = turn;
        try {
            result = VersionAtLeast15("4.5 (Compatibility Profile) Mesa 22.3.6");
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        const bool refused = velk_test::g_refusedTurn <= 0;
        velk_test::g_refusedTurn = 0;
        if (!refused) {
            EXPECT_FALSE(threw);
            EXPECT_TRUE(result);
            break;
        }
        EXPECT_TRUE(threw) << "the refused allocation was swallowed: the answer was " << result;
        if (!threw)
            break;
    }
    velk_test::g_countsAllocation = nullptr;
}

// The major.minor reader runs inside CreateContext, which must either finish
// or let std::bad_alloc reach the host: it allocates nothing at all, through
// operator new or (on Windows, where the refusing allocator also answers the
// C runtime's malloc of this program) through malloc, whose refusal the
// runtime's own scanf would not survive.
TEST(VersionText, MajorMinorAllocatesNothing)
{
    velk_test::InstallRefusingAllocator();
    velk_test::MarkSweepThread();
    velk_test::g_countsAllocation = &velk_test::OnSweepThread;
    velk_test::g_refusedTurn = 1;
    bool threw = false;
    bool newer = false, older = false;
    try {
        newer = VersionAtLeast("4.5 (Compatibility Profile) Mesa 22.3.6", 4, 4);
        older = VersionAtLeast("3.3 (Core Profile) Mesa 22.3.6", 4, 4);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    const long left = velk_test::g_refusedTurn;
    velk_test::g_refusedTurn = 0;
    velk_test::g_countsAllocation = nullptr;
    velk_test::RemoveRefusingAllocator();
    EXPECT_EQ(left, 1) << "the reader allocated";
    EXPECT_FALSE(threw);
    EXPECT_TRUE(newer);
    EXPECT_FALSE(older);
}
