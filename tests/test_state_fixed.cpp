// Fixed-function state: what OpenGL holds after each switch, lighting and
// colour, fill and offset, blend and render-state operation.
#include "support/RendererFixture.h"
#include "support/RendererProbe.h"
#include "support/SlotCall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace CorvaleNS;
using velk_test::RendererTest;

namespace {

using Values = std::vector<float>;
using Reader = std::function<Values()>;

// Builds a reader and queries nothing yet: glIsEnabled runs when Run calls the reader, after the
// case's operations. The switch becomes 1 or 0 as a float, so it goes through the same comparison
// as colours and widths.
Reader enabled(GLenum capability)
{
    return [capability] { return Values{glIsEnabled(capability) ? 1.0f : 0.0f}; };
}

// Only the first count values are passed on, and Run demands as many as the case expects.
// GL_POLYGON_MODE, for instance, needs a count of 2, one value per face.
Reader integers(GLenum name, int count = 1)
{
    return [name, count] {
        // OpenGL writes as many values as the name has, whatever count says, so the buffer has
        // room for sixteen, a full matrix. A count above 16 would read past its end.
        GLint v[16] = {};
        glGetIntegerv(name, v);
        // The integers become floats here. That is exact up to 2^24, which covers enumerators and
        // masks: the stipple pattern 0xF0F0 arrives as 61680.
        return Values(v, v + count);
    };
}

// The float counterpart of integers(), with the same limit of 16 on count. Colours need a count of
// 4; line width, point size and the offset values use the default of 1.
Reader floats(GLenum name, int count = 1)
{
    return [name, count] {
        GLfloat v[16] = {};
        glGetFloatv(name, v);
        return Values(v, v + count);
    };
}

// Hands back four values whatever the name, which suits ambient, diffuse and position. A light
// parameter with a single value would come back followed by three zeros.
Reader light0(GLenum name)
{
    return [name] {
        GLfloat v[4] = {};
        glGetLightfv(GL_LIGHT0, name, v);
        return Values(v, v + 4);
    };
}

// Both faces' material, front then back.
Reader material(GLenum name)
{
    // Eight values in one reader: an operation that set the material of one face only would leave
    // the defaults in the other half and fail.
    return [name] {
        GLfloat front[4] = {}, back[4] = {};
        glGetMaterialfv(GL_FRONT, name, front);
        glGetMaterialfv(GL_BACK, name, back);
        Values v(front, front + 4);
        v.insert(v.end(), back, back + 4);
        return v;
    };
}

// Expected value for material(): the same colour for front and back. {0, 1, 0, 1} becomes {0, 1,
// 0, 1, 0, 1, 0, 1}.
Values twice(Values v)
{
    Values both = v;
    both.insert(both.end(), v.begin(), v.end());
    return both;
}

// Reads the renderer's own flag, to be compared beside the OpenGL state it mirrors. The pointer is
// followed only when the reader runs, so it sees the renderer the fixture holds at that moment;
// the pointed-to variable must outlive the reader.
Reader member(bool (*get)(const COGLRenderer&), IRenderer** renderer)
{
    return [get, renderer] { return Values{get(COGLRendererProbe::Of(**renderer)) ? 1.0f : 0.0f}; };
}

// One value to read back after a case's operations. The length of expected must equal what read
// returns, and what only labels the failure message.
struct Check {
    const char* what;
    Reader read;
    Values expected;
};

// One row of a test table: ops runs on a new context, then the checks run in order. A row can't
// rely on state left by the row before it.
struct StateCase {
    std::string name;
    std::function<void(IRenderer&)> ops;
    std::vector<Check> checks;
};

// Ambient and diffuse are told apart by these defaults, 0.2 against 0.8, so a colour that reached
// neither material can be recognised.
constexpr float kDefaultAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};  // OpenGL's initial material
constexpr float kDefaultDiffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
const Values kWhite = {1, 1, 1, 1};  // OpenGL's initial current colour
// Every ordered comparison with NaN is false, so it falls through both the positive and the
// negative threshold test of the offset operations.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Runs tables of cases against the fixture's renderer. The tests that use a table only build it
// and hand it to Run, which does the context creation, the error check and the comparison.
class FixedFunction : public RendererTest {
protected:
    // For each case: new context, operations, error check, then the readers. A failed ASSERT
    // returns from Run and drops the remaining cases, while a value that differs only records a
    // failure and goes on.
    void Run(const std::vector<StateCase>& cases)
    {
        for (const StateCase& c : cases) {
            // Adds the case's name to each failure below, since all rows share the same source
            // lines.
            SCOPED_TRACE(c.name);
            // Every case starts from a fresh context's defaults.
            ASSERT_TRUE(R().CreateContext(m_dc, 0));
            // The error check follows directly, before any reader, so an error raised by a query
            // in this case is not put down to the operations.
            c.ops(R());
            EXPECT_NO_GL_ERROR();
            for (const Check& check : c.checks) {
                const Values got = check.read();
                // The loop indexes both vectors by the length of got, so a shorter expected list
                // must stop the run here instead of being read past its end.
                ASSERT_EQ(got.size(), check.expected.size()) << check.what;
                for (std::size_t i = 0; i < got.size(); ++i)
                    EXPECT_NEAR(got[i], check.expected[i], 1e-6f) << check.what << " [" << i << "]";
            }
        }
    }
    // For member readers, which run after the fixture set the renderer.
    IRenderer** Self() { return &m_renderer; }
};

} // namespace

