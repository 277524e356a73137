// Texture stages on the call stream: which unit each call reaches, the
// order of a combiner's parameters, and what is not sent.
#include "support/Trace.h"

#include <gtest/gtest.h>

#include <string>

using velk_test::TraceScenario;
using Calls = std::vector<std::string>;

// The texture unit is sticky OpenGL state: a glEnable or glBindTexture acts on whichever unit
// glActiveTextureARB chose last, so the position of each call matters as much as its arguments.
TEST(TextureStagesCalls, SetTextureSelectsItsUnitAndBindTextureDoesNot)
{
    // Vectors compare element by element, so an extra, missing or reordered call fails. The last
    // enable and bind have no unit selection before them and so land on unit 0, left active by the
    // group that disables it and binds 0.
    EXPECT_EQ(TraceScenario("texture_stage_binding"),
              (Calls{"glActiveTextureARB(GL_TEXTURE2)", "glEnable(GL_TEXTURE_2D)", "glBindTexture(GL_TEXTURE_2D, 1)",
                     "glActiveTextureARB(GL_TEXTURE0)", "glDisable(GL_TEXTURE_2D)", "glBindTexture(GL_TEXTURE_2D, 0)",
                     "glEnable(GL_TEXTURE_2D)", "glBindTexture(GL_TEXTURE_2D, 1)"}));
}

// Combiner state belongs to the active unit, so the selection has to come first in each group.
// Stages 1 and 3 program only the RGB half and stage 0 only the alpha half; a call for the other
// half would fail the comparison.
TEST(TextureStagesCalls, CombineSelectsThenEnablesThenProgramsOneHalf)
{
    // The constant colour follows the operands when either source is GL_CONSTANT, as the first is
    // on stage 0 and the second on stage 3. It is sent as red, green, blue, alpha floats:
    // 0.5019608 is 128/255.
    EXPECT_EQ(TraceScenario("texture_stage_combine"),
              (Calls{"glActiveTextureARB(GL_TEXTURE1)",
                     "glEnable(GL_TEXTURE_2D)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PREVIOUS)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR)",
                     // no constant argument: the constant colour is not touched
                     "glActiveTextureARB(GL_TEXTURE0)",
                     "glEnable(GL_TEXTURE_2D)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_CONSTANT)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_PRIMARY_COLOR)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA)",
                     "glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, {1, 0, 0, 0.5019608})",
                     "glActiveTextureARB(GL_TEXTURE3)",
                     "glEnable(GL_TEXTURE_2D)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PRIMARY_COLOR)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_CONSTANT)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR)",
                     "glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR)",
                     "glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, {0, 0, 1, 1})"}));
}

// Rejection has to come before the unit is selected or enabled, since even those calls would show
// in the trace.
TEST(TextureStagesCalls, CombineValuesOutsideTheTablesMakeNoCall)
{
    EXPECT_EQ(TraceScenario("texture_stage_combine_outside"), Calls{});
}
