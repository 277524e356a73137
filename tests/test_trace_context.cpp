/*
 * Holds a frame clear to its exact OpenGL call stream.
 */
#include "support/Trace.h"

#include <gtest/gtest.h>

using velk_test::TraceScenario;

TEST(ContextCalls, ClearIsOneCombinedCall)
{
    // The whole list must match, so a second glClear fails.
    EXPECT_EQ(TraceScenario("frame_clear"),
              (std::vector<std::string>{"glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_COLOR_BUFFER_BIT)"}));
}