// Cases that end with a switch off, or with smooth shading, set the opposite first; otherwise a
// call that did nothing could pass on the starting state. Turning line smoothing off gives width
// 1, not the width before it: 3.0 was set in between and is lost. The disabling stipple call
// passes 7 and 0x1234, yet 3 and 0xF0F0 remain.
TEST_F(FixedFunction, Switches)
{
    // Depth test, culling and line smoothing also have a flag inside the renderer. Checking flag
    // and OpenGL together catches the two drifting apart.
    auto depthMember = member(&COGLRendererProbe::DepthTest, Self());
    auto cullMember = member(&COGLRendererProbe::Culling, Self());
    auto smoothMember = member(&COGLRendererProbe::LineSmooth, Self());
    Run({
        {"depth test on", [](IRenderer& r) { r.EnableDepthTest(true); },
         {{"GL_DEPTH_TEST", enabled(GL_DEPTH_TEST), {1}}, {"m_depthTest", depthMember, {1}}}},
        {"depth test off", [](IRenderer& r) { r.EnableDepthTest(true); r.EnableDepthTest(false); },
         {{"GL_DEPTH_TEST", enabled(GL_DEPTH_TEST), {0}}, {"m_depthTest", depthMember, {0}}}},
        {"depth read-only: writes off", [](IRenderer& r) { r.SetDepthReadOnly(true); },
         {{"depth mask", integers(GL_DEPTH_WRITEMASK), {GL_FALSE}}}},
        {"depth not read-only: writes on", [](IRenderer& r) { r.SetDepthReadOnly(true); r.SetDepthReadOnly(false); },
         {{"depth mask", integers(GL_DEPTH_WRITEMASK), {GL_TRUE}}}},
        {"culling on keeps the culled face", [](IRenderer& r) { r.EnableCulling(true); },
         {{"GL_CULL_FACE", enabled(GL_CULL_FACE), {1}},
          {"cull face", integers(GL_CULL_FACE_MODE), {GL_BACK}},
          {"m_culling", cullMember, {1}}}},
        {"culling off", [](IRenderer& r) { r.EnableCulling(true); r.EnableCulling(false); },
         {{"GL_CULL_FACE", enabled(GL_CULL_FACE), {0}}, {"m_culling", cullMember, {0}}}},
        {"line smoothing on: a tenth of a pixel", [](IRenderer& r) { r.EnableLineSmooth(true); },
         {{"GL_LINE_SMOOTH", enabled(GL_LINE_SMOOTH), {1}},
          {"line width", floats(GL_LINE_WIDTH), {0.1f}},
          {"m_lineSmooth", smoothMember, {1}}}},
        {"line smoothing off resets the width",
         [](IRenderer& r) { r.EnableLineSmooth(true); r.SetLineWidth(3.0f); r.EnableLineSmooth(false); },
         {{"GL_LINE_SMOOTH", enabled(GL_LINE_SMOOTH), {0}},
          {"line width", floats(GL_LINE_WIDTH), {1.0f}},
          {"m_lineSmooth", smoothMember, {0}}}},
        {"line width", [](IRenderer& r) { r.SetLineWidth(2.5f); }, {{"line width", floats(GL_LINE_WIDTH), {2.5f}}}},
        {"point size", [](IRenderer& r) { r.SetPointSize(4.0f); }, {{"point size", floats(GL_POINT_SIZE), {4.0f}}}},
        {"stencil test on", [](IRenderer& r) { r.EnableStencilTest(true); },
         {{"GL_STENCIL_TEST", enabled(GL_STENCIL_TEST), {1}}}},
        {"stencil test off", [](IRenderer& r) { r.EnableStencilTest(true); r.EnableStencilTest(false); },
         {{"GL_STENCIL_TEST", enabled(GL_STENCIL_TEST), {0}}}},
        {"flat shading", [](IRenderer& r) { r.EnableSmoothShading(false); },
         {{"shade model", integers(GL_SHADE_MODEL), {GL_FLAT}}}},
        {"smooth shading", [](IRenderer& r) { r.EnableSmoothShading(false); r.EnableSmoothShading(true); },
         {{"shade model", integers(GL_SHADE_MODEL), {GL_SMOOTH}}}},
        {"stipple on", [](IRenderer& r) { r.SetLineStipple(true, 3, 0xF0F0); },
         {{"GL_LINE_STIPPLE", enabled(GL_LINE_STIPPLE), {1}},
          {"repeat", integers(GL_LINE_STIPPLE_REPEAT), {3}},
          {"pattern", integers(GL_LINE_STIPPLE_PATTERN), {0xF0F0}}}},
        {"stipple off ignores factor and pattern",
         [](IRenderer& r) { r.SetLineStipple(true, 3, 0xF0F0); r.SetLineStipple(false, 7, 0x1234); },
         {{"GL_LINE_STIPPLE", enabled(GL_LINE_STIPPLE), {0}},
          {"repeat", integers(GL_LINE_STIPPLE_REPEAT), {3}},
          {"pattern", integers(GL_LINE_STIPPLE_PATTERN), {0xF0F0}}}},
    });
}

