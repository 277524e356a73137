// The version-text test of CreateContext's mode 1, without a driver: the
// parser alone, on made-up texts.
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

TEST(VersionText, AtLeastOnePointFive)
{
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"1.4", false},
        {"1.4.0 Mesa 6.0", false},
        {"1.5", true},
        {"1.5.0 vendor", true},
        {"1.5.0 NVIDIA 53.03", true},
        {"2.1", true},
        {"2.1.0", true},
        {"4.6.0", true},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", true},
        {"  1.5", true},    // leading white space is skipped
        {"1.49", false},
        {"", false},
        {"OpenGL ES 2.0", false},
        {nullptr, false},
        // as a stream reads a float: sign, one point, an exponent after digits
        {"\t\n 2.0", true},
        {"+1.5", true},
        {"-2.0", false},
        {".5", false},
        {"1.", false},
        {"2.", true},
        {"15e-1", true},
        {"1.5E0 Mesa", true},
        {"149e-2", false},
        {"1.49999997", true},  // rounds to 1.5 in single precision
        {"1.4999999", false},
        {"1e", false},         // a stream takes "1e" whole, which is no number
        {"2e+", false},
        {"1e99", false},       // past the float's range: the read fails
        {"1,5", false},        // the classic locale's point, whatever the host's
        {"0x2", false},
        {"inf", false},
        {"2..0", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionAtLeast15(c.text), c.expected) << (c.text ? c.text : "(null)");
}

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
TEST(VersionText, NoRefusedAllocationBecomesAnAnswer)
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
