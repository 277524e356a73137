// Stencil and volume pass presets: the state each leaves, and what they draw.
#include "support/GLState.h"
#include "support/RendererFixture.h"
#include "support/RendererProbe.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace CorvaleNS;
using velk_test::RendererTest;

using velk_test::Integer;

namespace {

using State = std::map<std::string, GLint>;


GLint colourMaskBits()
{
    GLboolean m[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, m);
    return (m[0] ? 8 : 0) | (m[1] ? 4 : 0) | (m[2] ? 2 : 0) | (m[3] ? 1 : 0);
}

// Everything a preset may touch, and the culling switch and stencil write
// mask that none may.
State snapshot(IRenderer& r)
{
    return {
        {"depth test", glIsEnabled(GL_DEPTH_TEST)},
        {"m_depthTest", COGLRendererProbe::DepthTest(COGLRendererProbe::Of(r))},
        {"depth func", Integer(GL_DEPTH_FUNC)},
        {"depth mask", Integer(GL_DEPTH_WRITEMASK)},
        {"colour mask", colourMaskBits()},
        {"stencil test", glIsEnabled(GL_STENCIL_TEST)},
        {"stencil func", Integer(GL_STENCIL_FUNC)},
        {"stencil ref", Integer(GL_STENCIL_REF)},
        {"stencil value mask", Integer(GL_STENCIL_VALUE_MASK)},
        {"stencil fail", Integer(GL_STENCIL_FAIL)},
        {"stencil depth-fail", Integer(GL_STENCIL_PASS_DEPTH_FAIL)},
        {"stencil depth-pass", Integer(GL_STENCIL_PASS_DEPTH_PASS)},
        {"cull face", Integer(GL_CULL_FACE_MODE)},
        {"culling", glIsEnabled(GL_CULL_FACE)},
        {"stencil write mask", Integer(GL_STENCIL_WRITEMASK)},
    };
}

// Two starting states that differ from each other, and from every value a
// preset sets, in every entry: whatever a preset leaves alone shows as the
// baseline, whatever it sets shows as its value from both.
void baselineA(IRenderer& r)
{
    r.EnableDepthTest(false);
    glDepthFunc(GL_GEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_LEQUAL, 5, 0xF0);
    glStencilOp(GL_INVERT, GL_ZERO, GL_INVERT);
    glCullFace(GL_FRONT_AND_BACK);
    glEnable(GL_CULL_FACE);
    glStencilMask(0x3C);
}

void baselineB(IRenderer& r)
{
    r.EnableDepthTest(true);
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_GREATER, 3, 0x0F);
    glStencilOp(GL_ZERO, GL_INVERT, GL_ZERO);
    glCullFace(GL_FRONT_AND_BACK);
    glDisable(GL_CULL_FACE);
    glStencilMask(0xC3);
}

struct PresetRow {
    const char* name;
    void (IRenderer::*op)();
    State sets;  // the entries the preset sets; all others must stay
};

const State kIncrement = {{"depth mask", GL_FALSE},          {"stencil test", 1},
                          {"stencil func", GL_ALWAYS},        {"stencil ref", 0},
                          {"stencil value mask", 0},          {"stencil fail", GL_KEEP},
                          {"stencil depth-fail", GL_KEEP},    {"stencil depth-pass", GL_INCR},
                          {"cull face", GL_BACK}};
const State kDecrement = {{"stencil fail", GL_KEEP}, {"stencil depth-fail", GL_KEEP},
                          {"stencil depth-pass", GL_DECR}, {"cull face", GL_FRONT}};

const PresetRow kPresets[] = {
    {"ClearStencil", &IRenderer::ClearStencil, {}},
    {"BeginStencilMask", &IRenderer::BeginStencilMask,
     {{"depth mask", GL_FALSE}, {"colour mask", 0}, {"stencil func", GL_ALWAYS}, {"stencil ref", 1},
      {"stencil value mask", 1}, {"stencil fail", GL_KEEP}, {"stencil depth-fail", GL_KEEP},
      {"stencil depth-pass", GL_REPLACE}}},
    {"ApplyStencilMask", &IRenderer::ApplyStencilMask,
     {{"depth mask", GL_TRUE}, {"colour mask", 15}, {"stencil func", GL_NOTEQUAL}, {"stencil ref", 1},
      {"stencil value mask", 1}, {"stencil fail", GL_KEEP}, {"stencil depth-fail", GL_KEEP},
      {"stencil depth-pass", GL_KEEP}}},
    {"BackVolumeDepth", &IRenderer::BackVolumeDepth,
     {{"depth test", 1}, {"depth func", GL_LESS}, {"colour mask", 0}, {"cull face", GL_FRONT}}},
    {"BackVolumeIncrement", &IRenderer::BackVolumeIncrement, kIncrement},
    {"BackVolumeDecrement", &IRenderer::BackVolumeDecrement, kDecrement},
    {"BackVolumeResolve", &IRenderer::BackVolumeResolve,
     {{"depth test", 0}, {"depth mask", GL_TRUE}, {"colour mask", 15}, {"stencil func", GL_NOTEQUAL},
      {"stencil ref", 0}, {"stencil value mask", 1}, {"cull face", GL_FRONT}}},
    {"DepthOverwrite", &IRenderer::DepthOverwrite,
     {{"depth test", 1}, {"depth func", GL_ALWAYS}, {"colour mask", 0}, {"stencil test", 0}}},
    {"FrontVolumeDepth", &IRenderer::FrontVolumeDepth,
     {{"depth test", 1}, {"depth func", GL_LESS}, {"colour mask", 0}, {"cull face", GL_BACK}}},
    {"FrontVolumeIncrement", &IRenderer::FrontVolumeIncrement, kIncrement},
    {"FrontVolumeDecrement", &IRenderer::FrontVolumeDecrement, kDecrement},
    {"FrontVolumeResolve", &IRenderer::FrontVolumeResolve,
     {{"depth test", 0}, {"depth mask", GL_TRUE}, {"colour mask", 15}, {"stencil func", GL_EQUAL},
      {"stencil ref", 0}, {"stencil value mask", 1}, {"cull face", GL_BACK}}},
};