// Lighting and depth testing are coupled one way: switching lighting on also switches depth
// testing on, and switching it off leaves depth testing as it is. The second and third cases show
// this with depth testing on and off beforehand.
TEST_F(FixedFunction, Lighting)
{
    auto depthMember = member(&COGLRendererProbe::DepthTest, Self());
    // OpenGL multiplies a light position by the model-view matrix current at the call. With the
    // identity loaded, the values read back are those passed in.
    auto identity = [] {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();  // the light position is kept in eye space
    };
    Run({
        {"lighting on switches depth testing on",
         [](IRenderer& r) { r.EnableDepthTest(false); r.EnableLighting(true); },
         {{"GL_LIGHTING", enabled(GL_LIGHTING), {1}},
          {"GL_LIGHT0", enabled(GL_LIGHT0), {1}},
          {"GL_DEPTH_TEST", enabled(GL_DEPTH_TEST), {1}},
          {"m_depthTest", depthMember, {1}},
          {"model ambient", floats(GL_LIGHT_MODEL_AMBIENT, 4), {0, 0, 0, 1}},
          {"two-sided", integers(GL_LIGHT_MODEL_TWO_SIDE), {GL_TRUE}}}},
        {"lighting off leaves depth testing on",
         [](IRenderer& r) { r.EnableLighting(true); r.EnableLighting(false); },
         {{"GL_LIGHTING", enabled(GL_LIGHTING), {0}},
          {"GL_LIGHT0", enabled(GL_LIGHT0), {0}},
          {"GL_DEPTH_TEST", enabled(GL_DEPTH_TEST), {1}},
          {"m_depthTest", depthMember, {1}}}},
        {"lighting off leaves depth testing off",
         [](IRenderer& r) { r.EnableDepthTest(false); r.EnableLighting(false); },
         {{"GL_DEPTH_TEST", enabled(GL_DEPTH_TEST), {0}}, {"m_depthTest", depthMember, {0}}}},
        {"light 0 under lighting",
         [identity](IRenderer& r) {
             // Has to come before SetLight, because a later change of the matrix does not alter a
             // position already stored.
             identity();
             // Lighting must be on before SetLight, or the light is dropped, as the next case
             // shows.
             r.EnableLighting(true);
             // The first argument fills the three ambient channels and the second the three
             // diffuse ones, both with alpha 1. The last two are x and y of the position; z is 1
             // and w is 0, which makes it a direction: (0.5, -2, 1, 0).
             r.SetLight(0.25f, 0.75f, 0.5f, -2.0f);
         },
         {{"ambient", light0(GL_AMBIENT), {0.25f, 0.25f, 0.25f, 1}},
          {"diffuse", light0(GL_DIFFUSE), {0.75f, 0.75f, 0.75f, 1}},
          {"position: a direction", light0(GL_POSITION), {0.5f, -2.0f, 1, 0}}}},
        {"light set while lighting is off is dropped",
         [identity](IRenderer& r) {
             identity();
             // Called too early on purpose. Switching lighting on afterwards does not replay it,
             // so light 0 still has OpenGL's initial values: black ambient, white diffuse,
             // direction (0, 0, 1).
             r.SetLight(0.25f, 0.75f, 0.5f, -2.0f);
             r.EnableLighting(true);
         },
         {{"ambient", light0(GL_AMBIENT), {0, 0, 0, 1}},
          {"diffuse", light0(GL_DIFFUSE), {1, 1, 1, 1}},
          {"position", light0(GL_POSITION), {0, 0, 1, 0}}}},
    });
}

