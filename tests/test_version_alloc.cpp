// The version parser under allocation failure, without a driver: its own
// program, for the refusing allocator replaces the program's operator new.
#include "context/Version.h"
#include "support/RefusingAllocator.h"

#include <gtest/gtest.h>

#include <new>
#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

using namespace CorvaleNS;

namespace {
// The thread the sweep runs on: only its allocations count (the driver's
// threads make their own).
#if defined(_WIN32)
using ThreadId = DWORD;
ThreadId ThisThread() { return GetCurrentThreadId(); }
#else
using ThreadId = pthread_t;
ThreadId ThisThread() { return pthread_self(); }
#endif
ThreadId g_sweepThread{};
bool OnSweepThread()
{
    return ThisThread() == g_sweepThread;
}
} // namespace

// A failed allocation never becomes an answer: each allocation the parser
// makes is refused in turn, and each refusal must reach the caller as
// std::bad_alloc (a stream would swallow it and answer "below 1.5").
TEST(VersionAllocation, NoRefusedAllocationBecomesAnAnswer)
{
    g_sweepThread = ThisThread();
    velk_test::g_countsAllocation = &OnSweepThread;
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
    g_sweepThread = ThisThread();
    velk_test::g_countsAllocation = &OnSweepThread;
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
