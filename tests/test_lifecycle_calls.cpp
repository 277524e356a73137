// The calls of the renderer's end, where only the calls show the rule.
#include "support/Trace.h"

#include <gtest/gtest.h>

using velk_test::FilterCalls;
using velk_test::TraceScenario;
using Calls = std::vector<std::string>;

// Three separate clears, colour, depth, stencil, in that order, before the
// context is released: not one combined clear.
TEST(LifecycleCalls, DestructorClearsColourDepthAndStencilApartAndInOrder)
{
    const Calls calls = TraceScenario("renderer_destroyed");
    EXPECT_EQ(FilterCalls(calls, {"glClear"}),
              (Calls{"glClear(GL_COLOR_BUFFER_BIT)", "glClear(GL_DEPTH_BUFFER_BIT)", "glClear(GL_STENCIL_BUFFER_BIT)"}));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "glClear(GL_COLOR_BUFFER_BIT)");
}