// SetColor has two destinations, the current colour when unlit and the material when lit, and
// skips a call that repeats what it last issued. The cases check that the skip depends on the
// lighting state as well as the colour, and that a new context's first black is not taken for a
// repeat.
TEST_F(FixedFunction, Colour)
{
    const CColor halfRed(255, 0, 0, 128);
    // The expected channels are the bytes divided by 255, so alpha 128 is about 0.50196, not 0.5.
    const Values halfRedValues = {1, 0, 0, 128 / 255.0f};
    const CColor green(0, 255, 0, 255);
    const Values ambient(kDefaultAmbient, kDefaultAmbient + 4);
    const Values diffuse(kDefaultDiffuse, kDefaultDiffuse + 4);
    Run({
        {"unlit: the current colour, no material",
         [=](IRenderer& r) { r.SetColor(halfRed); },
         {{"current colour", floats(GL_CURRENT_COLOR, 4), halfRedValues},
          {"material ambient", material(GL_AMBIENT), twice(ambient)},
          {"material diffuse", material(GL_DIFFUSE), twice(diffuse)}}},
        {"lit: ambient and diffuse material of both faces, colour untouched",
         [=](IRenderer& r) { r.EnableLighting(true); r.SetColor(halfRed); },
         {{"current colour", floats(GL_CURRENT_COLOR, 4), kWhite},
          {"material ambient", material(GL_AMBIENT), twice(halfRedValues)},
          {"material diffuse", material(GL_DIFFUSE), twice(halfRedValues)}}},
        {"cached colour issued again as material once lighting is on",
         [=](IRenderer& r) { r.SetColor(green); r.EnableLighting(true); r.SetColor(green); },
         {{"material ambient", material(GL_AMBIENT), twice({0, 1, 0, 1})},
          {"material diffuse", material(GL_DIFFUSE), twice({0, 1, 0, 1})}}},
        {"cached colour issued again as colour once lighting is off",
         [=](IRenderer& r) {
             // The lit SetColor reaches only the material and the current colour stays white. The
             // second call has the same green but must go out again as the current colour; a cache
             // keyed by colour alone would drop it and white would be read.
             r.EnableLighting(true);
             r.SetColor(green);
             r.EnableLighting(false);
             r.SetColor(green);
         },
         {{"current colour", floats(GL_CURRENT_COLOR, 4), {0, 1, 0, 1}}}},
        {"first black after the context goes out",
         [](IRenderer& r) { r.SetColor(CColor::Black); },
         {{"current colour", floats(GL_CURRENT_COLOR, 4), {0, 0, 0, 1}}}},
        {"the cache knows only what it issued",
         [=](IRenderer& r) {
             // Issued and cached as unlit green. The last call asks for the same green in the same
             // lighting state, so nothing is sent and the blue set directly through OpenGL
             // remains. Code that sets the colour without SetColor therefore leaves the cache out
             // of step.
             r.SetColor(green);
             glColor4f(0, 0, 1, 1);  // behind the cache's back
             r.SetColor(green);
         },
         {{"current colour", floats(GL_CURRENT_COLOR, 4), {0, 0, 1, 1}}}},
    });
}

