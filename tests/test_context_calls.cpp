// The calls themselves, where only they show the rule.
#include "support/Trace.h"

#include <gtest/gtest.h>

using velk_test::FilterCalls;
using velk_test::TraceScenario;
using Calls = std::vector<std::string>;

TEST(ContextCalls, ClearIsOneCombinedCall)
{
    EXPECT_EQ(TraceScenario("frame_clear"), (Calls{"glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_COLOR_BUFFER_BIT)"}));
}

TEST(ContextCalls, ClearColourIsDividedBy255AndNotClamped)
{
    // 128/255 prints as 0.5019608, and a red of 2 is what 510/255 gives: a clamp would have turned
    // it into 1.
    EXPECT_EQ(TraceScenario("clear_color_unclamped"),
              (Calls{"glClearColor(2, 0, 0, 1)", "glClearColor(1, 0.5019608, 0, 1)"}));
}

TEST(ContextCalls, ViewportAndPresent)
{
    const Calls calls = TraceScenario("frame_operations");
    // front() of an empty vector is undefined, so an empty trace ends the test here.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "glViewport(0, 0, 640, 480)");
    // ConvertColor calls nothing, Present flushes nothing before the swap.
    EXPECT_TRUE(FilterCalls(calls, {"glFlush", "glFinish", "glGet"}).empty());
    ASSERT_GE(calls.size(), 2u);
    // rfind from position 0 can match at the start alone, a prefix test that leaves the arguments
    // open.
    EXPECT_EQ(calls[1].rfind("eglSwapBuffers(", 0), 0u) << calls[1];
}
