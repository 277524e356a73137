// The call streams of the immediate and user-memory draws, where the calls
// themselves are the rule: counts passed, calls left out, their order.
#include "support/Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velk_test::FilterCalls;
using velk_test::TraceScenario;
using Calls = std::vector<std::string>;

// Count 3 means two primitives: each type's rule applied to count - 1; a type
// above 7 sets the arrays up but draws nothing.
TEST(ImmediateCalls, UserVertexIndexCountsPerType)
{
    const Calls calls = TraceScenario("immediate_user_vertex_counts");
    EXPECT_EQ(FilterCalls(calls, {"glDrawElements"}),
              (Calls{"glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, blob(12))",
                     "glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, blob(8))",
                     "glDrawElements(GL_TRIANGLE_FAN, 3, GL_UNSIGNED_SHORT, blob(6))",
                     "glDrawElements(GL_LINES, 4, GL_UNSIGNED_SHORT, blob(8))",
                     "glDrawElements(GL_LINE_STRIP, 3, GL_UNSIGNED_SHORT, blob(6))",
                     "glDrawElements(GL_POINTS, 2, GL_UNSIGNED_SHORT, blob(4))",
                     "glDrawElements(GL_LINE_LOOP, 3, GL_UNSIGNED_SHORT, blob(6))",
                     "glDrawElements(GL_QUADS, 8, GL_UNSIGNED_SHORT, blob(16))"}));
    // Buffers unbound before the arrays are set up, so the pointers mean host
    // memory, and bound again after the draw; the normal array, which this
    // draw does not feed, switched off.
    const Calls setup{"glBindBufferARB(GL_ARRAY_BUFFER, 0)",   "glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER, 0)",
                      "glDisableClientState(GL_NORMAL_ARRAY)",  "glEnableClientState(GL_VERTEX_ARRAY)",
                      "glEnableClientState(GL_COLOR_ARRAY)",    "glEnable(GL_TEXTURE_2D)",
                      "glEnableClientState(GL_TEXTURE_COORD_ARRAY)"};
    const Calls restore{"glBindBufferARB(GL_ARRAY_BUFFER, 2)", "glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER, 1)"};
    const Calls state = FilterCalls(calls, {"glBind", "glEnable", "glDisable", "glDraw"});
    ASSERT_EQ(state.size(), (setup.size() + restore.size()) * 9 + 8);
    EXPECT_EQ(Calls(state.begin(), state.begin() + 7), setup);
    EXPECT_EQ(Calls(state.begin() + 8, state.begin() + 10), restore) << "after the first draw";
    Calls last = setup;
    last.insert(last.end(), restore.begin(), restore.end());
    EXPECT_EQ(Calls(state.end() - 9, state.end()), last) << "type 8: set up, not drawn";
}

TEST(ImmediateCalls, UserVerticesWithCountZeroIssueNothing)
{
    EXPECT_EQ(TraceScenario("immediate_user_vertex_count_zero"), Calls{});
}

TEST(ImmediateCalls, PerVertexCalls)
{
    EXPECT_EQ(TraceScenario("immediate_per_vertex_calls"),
              (Calls{// line types: positions only
                     "glBegin(GL_LINE_STRIP)", "glVertex3f(0.1, 0.2, 0)", "glVertex3f(0.5, 0.25, 0)", "glEnd()",
                     // points: each position preceded by its normal
                     "glBegin(GL_POINTS)", "glNormal3f(0, 0, 1)", "glVertex3f(0.1, 0.2, 0)", "glNormal3f(1, 0, 0)",
                     "glVertex3f(0.5, 0.25, 0)", "glEnd()",
                     // indexed, in index order
                     "glBegin(GL_LINE_LOOP)", "glVertex3f(0.5, 0.25, 0)", "glVertex3f(0.1, 0.2, 0)", "glEnd()",
                     "glBegin(GL_TRIANGLE_FAN)", "glNormal3f(1, 0, 0)", "glVertex3f(0.5, 0.25, 0)",
                     "glNormal3f(0, 0, 1)", "glVertex3f(0.1, 0.2, 0)", "glEnd()",
                     // texture coordinates, never a colour
                     "glBegin(GL_LINES)", "glTexCoord2f(0.25, 0.5)", "glVertex3f(0.1, 0.2, 0)", "glTexCoord2f(1, 0)",
                     "glVertex3f(0.5, 0.25, 0)", "glEnd()",
                     // an index size of 3 bytes is one index
                     "glBegin(GL_QUADS)", "glTexCoord2f(1, 0)", "glVertex3f(0.5, 0.25, 0)", "glEnd()",
                     // an empty vector: an empty primitive
                     "glBegin(GL_TRIANGLE_STRIP)", "glEnd()"}));
}