// Polygon mode and offset are separate: FILL_OFFSET turns the offset on with -1 and -1 and leaves
// the mode, while FILL_SOLID changes the mode and leaves the offset on.
TEST_F(FixedFunction, FillAndOffsets)
{
    // Two values, front and back, so a mode set for one face only would fail.
    auto mode = integers(GL_POLYGON_MODE, 2);
    auto offsetOn = enabled(GL_POLYGON_OFFSET_FILL);
    // SetDepthBias passes its value on as the factor even inside the dead zone: 0.0005 reads back
    // as 0.0005. SetPolygonOffset gives factor 0 there instead, as the case at 0.001 shows.
    auto factor = floats(GL_POLYGON_OFFSET_FACTOR);
    // Units depend only on the sign once the value is beyond 0.001 either way: a depth bias of -2
    // gives -0.5 and of 2 gives 0.5, while a polygon offset of -3 gives -1 and of 2.5 gives 1.
    // Exactly 0.001 still gives 0. For a NaN bias only the units are checked, since a NaN factor
    // could not pass EXPECT_NEAR.
    auto units = floats(GL_POLYGON_OFFSET_UNITS);
    Run({
        {"wireframe", [](IRenderer& r) { r.SetFillMode(FILL_WIREFRAME); },
         {{"mode", mode, {GL_LINE, GL_LINE}}, {"offset", offsetOn, {0}}}},
        {"offset keeps the wireframe",
         [](IRenderer& r) { r.SetFillMode(FILL_WIREFRAME); r.SetFillMode(FILL_OFFSET); },
         {{"mode", mode, {GL_LINE, GL_LINE}}, {"offset", offsetOn, {1}}, {"factor", factor, {-1}}, {"units", units, {-1}}}},
        {"solid restores fill, keeps the offset",
         [](IRenderer& r) { r.SetFillMode(FILL_WIREFRAME); r.SetFillMode(FILL_OFFSET); r.SetFillMode(FILL_SOLID); },
         {{"mode", mode, {GL_FILL, GL_FILL}}, {"offset", offsetOn, {1}}, {"factor", factor, {-1}}}},
        {"unnamed and out-of-range modes change nothing",
         [](IRenderer& r) {
             // Wireframe goes first so that an unknown mode falling back to solid would show up as
             // GL_FILL.
             r.SetFillMode(FILL_WIREFRAME);
             for (int m : {2, 4, -1, 1000, std::numeric_limits<int>::min()})
                 r.SetFillMode(static_cast<TFillMode>(m));
         },
         {{"mode", mode, {GL_LINE, GL_LINE}}, {"offset", offsetOn, {0}}, {"factor", factor, {0}}}},
        {"depth bias within the dead zone", [](IRenderer& r) { r.SetDepthBias(0.0005f); },
         {{"offset", offsetOn, {1}}, {"factor", factor, {0.0005f}}, {"units", units, {0}}}},
        {"depth bias at the threshold (strict)", [](IRenderer& r) { r.SetDepthBias(0.001f); },
         {{"factor", factor, {0.001f}}, {"units", units, {0}}}},
        {"depth bias at the negative threshold (strict)", [](IRenderer& r) { r.SetDepthBias(-0.001f); },
         {{"factor", factor, {-0.001f}}, {"units", units, {0}}}},
        {"negative depth bias", [](IRenderer& r) { r.SetDepthBias(-2.0f); },
         {{"offset", offsetOn, {1}}, {"factor", factor, {-2}}, {"units", units, {-0.5f}}}},
        {"positive depth bias", [](IRenderer& r) { r.SetDepthBias(2.0f); },
         {{"factor", factor, {2}}, {"units", units, {0.5f}}}},
        {"NaN depth bias: no units", [](IRenderer& r) { r.SetDepthBias(kNaN); }, {{"units", units, {0}}}},
        {"depth bias enables the offset once per context",
         [](IRenderer& r) {
             // The first call enables the offset and the renderer remembers that. After the direct
             // glDisable, the second call does not enable it again, so the expected switch is 0.
             r.SetDepthBias(1.0f);
             glDisable(GL_POLYGON_OFFSET_FILL);
             r.SetDepthBias(1.0f);
         },
         {{"offset", offsetOn, {0}}}},
        {"polygon offset at the threshold (strict)", [](IRenderer& r) { r.SetPolygonOffset(0.001f); },
         {{"offset", offsetOn, {1}}, {"factor", factor, {0}}, {"units", units, {0}}}},
        {"negative polygon offset", [](IRenderer& r) { r.SetPolygonOffset(-3.0f); },
         {{"factor", factor, {-3}}, {"units", units, {-1}}}},
        {"positive polygon offset", [](IRenderer& r) { r.SetPolygonOffset(2.5f); },
         {{"factor", factor, {2.5f}}, {"units", units, {1}}}},
        {"NaN polygon offset: none", [](IRenderer& r) { r.SetPolygonOffset(kNaN); },
         {{"factor", factor, {0}}, {"units", units, {0}}}},
        {"polygon offset enables on every call",
         [](IRenderer& r) {
             // The same sequence as for the depth bias with the opposite result: SetPolygonOffset
             // keeps no such memory, and its second call turns the offset back on.
             r.SetPolygonOffset(1.0f);
             glDisable(GL_POLYGON_OFFSET_FILL);
             r.SetPolygonOffset(1.0f);
         },
         {{"offset", offsetOn, {1}}}},
        {"offset factors", [](IRenderer& r) { r.SetPolygonOffsetFactors(1.5f, 4.0f); },
         {{"offset", offsetOn, {1}}, {"factor", factor, {1.5f}}, {"units", units, {4}}}},
        {"uniform offset does not enable", [](IRenderer& r) { r.SetPolygonOffsetUniform(2); },
         {{"offset", offsetOn, {0}}, {"factor", factor, {2}}, {"units", units, {2}}}},
        {"uniform offset zero after a bias",
         [](IRenderer& r) { r.SetDepthBias(3.0f); r.SetPolygonOffsetUniform(0); },
         {{"offset", offsetOn, {1}}, {"factor", factor, {0}}, {"units", units, {0}}}},
    });
}

