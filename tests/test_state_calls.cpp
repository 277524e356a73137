// Render state, the calls themselves: where only the order or the absence of
// calls shows the rule.
#include "support/Trace.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using velk_test::TraceScenario;
using Calls = std::vector<std::string>;

TEST(StateCalls, RepeatedColourIssuesNothing)
{
    EXPECT_EQ(TraceScenario("set_color_repeated"), (Calls{"glColor4f(1, 0, 0, 0.5019608)"}));
}

// A new context's colour is opaque white: the cache starts with it, so white
// costs nothing and black, the colour a stale seed would claim, goes out.
TEST(StateCalls, NewContextStartsTheCacheAtWhite)
{
    EXPECT_EQ(TraceScenario("set_color_after_context"), (Calls{"glColor4f(0, 0, 0, 1)"}));
}

// The user-vertex draw and a buffered draw with a colour array each leave
// the current colour undefined: the next SetColor goes out, the one after
// it is cached again. SetDeclaration's white is known again: a SetColor of
// white after it costs nothing.
TEST(StateCalls, ColourArrayDrawsMakeTheCacheForget)
{
    EXPECT_EQ(velk_test::FilterCalls(TraceScenario("set_color_after_colour_arrays"), {"glColor4f", "glDraw"}),
              (Calls{"glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, blob(6))", "glColor4f(1, 0, 0, 1)",
                     "glColor4f(1, 1, 1, 1)", "glColor4f(0, 1, 0, 1)", "glDrawArrays(GL_TRIANGLES, 0, 3)",
                     "glColor4f(0, 1, 0, 1)", "glDrawArrays(GL_TRIANGLES, 0, 3)", "glColor4f(1, 1, 1, 1)"}));
}

TEST(StateCalls, CachedColourGoesOutAgainAsMaterialUnderLighting)
{
    EXPECT_EQ(TraceScenario("set_color_after_lighting_on"),
              (Calls{"glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, {0, 1, 0, 1})",
                     "glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, {0, 1, 0, 1})"}));
}

TEST(StateCalls, OnlyTheFirstDepthBiasEnablesTheOffset)
{
    EXPECT_EQ(TraceScenario("depth_bias_sequence"),
              (Calls{"glEnable(GL_POLYGON_OFFSET_FILL)", "glPolygonOffset(0.0005, 0)", "glPolygonOffset(-2, -0.5)",
                     "glPolygonOffset(2, 0.5)"}));
}

TEST(StateCalls, TextureKindSelectsItsUnitOthersSelectNone)
{
    EXPECT_EQ(TraceScenario("matrix_selection"),
              (Calls{"glActiveTextureARB(GL_TEXTURE1)", "glMatrixMode(GL_TEXTURE)",
                     "glLoadMatrixd({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1})", "glMatrixMode(GL_MODELVIEW)",
                     "glPushMatrix()", "glMatrixMode(GL_PROJECTION)", "glPopMatrix()"}));
}

TEST(StateCalls, ValuesOutsideTheTablesIssueNothing)
{
    EXPECT_EQ(TraceScenario("out_of_range_values"), Calls{});
}

namespace {

struct PresetSequence {
    const char* op;
    Calls calls;
};

const Calls kVolumeIncrement = {"glDepthMask(GL_FALSE)", "glEnable(GL_STENCIL_TEST)", "glStencilFunc(GL_ALWAYS, 0, 0)",
                                "glStencilOp(GL_KEEP, GL_KEEP, GL_INCR)", "glCullFace(GL_BACK)"};
// Two calls only: the rest stays as the increment left it.
const Calls kVolumeDecrement = {"glStencilOp(GL_KEEP, GL_KEEP, GL_DECR)", "glCullFace(GL_FRONT)"};

const PresetSequence kPresets[] = {
    {"ClearStencil", {"glClearStencil(0)", "glClear(GL_STENCIL_BUFFER_BIT)"}},
    {"BeginStencilMask",
     {"glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE)", "glDepthMask(GL_FALSE)", "glStencilFunc(GL_ALWAYS, 1, 1)",
      "glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE)"}},
    {"ApplyStencilMask",
     {"glDepthMask(GL_TRUE)", "glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE)", "glStencilFunc(GL_NOTEQUAL, 1, 1)",
      "glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP)"}},
    {"BackVolumeDepth",
     {"glDepthFunc(GL_LESS)", "glEnable(GL_DEPTH_TEST)", "glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE)",
      "glCullFace(GL_FRONT)"}},
    {"BackVolumeIncrement", kVolumeIncrement},
    {"BackVolumeDecrement", kVolumeDecrement},
    {"BackVolumeResolve",
     {"glDepthMask(GL_TRUE)", "glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE)", "glStencilFunc(GL_NOTEQUAL, 0, 1)",
      "glDisable(GL_DEPTH_TEST)", "glCullFace(GL_FRONT)"}},
    {"DepthOverwrite",
     {"glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE)", "glEnable(GL_DEPTH_TEST)", "glDisable(GL_STENCIL_TEST)",
      "glDepthFunc(GL_ALWAYS)"}},
    {"FrontVolumeDepth",
     {"glDepthFunc(GL_LESS)", "glEnable(GL_DEPTH_TEST)", "glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE)",
      "glCullFace(GL_BACK)"}},
    {"FrontVolumeIncrement", kVolumeIncrement},
    {"FrontVolumeDecrement", kVolumeDecrement},
    {"FrontVolumeResolve",
     {"glDepthMask(GL_TRUE)", "glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE)", "glStencilFunc(GL_EQUAL, 0, 1)",
      "glDisable(GL_DEPTH_TEST)", "glCullFace(GL_BACK)"}},
};

void PrintTo(const PresetSequence& preset, std::ostream* os)
{
    *os << preset.op;
}

// The presets' cases, one per preset, in this program's suite (their full
// names read Presets/StateCalls.ExactSequence/<preset>).
class StateCalls : public ::testing::TestWithParam<PresetSequence> {};

} // namespace

TEST_P(StateCalls, ExactSequence)
{
    EXPECT_EQ(TraceScenario(std::string("preset_") + GetParam().op), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(Presets, StateCalls, ::testing::ValuesIn(kPresets),
                         [](const ::testing::TestParamInfo<PresetSequence>& info) { return std::string(info.param.op); });

TEST(StateCalls, FrontAndBackVolumePassesIssueTheSameCalls)
{
    const Calls back = TraceScenario("volume_passes_back");
    ASSERT_EQ(back.size(), kVolumeIncrement.size() + kVolumeDecrement.size());
    EXPECT_EQ(TraceScenario("volume_passes_front"), back);
}