void PrintTo(const PresetRow& preset, std::ostream* os)
{
    *os << preset.name;
}

class PresetState : public RendererTest, public ::testing::WithParamInterface<PresetRow> {};

// A quad at depth z, wound counter-clockwise (front-facing) or clockwise.
void quad(float x0, float y0, float x1, float y1, float z, bool counterClockwise = true)
{
    glBegin(GL_QUADS);
    if (counterClockwise) {
        glVertex3f(x0, y0, z);
        glVertex3f(x1, y0, z);
        glVertex3f(x1, y1, z);
        glVertex3f(x0, y1, z);
    } else {
        glVertex3f(x0, y0, z);
        glVertex3f(x0, y1, z);
        glVertex3f(x1, y1, z);
        glVertex3f(x1, y0, z);
    }
    glEnd();
}

// A closed box seen along the view axis with identity matrices: its side
// faces are edge-on, so only the near face (facing the viewer) and the far
// face (facing away) cover pixels.
void box(float x0, float y0, float x1, float y1, float zNear, float zFar)
{
    quad(x0, y0, x1, y1, zNear, true);
    quad(x0, y0, x1, y1, zFar, false);
}

std::vector<std::uint8_t> readStencil(int width, int height)
{
    std::vector<std::uint8_t> s(static_cast<std::size_t>(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, s.data());
    return s;
}

std::vector<float> readDepth(int width, int height)
{
    std::vector<float> d(static_cast<std::size_t>(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, d.data());
    return d;
}

void identityMatrices()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Pixel column or row of a coordinate in [-1, 1] across size pixels.
int pixel(float ndc, int size)
{
    return static_cast<int>((ndc + 1.0f) * 0.5f * static_cast<float>(size));
}

} // namespace

TEST_P(PresetState, SetsItsStateAndLeavesTheRest)
{
    const PresetRow& preset = GetParam();
    for (auto baseline : {&baselineA, &baselineB}) {
        SCOPED_TRACE(baseline == &baselineA ? "from baseline A" : "from baseline B");
        baseline(R());
        State expected = snapshot(R());
        for (const auto& [name, value] : preset.sets)
            expected[name] = value;
        if (preset.sets.count("depth test"))
            expected["m_depthTest"] = preset.sets.at("depth test");
        (R().*preset.op)();
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(snapshot(R()), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetState, ::testing::ValuesIn(kPresets),
                         [](const ::testing::TestParamInfo<PresetRow>& info) { return std::string(info.param.name); });

using PresetDraw = RendererTest;

TEST_F(PresetDraw, ClearStencilClearsOnlyTheStencilBuffer)
{
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClearDepth(0.25);
    glClearStencil(5);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const std::vector<std::uint8_t> colour = velk_test::ReadPixels(m_width, m_height);
    const std::vector<float> depth = readDepth(m_width, m_height);
    ASSERT_EQ(readStencil(m_width, m_height), std::vector<std::uint8_t>(colour.size() / 4, 5));

    R().ClearStencil();
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(Integer(GL_STENCIL_CLEAR_VALUE), 0);
    EXPECT_EQ(readStencil(m_width, m_height), std::vector<std::uint8_t>(colour.size() / 4, 0));
    EXPECT_EQ(velk_test::ReadPixels(m_width, m_height), colour);
    EXPECT_EQ(readDepth(m_width, m_height), depth);
}

// The mask pair: what is drawn after BeginStencilMask marks the stencil
// buffer only; after ApplyStencilMask colour reaches only the unmarked pixels.
TEST_F(PresetDraw, StencilMaskKeepsMarkedPixels)
{
    identityMatrices();
    R().EnableDepthTest(false);
    R().EnableCulling(false);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    R().EnableStencilTest(true);

    R().BeginStencilMask();
    glColor4f(0, 0, 1, 1);
    quad(-0.5f, -0.5f, 0.5f, 0.5f, 0.0f);  // the mask: x 16..47, y 12..35
    R().ApplyStencilMask();
    glColor4f(1, 0, 0, 1);
    quad(-1, -1, 1, 1, 0.0f);
    EXPECT_NO_GL_ERROR();

    const std::vector<std::uint8_t> rgba = velk_test::ReadPixels(m_width, m_height);
    const std::vector<std::uint8_t> stencil = readStencil(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const bool marked = x >= pixel(-0.5f, m_width) && x < pixel(0.5f, m_width) &&
                                y >= pixel(-0.5f, m_height) && y < pixel(0.5f, m_height);
            const std::size_t i = static_cast<std::size_t>(y) * m_width + x;
            ASSERT_EQ(stencil[i], marked ? 1 : 0) << x << "," << y;
            // Marked pixels keep the clear colour: the mask itself drew no colour.
            const std::uint8_t g = marked ? 255 : 0;
            ASSERT_EQ(rgba[4 * i + 0], 255) << x << "," << y;
            ASSERT_EQ(rgba[4 * i + 1], g) << x << "," << y;
            ASSERT_EQ(rgba[4 * i + 2], g) << x << "," << y;
        }
}

// A z-pass shadow volume. Three boxes over a white ground at depth 0: one
// that the ground cuts (its near face in front, its far face behind: the
// shadow), one wholly in front of the ground and one wholly behind it. The
// increment pass counts near faces in front of the ground, the decrement pass
// far faces in front of it; only the cut box keeps a count of 1, and the dark
// quad of the resolve pass reaches exactly its pixels.
TEST_F(PresetDraw, ZPassShadowVolumeDarkensThePixelsInTheShadow)
{
    struct Box {
        float x0, x1, zNear, zFar;
        int count;  // the stencil value left inside it
    };
    const float y0 = -0.5f, y1 = 0.5f;
    const Box boxes[] = {
        {-0.75f, -0.25f, -0.5f, 0.5f, 1},    // cut by the ground: the shadow
        {-0.125f, 0.375f, -0.9f, -0.6f, 0},  // in front of the ground
        {0.5f, 0.875f, 0.6f, 0.9f, 0},       // behind the ground
    };
    auto drawBoxes = [&] {
        for (const Box& b : boxes)
            box(b.x0, y0, b.x1, y1, b.zNear, b.zFar);
    };

    identityMatrices();
    R().SetClearColor(0, 0, 0, 255);
    R().Clear();
    R().EnableCulling(false);
    R().EnableDepthTest(true);
    glDepthFunc(GL_LESS);
    glColor4f(1, 1, 1, 1);
    quad(-1, -1, 1, 1, 0.0f);  // the lit ground, colour and depth

    R().ClearStencil();
    R().BackVolumeDepth();  // depth only: the ground's depth again
    quad(-1, -1, 1, 1, 0.0f);
    R().EnableCulling(true);
    R().BackVolumeIncrement();
    drawBoxes();  // near faces
    R().BackVolumeDecrement();
    drawBoxes();  // far faces
    // The counts, read before the resolve: its quad runs with the decrement's
    // stencil operation still set and takes the shadowed pixels back to 0.
    const std::vector<std::uint8_t> stencil = readStencil(m_width, m_height);
    R().BackVolumeResolve();
    R().SetColor(CColor(0, 0, 0, 128));
    quad(-1, -1, 1, 1, 0.0f, false);  // wound clockwise: the resolve culls front faces
    EXPECT_NO_GL_ERROR();

    const std::vector<std::uint8_t> rgba = velk_test::ReadPixels(m_width, m_height);
    const std::vector<std::uint8_t> resolved = readStencil(m_width, m_height);
    EXPECT_EQ(resolved, std::vector<std::uint8_t>(resolved.size(), 0));
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            int count = 0;
            const bool inRows = y >= pixel(y0, m_height) && y < pixel(y1, m_height);
            for (const Box& b : boxes)
                if (inRows && x >= pixel(b.x0, m_width) && x < pixel(b.x1, m_width))
                    count = b.count;
            const std::size_t i = static_cast<std::size_t>(y) * m_width + x;
            ASSERT_EQ(stencil[i], count) << x << "," << y;
            // Half-transparent black over white halves it; everything else stays white.
            for (int c = 0; c < 3; ++c) {
                if (count == 1) {
                    ASSERT_NEAR(rgba[4 * i + c], 127, 1) << x << "," << y;
                } else {
                    ASSERT_EQ(rgba[4 * i + c], 255) << x << "," << y;
                }
            }
        }
}
