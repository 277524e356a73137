// The exact draw calls of the buffered draws: one call per draw, with the
// count rule of its primitive type and the index type and offset.
#include "support/Trace.h"

#include <gtest/gtest.h>

using velk_test::FilterCalls;
using velk_test::TraceScenario;
using Calls = std::vector<std::string>;

TEST(BufferedDrawCalls, DrawArraysCountPerPrimitiveType)
{
    EXPECT_EQ(TraceScenario("buffered_draw_arrays"), (Calls{
                                                         "glDrawArrays(GL_TRIANGLES, 6, 12)",
                                                         "glDrawArrays(GL_TRIANGLE_STRIP, 0, 6)",
                                                         "glDrawArrays(GL_TRIANGLE_FAN, 0, 5)",
                                                         "glDrawArrays(GL_LINES, 1, 6)",
                                                         "glDrawArrays(GL_LINE_STRIP, 2, 4)",
                                                         "glDrawArrays(GL_POINTS, 0, 0)",
                                                         "glDrawArrays(GL_LINE_LOOP, 0, 5)",
                                                         "glDrawArrays(GL_QUADS, 3, 12)",
                                                     }));
}

TEST(BufferedDrawCalls, DrawElementsIndexTypeAndOffset)
{
    const Calls calls = TraceScenario("buffered_draw_elements");
    // The renderer knows its index buffer: no draw asks OpenGL what is bound.
    EXPECT_EQ(FilterCalls(calls, {"glGet"}), Calls{});
    EXPECT_EQ(FilterCalls(calls, {"glDraw"}),
              (Calls{
                  // Before any SetIndexBuffer the size is 0: 32-bit indices from offset 0.
                  "glDrawElements(GL_LINES, 6, GL_UNSIGNED_INT, NULL)",
                  "glDrawElements(GL_LINES, 6, GL_UNSIGNED_SHORT, 0x14)",
                  "glDrawElements(GL_TRIANGLE_FAN, 5, GL_UNSIGNED_SHORT, 0x2)",
                  "glDrawElements(GL_QUADS, 8, GL_UNSIGNED_SHORT, NULL)",
                  "glDrawElements(GL_LINES, 6, GL_UNSIGNED_INT, 0x28)",
                  "glDrawElements(GL_LINE_LOOP, 5, GL_UNSIGNED_INT, 0x8)",
                  // Any size but 2 means 32-bit indices; the offset is still size times first.
                  "glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_INT, 0x3)",
              }));
}

TEST(BufferedDrawCalls, UnknownPrimitiveTypeIssuesNothing)
{
    EXPECT_EQ(TraceScenario("buffered_draw_unknown_type"), Calls{});
}

// Unlock binds its own buffer (name 1, the first one made) before unmapping,
// though SetIndexBuffer bound the other one to the same target since Lock.
// Unlock borrows the target for its own buffer and gives the host's index
// buffer back.
TEST(BufferedDrawCalls, UnlockBindsItsOwnBufferFirstAndPutsTheHostsBack)
{
    EXPECT_EQ(TraceScenario("buffered_unlock"), (Calls{
                                                    "glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER, 1)",
                                                    "glUnmapBufferARB(GL_ELEMENT_ARRAY_BUFFER) = GL_TRUE",
                                                    "glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER, 2)",
                                                }));
}