TEST(ImmediateCalls, TypeAbove7IssuesNothing)
{
    EXPECT_EQ(TraceScenario("immediate_type_above_7"), Calls{});
}

TEST(ImmediateCalls, IndexPastTheEndClosesThePrimitiveFirst)
{
    EXPECT_EQ(TraceScenario("immediate_index_out_of_range"),
              (Calls{"glBegin(GL_TRIANGLES)", "glVertex3f(0.75, 1, 0)", "glVertex3f(0.1, 0.2, 0)", "glEnd()"}));
}

TEST(ImmediateCalls, PositionsNormalsArrays)
{
    const Calls calls = TraceScenario("immediate_arrays");
    EXPECT_EQ(FilterCalls(calls, {"glBind", "glEnable", "glDisable", "glDraw"}),
              (Calls{// a line loop: positions only, every vertex drawn, the array switched off again;
                     // the arrays it does not feed switched off first, the array buffer unbound
                     // for the draw and bound again after it (glDrawArrays reads no indices, so
                     // the element target is left alone)
                     "glBindBufferARB(GL_ARRAY_BUFFER, 0)", "glDisableClientState(GL_COLOR_ARRAY)",
                     "glDisableClientState(GL_TEXTURE_COORD_ARRAY)", "glDisableClientState(GL_NORMAL_ARRAY)",
                     "glEnableClientState(GL_VERTEX_ARRAY)", "glDrawArrays(GL_LINE_LOOP, 0, 5)",
                     "glDisableClientState(GL_VERTEX_ARRAY)", "glBindBufferARB(GL_ARRAY_BUFFER, 2)",
                     // a fan: with normals, all four vertices (no count rule)
                     "glBindBufferARB(GL_ARRAY_BUFFER, 0)", "glDisableClientState(GL_COLOR_ARRAY)",
                     "glDisableClientState(GL_TEXTURE_COORD_ARRAY)", "glEnableClientState(GL_VERTEX_ARRAY)",
                     "glEnableClientState(GL_NORMAL_ARRAY)", "glDrawArrays(GL_TRIANGLE_FAN, 0, 4)",
                     "glDisableClientState(GL_VERTEX_ARRAY)", "glDisableClientState(GL_NORMAL_ARRAY)",
                     "glBindBufferARB(GL_ARRAY_BUFFER, 2)",
                     // a type above 7: no draw, the arrays still switched off
                     "glBindBufferARB(GL_ARRAY_BUFFER, 0)", "glDisableClientState(GL_COLOR_ARRAY)",
                     "glDisableClientState(GL_TEXTURE_COORD_ARRAY)", "glEnableClientState(GL_VERTEX_ARRAY)",
                     "glEnableClientState(GL_NORMAL_ARRAY)", "glDisableClientState(GL_VERTEX_ARRAY)",
                     "glDisableClientState(GL_NORMAL_ARRAY)", "glBindBufferARB(GL_ARRAY_BUFFER, 2)"}));
    // The renderer knows what it left bound: nothing is asked of OpenGL.
    EXPECT_EQ(FilterCalls(calls, {"glGet"}), Calls{});
}