// The memory of having enabled the offset must end with the context. If it survived, the first
// SetDepthBias in a new context would skip the enable and the bias would have no effect. Run can't
// express this, since the state before the new context matters.
TEST_F(FixedFunction, DepthBiasEnablesAgainAfterANewContext)
{
    R().SetDepthBias(1.0f);
    // Confirms that the renderer's flag was really set, without which the rest would prove
    // nothing.
    EXPECT_TRUE(COGLRendererProbe::PolygonOffsetEnabled(COGLRendererProbe::Of(R())));
    ASSERT_TRUE(R().CreateContext(m_dc, 0));
    // The new context starts with the offset off, so the check after the next SetDepthBias can
    // pass only if that call enabled it.
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    R().SetDepthBias(1.0f);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_NO_GL_ERROR();
}

// Builds its table in a loop, then adds one case for values outside the factor table. The
// enumerators travel through float readers, where values of this size stay exact.
TEST_F(FixedFunction, BlendFactors)
{
    // Keyed by enumerator: a row of the plug-in's table out of place fails.
    struct Factor {
        TBlendFactor value;
        GLenum gl;
        const char* name;
    };
// Turns the enumerator's spelling into the case name, so a failure names the factor instead of a
// number.
#define VELK_FACTOR(value, gl) Factor{value, gl, #value}
    const Factor factors[] = {
        VELK_FACTOR(BF_SRC_ALPHA, GL_SRC_ALPHA),       VELK_FACTOR(BF_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
        VELK_FACTOR(BF_DST_ALPHA, GL_DST_ALPHA),       VELK_FACTOR(BF_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA),
        VELK_FACTOR(BF_SRC_COLOR, GL_SRC_COLOR),       VELK_FACTOR(BF_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR),
        VELK_FACTOR(BF_DST_COLOR, GL_DST_COLOR),       VELK_FACTOR(BF_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_DST_COLOR),
        VELK_FACTOR(BF_ONE, GL_ONE),                   VELK_FACTOR(BF_ZERO, GL_ZERO),
    };
#undef VELK_FACTOR
    auto source = integers(GL_BLEND_SRC);
    auto destination = integers(GL_BLEND_DST);
    std::vector<StateCase> cases;
    const std::size_t count = std::size(factors);
    for (std::size_t i = 0; i < count; ++i) {
        // Copies, because the lambda below runs only in Run, after this iteration's locals are
        // gone.
        const Factor f = factors[i];
        // Index 0 pairs with 3, and index 7 wraps round to 0. A factor never meets itself, so
        // swapping source and destination inside SetBlendFunc would fail.
        const Factor other = factors[(i + 3) % count];  // pairs every factor with another, in both positions
        cases.push_back({std::string("source ") + f.name + ", destination " + other.name,
                         [f, other](IRenderer& r) { r.SetBlendFunc(f.value, other.value); },
                         {{"source", source, {static_cast<float>(f.gl)}},
                          {"destination", destination, {static_cast<float>(other.gl)}}}});
    }
    cases.push_back({"a factor outside the table leaves the pair",
                     [](IRenderer& r) {
                         // Puts a known pair in place. Each bad call below carries one valid
                         // factor that differs from this pair, so applying just the valid half
                         // would be noticed.
                         r.SetBlendFunc(BF_ONE, BF_ZERO);
                         for (int bad : {10, -1, 1000, std::numeric_limits<int>::min()}) {
                             // Bad source with a valid destination; the next call has them the
                             // other way round, so both arguments are tested for range.
                             r.SetBlendFunc(static_cast<TBlendFactor>(bad), BF_SRC_COLOR);
                             r.SetBlendFunc(BF_DST_COLOR, static_cast<TBlendFactor>(bad));
                         }
                     },
                     {{"source", source, {GL_ONE}}, {"destination", destination, {GL_ZERO}}}});
    Run(cases);
}

// Several cases read a state they never set: they count on CreateContext leaving blending and
// depth writes on. RS_DEPTH_WRITE has the opposite sense to SetDepthReadOnly, so true allows
// writes.
TEST_F(FixedFunction, RenderStates)
{
    auto depthMask = integers(GL_DEPTH_WRITEMASK);
    auto blend = enabled(GL_BLEND);
    Run({
        {"depth writes off", [](IRenderer& r) { r.SetRenderState(RS_DEPTH_WRITE, false); },
         {{"depth mask", depthMask, {GL_FALSE}}, {"blend", blend, {1}}}},
        {"depth writes on: the plain sense",
         [](IRenderer& r) { r.SetDepthReadOnly(true); r.SetRenderState(RS_DEPTH_WRITE, true); },
         {{"depth mask", depthMask, {GL_TRUE}}}},
        {"blend off", [](IRenderer& r) { r.SetRenderState(RS_BLEND, false); },
         {{"blend", blend, {0}}, {"depth mask", depthMask, {GL_TRUE}}}},
        {"blend on", [](IRenderer& r) { r.SetRenderState(RS_BLEND, false); r.SetRenderState(RS_BLEND, true); },
         {{"blend", blend, {1}}}},
        {"states outside the table change nothing",
         [](IRenderer& r) {
             // Passes false because blending and depth writes start on; passing true would match
             // the starting values and hide a wrong hit.
             for (int bad : {2, -1, 1000, std::numeric_limits<int>::min()})
                 r.SetRenderState(static_cast<TRenderState>(bad), false);
         },
         {{"blend", blend, {1}}, {"depth mask", depthMask, {GL_TRUE}}}},
    });
}

// A bool that arrives as a byte other than 0 and 1, as a C host passes it
// through the slot: every operation takes a non-zero byte as true, and
// EnableLineSmooth only a byte of exactly 1. Each case runs from a fresh
// context once with the byte and once with the bool it stands for; OpenGL
// must hold the same after both, with no error.
TEST_F(FixedFunction, BoolArgumentsArriveAsAnyByte)
{
    using Byte = unsigned char;
    using velk_test::CallSlot;
    // Everything compared after both runs, not just the state an operation is named for, so a side
    // effect such as lighting switching on the depth test is covered too. An operation added to
    // the cases needs its state listed here, or a difference goes unseen.
    const std::vector<std::pair<const char*, Reader>> state = {
        {"GL_DEPTH_TEST", enabled(GL_DEPTH_TEST)},
        {"depth mask", integers(GL_DEPTH_WRITEMASK)},
        {"GL_CULL_FACE", enabled(GL_CULL_FACE)},
        {"GL_LINE_SMOOTH", enabled(GL_LINE_SMOOTH)},
        {"line width", floats(GL_LINE_WIDTH)},
        {"GL_STENCIL_TEST", enabled(GL_STENCIL_TEST)},
        {"GL_LIGHTING", enabled(GL_LIGHTING)},
        {"GL_LIGHT0", enabled(GL_LIGHT0)},
        {"shade model", integers(GL_SHADE_MODEL)},
        {"GL_LINE_STIPPLE", enabled(GL_LINE_STIPPLE)},
        {"stipple repeat", integers(GL_LINE_STIPPLE_REPEAT)},
        {"stipple pattern", integers(GL_LINE_STIPPLE_PATTERN)},
        {"GL_BLEND", enabled(GL_BLEND)},
        {"material diffuse", material(GL_DIFFUSE)},
        {"current colour", floats(GL_CURRENT_COLOR, 4)},
    };
    const CColor red(255, 0, 0, 255);
    const std::vector<TVertexPCT> blue = {{0, 0, 0, 0xffff0000u, 0, 0}, {0, 0, 0, 0xffff0000u, 0, 0}};
    const std::uint16_t indices[] = {0, 1};
    // Both functions must take the same steps and differ only in how the flag is passed; any other
    // difference would show up as a failure that has nothing to do with the byte.
    struct ByteCase {
        const char* operation;
        std::function<void(IRenderer&, Byte)> slot;    // the byte through the slot
        std::function<void(IRenderer&, bool)> call;    // the bool it stands for
        bool exactlyOne;                               // true only for a byte of 1
    };
    // Where the starting state already equals the result for true, both functions first set the
    // opposite: flat shading, depth read-only, blending off. Without that, a non-zero byte that
    // was ignored would still match.
    const std::vector<ByteCase> cases = {
        {"EnableDepthTest", [](IRenderer& r, Byte b) { CallSlot(r, &IRenderer::EnableDepthTest, b); },
         [](IRenderer& r, bool v) { r.EnableDepthTest(v); }, false},
        {"SetDepthReadOnly", [](IRenderer& r, Byte b) { CallSlot(r, &IRenderer::SetDepthReadOnly, b); },
         [](IRenderer& r, bool v) { r.SetDepthReadOnly(v); }, false},
        {"EnableCulling", [](IRenderer& r, Byte b) { CallSlot(r, &IRenderer::EnableCulling, b); },
         [](IRenderer& r, bool v) { r.EnableCulling(v); }, false},
        {"EnableLineSmooth", [](IRenderer& r, Byte b) { CallSlot(r, &IRenderer::EnableLineSmooth, b); },
         [](IRenderer& r, bool v) { r.EnableLineSmooth(v); }, true},
        {"EnableStencilTest", [](IRenderer& r, Byte b) { CallSlot(r, &IRenderer::EnableStencilTest, b); },
         [](IRenderer& r, bool v) { r.EnableStencilTest(v); }, false},
        {"EnableLighting", [](IRenderer& r, Byte b) { CallSlot(r, &IRenderer::EnableLighting, b); },
         [](IRenderer& r, bool v) { r.EnableLighting(v); }, false},
        {"EnableSmoothShading",
         [](IRenderer& r, Byte b) { r.EnableSmoothShading(false); CallSlot(r, &IRenderer::EnableSmoothShading, b); },
         [](IRenderer& r, bool v) { r.EnableSmoothShading(false); r.EnableSmoothShading(v); }, false},
        {"SetLineStipple",
         [](IRenderer& r, Byte b) { CallSlot(r, &IRenderer::SetLineStipple, b, 3, std::uint16_t{0xF0F0}); },
         [](IRenderer& r, bool v) { r.SetLineStipple(v, 3, 0xF0F0); }, false},
        {"SetRenderState(RS_DEPTH_WRITE)",
         [](IRenderer& r, Byte b) { r.SetDepthReadOnly(true); CallSlot(r, &IRenderer::SetRenderState, RS_DEPTH_WRITE, b); },
         [](IRenderer& r, bool v) { r.SetDepthReadOnly(true); r.SetRenderState(RS_DEPTH_WRITE, v); }, false},
        {"SetRenderState(RS_BLEND)",
         [](IRenderer& r, Byte b) { r.SetRenderState(RS_BLEND, false); CallSlot(r, &IRenderer::SetRenderState, RS_BLEND, b); },
         [](IRenderer& r, bool v) { r.SetRenderState(RS_BLEND, false); r.SetRenderState(RS_BLEND, v); }, false},
        // The colour cache compares the lighting state it stored with the
        // lighting flag: after a draw with the colour array it knows no unlit
        // colour, and a lit SetColor must issue the material.
        {"EnableLighting, then SetColor after a colour-array draw",
         [&](IRenderer& r, Byte b) {
             // The same red is set before and after the draw. With byte 2 the second SetColor must
             // reach the material of both faces, just as it does with true; with byte 0 it must go
             // out as the current colour.
             r.SetColor(red);
             r.DrawIndexedUserVertices(PT_POINT_LIST, indices, 1, blue.data());
             CallSlot(r, &IRenderer::EnableLighting, b);
             r.SetColor(red);
         },
         [&](IRenderer& r, bool v) {
             r.SetColor(red);
             r.DrawIndexedUserVertices(PT_POINT_LIST, indices, 1, blue.data());
             r.EnableLighting(v);
             r.SetColor(red);
         },
         false},
    };
    // Calls the readers in the order of the list, so index i of both results belongs to the name
    // in state[i].
    auto read = [&state] {
        std::vector<Values> all;
        for (const auto& entry : state)
            all.push_back(entry.second());
        return all;
    };
    for (const ByteCase& c : cases) {
        // 2, 0x80 and 0xfe have their lowest bit clear, so testing that bit alone would take them
        // for false. 0x7f and 0x80 lie on either side of the sign change of a signed byte.
        for (const Byte byte : {Byte{0}, Byte{1}, Byte{2}, Byte{3}, Byte{0x7f}, Byte{0x80}, Byte{0xfe}, Byte{0xff}}) {
            SCOPED_TRACE(std::string(c.operation) + ", byte " + std::to_string(byte));
            // A context for the byte and another for the bool, so the second run inherits nothing
            // from the first and the two results can be compared directly.
            ASSERT_TRUE(R().CreateContext(m_dc, 0));
            c.slot(R(), byte);
            EXPECT_NO_GL_ERROR();
            const std::vector<Values> got = read();
            ASSERT_TRUE(R().CreateContext(m_dc, 0));
            // Byte 2 stands for false with EnableLineSmooth and for true with the other
            // operations; 0 and 1 mean the same for all of them.
            c.call(R(), c.exactlyOne ? byte == 1 : byte != 0);
            // Both sides were read from OpenGL through the same queries, so they are compared for
            // equality, with no tolerance.
            const std::vector<Values> expected = read();
            for (std::size_t i = 0; i < state.size(); ++i)
                EXPECT_EQ(got[i], expected[i]) << state[i].first;
        }
    }
}
