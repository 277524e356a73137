// Texture stages on the real driver: bindings and enables per unit, the
// combiner state per unit, and quads drawn through the combiners.
#include "resources/OGLTexture.h"
#include "support/GLProcs.h"
#include "support/GLState.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace CorvaleNS;
using velk_test::GLProc;
using velk_test::RendererTest;

using velk_test::Integer;

namespace {

// Sizes the unit snapshots and the per-unit columns of the step table in
// BindingsAndEnablesPerUnit. Raising it means widening those rows too: an int left out of a row is
// filled with 0, which there means texture 0 and not "none" (-1).
constexpr int kUnits = 4;

// CreateTexture hands its caller a raw pointer to own. The renderer is given plain pointers
// through get(), so a Texture must outlive the draws that sample it.
struct TextureDeleter {
    void operator()(ITextureBase* texture) const { delete texture; }
};
using Texture = std::unique_ptr<ITextureBase, TextureDeleter>;


// Null maps to 0, the name OpenGL reports for a unit with nothing bound, so the result compares
// directly with a queried binding. The cast is unchecked: pass only textures that are COGLTexture
// objects.
GLuint nameOf(ITextureBase* texture)
{
    return texture ? static_cast<COGLTexture*>(texture)->GetGLName() : 0;
}

// The combiner parameters a call can set, in one order.
constexpr GLenum kEnvNames[] = {GL_TEXTURE_ENV_MODE,   GL_COMBINE_RGB_ARB,    GL_SOURCE0_RGB_ARB,
                                GL_SOURCE1_RGB_ARB,    GL_OPERAND0_RGB_ARB,   GL_OPERAND1_RGB_ARB,
                                GL_COMBINE_ALPHA_ARB,  GL_SOURCE0_ALPHA_ARB,  GL_SOURCE1_ALPHA_ARB,
                                GL_OPERAND0_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, GL_SOURCE2_RGB_ARB,
                                GL_SOURCE2_ALPHA_ARB};
// Ties UnitState::env to the table above: env[i] holds the value of kEnvNames[i]. defaultUnit
// lists its values in the same order, so reordering or extending the names means changing that
// list as well.
constexpr std::size_t kEnvCount = std::size(kEnvNames);

// What OpenGL holds for one texture unit.
struct UnitState {
    bool enabled = false;
    GLint binding = 0;
    std::array<GLint, kEnvCount> env{};
    std::array<GLfloat, 4> color{};

    // The colour floats are compared exactly, with no tolerance, so an expected colour has to be
    // computed as byte / 255.0f, the way CombineStatePerUnit does it.
    bool operator==(const UnitState& o) const
    {
        return enabled == o.enabled && binding == o.binding && env == o.env && color == o.color;
    }
};

// GoogleTest uses this to print both sides when two units differ. The combiner values come out in
// hex, as OpenGL headers write them, and the base returns to decimal after each one so that later
// numbers on the stream are not affected.
std::ostream& operator<<(std::ostream& out, const UnitState& s)
{
    out << (s.enabled ? "on" : "off") << " binding " << s.binding << " env";
    for (GLint v : s.env)
        out << " 0x" << std::hex << v << std::dec;
    out << " colour " << s.color[0] << "," << s.color[1] << "," << s.color[2] << "," << s.color[3];
    return out;
}

// OpenGL's defaults for a unit.
UnitState defaultUnit()
{
    UnitState s;
    // Same order as kEnvNames. The last two values are the third source of each half; no case in
    // CombineStatePerUnit changes them in its model, so a stray write there shows up as a
    // mismatch.
    s.env = {GL_MODULATE,     GL_MODULATE, GL_TEXTURE,  GL_PREVIOUS_ARB, GL_SRC_COLOR,
             GL_SRC_COLOR,    GL_MODULATE, GL_TEXTURE,  GL_PREVIOUS_ARB, GL_SRC_ALPHA,
             GL_SRC_ALPHA,    GL_CONSTANT_ARB, GL_CONSTANT_ARB};
    return s;
}

std::size_t envIndex(GLenum name)
{
    for (std::size_t i = 0; i < kEnvCount; ++i)
        if (kEnvNames[i] == name)
            return i;
    // A fatal assertion needs a function returning void, so this records a plain failure and goes
    // on. The 0 returned keeps the caller's array access in range, although it is the slot of
    // GL_TEXTURE_ENV_MODE.
    ADD_FAILURE() << "no such parameter " << name;
    return 0;
}

class TextureStages : public RendererTest {
protected:
    void SelectUnit(int unit)
    {
        // Looked up on the first call and kept for the rest of the process. The tests switch units
        // through this pointer and not through the renderer, so Units can still visit the other
        // units in the test that takes glActiveTextureARB away from the renderer.
        static auto activeTexture = GLProc<PFNGLACTIVETEXTUREARBPROC>("glActiveTextureARB");
        activeTexture(GL_TEXTURE0_ARB + unit);
    }

    // Every unit's state; leaves the active unit as it was.
    std::array<UnitState, kUnits> Units()
    {
        const GLint active = Integer(GL_ACTIVE_TEXTURE_ARB);
        std::array<UnitState, kUnits> units;
        for (int u = 0; u < kUnits; ++u) {
            SelectUnit(u);
            UnitState& s = units[u];
            s.enabled = glIsEnabled(GL_TEXTURE_2D);
            s.binding = Integer(GL_TEXTURE_BINDING_2D);
            for (std::size_t i = 0; i < kEnvCount; ++i)
                glGetTexEnviv(GL_TEXTURE_ENV, kEnvNames[i], &s.env[i]);
            glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, s.color.data());
        }
        // The query returns an enum while SelectUnit takes an index, hence the subtraction:
        // GL_TEXTURE0_ARB + 2 becomes 2. Without this restore the last unit would stay active, and
        // the next BindTexture step, which acts on the active unit, would land there.
        SelectUnit(active - GL_TEXTURE0_ARB);
        return units;
    }

    // A 2x2 texture of one colour.
    Texture Solid(CColor color)
    {
        // With four equal texels neither filtering nor texture coordinates can change what is
        // sampled, which is why the quads below are drawn without any coordinates.
        Texture texture(R().CreateTexture(CVector2<int>(2, 2), PXF_A8R8G8B8, 0));
        std::uint8_t* data = texture->GetData().GetData();
        // The format's name reads from the high byte down, but in memory blue comes first:
        // CColor(0xff102030u) is stored as 30 20 10 ff.
        for (int i = 0; i < 4; ++i) {
            data[i * 4 + 0] = color.GetBlue();
            data[i * 4 + 1] = color.GetGreen();
            data[i * 4 + 2] = color.GetRed();
            data[i * 4 + 3] = color.GetAlpha();
        }
        texture->Update(CRectangle(0, 0, 2, 2));
        return texture;
    }
};

} // namespace

TEST_F(TextureStages, BindingsAndEnablesPerUnit)
{
    Texture textures[kUnits] = {Solid(CColor(0xff0000ffu)), Solid(CColor(0xff00ff00u)), Solid(CColor(0xffff0000u)),
                                Solid(CColor(0xffffffffu))};
    enum Operation { SET, BIND };
    struct Step {
        Operation operation;
        int stage;
        int texture;  // index into textures, -1 for none
        int active;   // the unit active afterwards
        int bound[kUnits];  // texture index per unit, -1 for none
        bool enabled[kUnits];
    };
    // The steps run in order on one renderer, and each row gives the complete state left by it and
    // the rows before it, so a row cannot be moved or removed alone. For example, {BIND, 0, 1}
    // follows a SET on stage 2, so texture 1 lands on unit 2 and unit 0 keeps texture 0.
    const Step steps[] = {
        {SET, 0, 0, 0, {0, -1, -1, -1}, {true, false, false, false}},
        {SET, 2, 2, 2, {0, -1, 2, -1}, {true, false, true, false}},
        {SET, 1, 1, 1, {0, 1, 2, -1}, {true, true, true, false}},
        {SET, 3, 3, 3, {0, 1, 2, 3}, {true, true, true, true}},
        {SET, 1, -1, 1, {0, -1, 2, 3}, {true, false, true, true}},
        // BindTexture ignores its stage: it acts on the active unit, 1.
        {BIND, 5, 0, 1, {0, 0, 2, 3}, {true, true, true, true}},
        {BIND, 3, -1, 1, {0, -1, 2, 3}, {true, false, true, true}},
        {SET, 2, 3, 2, {0, -1, 3, 3}, {true, false, true, true}},
        {BIND, 0, 1, 2, {0, -1, 1, 3}, {true, false, true, true}},
        {SET, 0, -1, 0, {-1, -1, 1, 3}, {false, false, true, true}},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++);
        ITextureBase* texture = step.texture >= 0 ? textures[step.texture].get() : nullptr;
        if (step.operation == SET)
            R().SetTexture(step.stage, texture);
        else
            R().BindTexture(step.stage, texture);
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE_ARB), static_cast<GLint>(GL_TEXTURE0_ARB + step.active));
        const auto units = Units();
        for (int u = 0; u < kUnits; ++u) {
            SCOPED_TRACE(testing::Message() << "unit " << u);
            const GLuint expected = step.bound[u] >= 0 ? nameOf(textures[step.bound[u]].get()) : 0;
            EXPECT_EQ(units[u].binding, static_cast<GLint>(expected));
            EXPECT_EQ(units[u].enabled, step.enabled[u]);
        }
    }
}

// The model mirrors what OpenGL should hold. Each case changes only its own entries in it, then
// all four units are compared, so a write to a wrong unit or to the other half fails. Cases build
// on each other: stage 3 gets an alpha operation, then a colour one, and the alpha half must
// survive.
TEST_F(TextureStages, CombineStatePerUnit)
{
    const CColor constant(0x80336699u);
    // The packed constant has alpha in its top byte, while OpenGL returns red, green, blue, alpha;
    // so 0x80 moves to the end, and 0x33 becomes 51 / 255 = 0.2.
    const std::array<GLfloat, 4> constantFloats = {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 0x80 / 255.0f};
    struct Case {
        int stage;
        TCombineOp op;
        TCombineArg input0, input1;
        bool alpha;  // the half it programs
        GLint function, source0, source1;
        bool setsColor;
    };
    const Case cases[] = {
        {1, COMBINE_COLOR_MODULATE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PREVIOUS, false, GL_MODULATE, GL_TEXTURE,
         GL_PREVIOUS_ARB, false},
        {0, COMBINE_ALPHA_REPLACE, COMBINE_ARG_CONSTANT, COMBINE_ARG_PRIMARY, true, GL_REPLACE, GL_CONSTANT_ARB,
         GL_PRIMARY_COLOR_ARB, true},
        {2, COMBINE_COLOR_ADD, COMBINE_ARG_PRIMARY, COMBINE_ARG_CONSTANT, false, GL_ADD, GL_PRIMARY_COLOR_ARB,
         GL_CONSTANT_ARB, true},
        {3, COMBINE_ALPHA_ADD, COMBINE_ARG_PREVIOUS, COMBINE_ARG_TEXTURE, true, GL_ADD, GL_PREVIOUS_ARB, GL_TEXTURE,
         false},
        {3, COMBINE_COLOR_REPLACE, COMBINE_ARG_TEXTURE, COMBINE_ARG_TEXTURE, false, GL_REPLACE, GL_TEXTURE,
         GL_TEXTURE, false},
        {1, COMBINE_ALPHA_MODULATE, COMBINE_ARG_PRIMARY, COMBINE_ARG_PREVIOUS, true, GL_MODULATE,
         GL_PRIMARY_COLOR_ARB, GL_PREVIOUS_ARB, false},
        {0, COMBINE_COLOR_ADD, COMBINE_ARG_TEXTURE, COMBINE_ARG_PRIMARY, false, GL_ADD, GL_TEXTURE,
         GL_PRIMARY_COLOR_ARB, false},
    };
    std::array<UnitState, kUnits> model;
    model.fill(defaultUnit());
    // The model is only meaningful if the units really start from the defaults, so a difference
    // here ends the test.
    ASSERT_EQ(Units(), model);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " op " << c.op);
        // Another unit active, and switched off, on entry.
        const int other = (c.stage + 1) % kUnits;
        // SetTexture makes its unit active and a null texture switches it off. The modulo keeps
        // the neighbour in range: for stage 3 it is unit 0.
        R().SetTexture(other, nullptr);
        model[other].enabled = false;

        R().SetTextureCombine(c.stage, c.op, c.input0, c.input1, constant);
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE_ARB), static_cast<GLint>(GL_TEXTURE0_ARB + c.stage));

        UnitState& s = model[c.stage];
        s.enabled = true;  // the stage it programs, not the unit active on entry
        s.env[envIndex(GL_TEXTURE_ENV_MODE)] = GL_COMBINE_ARB;
        s.env[envIndex(c.alpha ? GL_COMBINE_ALPHA_ARB : GL_COMBINE_RGB_ARB)] = c.function;
        s.env[envIndex(c.alpha ? GL_SOURCE0_ALPHA_ARB : GL_SOURCE0_RGB_ARB)] = c.source0;
        s.env[envIndex(c.alpha ? GL_SOURCE1_ALPHA_ARB : GL_SOURCE1_RGB_ARB)] = c.source1;
        s.env[envIndex(c.alpha ? GL_OPERAND0_ALPHA_ARB : GL_OPERAND0_RGB_ARB)] = c.alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
        s.env[envIndex(c.alpha ? GL_OPERAND1_ALPHA_ARB : GL_OPERAND1_RGB_ARB)] = c.alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
        // True exactly for the cases where an input is COMBINE_ARG_CONSTANT. The constant is
        // passed in the other cases too, but must not be stored: stages 1 and 3 never read it and
        // keep their default colour of four zeros.
        if (c.setsColor)
            s.color = constantFloats;
        const auto units = Units();
        for (int u = 0; u < kUnits; ++u)
            EXPECT_EQ(units[u], model[u]) << "unit " << u;
    }
}

TEST_F(TextureStages, CombineValuesOutsideTheTablesDoNothing)
{
    struct Case {
        int op, input0, input1;
    };
    // Each row has one value out of range and the other two valid, so a rejection can be due to
    // that value alone. Plain ints hold the values until they are cast for the call.
    const Case cases[] = {
        {6, COMBINE_ARG_TEXTURE, COMBINE_ARG_PRIMARY},  {-1, COMBINE_ARG_TEXTURE, COMBINE_ARG_PRIMARY},
        {1000, COMBINE_ARG_CONSTANT, COMBINE_ARG_PRIMARY}, {COMBINE_COLOR_ADD, 4, COMBINE_ARG_PRIMARY},
        {COMBINE_COLOR_ADD, COMBINE_ARG_CONSTANT, 4},    {COMBINE_ALPHA_ADD, -1, COMBINE_ARG_CONSTANT},
        {COMBINE_ALPHA_ADD, COMBINE_ARG_CONSTANT, -7},
    };
    // Makes unit 0 active while the calls name stage 2, so a call that selected its unit before
    // checking its arguments would be caught by the active-unit check.
    R().SetTexture(0, nullptr);
    const auto before = Units();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << " " << c.input0 << " " << c.input1);
        R().SetTextureCombine(2, static_cast<TCombineOp>(c.op), static_cast<TCombineArg>(c.input0),
                              static_cast<TCombineArg>(c.input1), CColor(0xffffffffu));
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE_ARB), static_cast<GLint>(GL_TEXTURE0_ARB));
        EXPECT_EQ(Units(), before);
    }
}

TEST_F(TextureStages, MissingUnitSelectionActsOnTheActiveUnit)
{
    ASSERT_TRUE(RecreateContextWithout({"glActiveTextureARB"}));
    // Created after the context is rebuilt, so that its name belongs to the context the checks run
    // in.
    Texture texture = Solid(CColor(0xff102030u));
    R().SetTexture(2, texture.get());
    R().SetTextureCombine(3, COMBINE_COLOR_ADD, COMBINE_ARG_TEXTURE, COMBINE_ARG_CONSTANT, CColor(0xff000000u));
    EXPECT_NO_GL_ERROR();
    // Nothing selected another unit: both reached unit 0.
    const auto units = Units();
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE_ARB), static_cast<GLint>(GL_TEXTURE0_ARB));
    EXPECT_TRUE(units[0].enabled);
    EXPECT_EQ(units[0].binding, static_cast<GLint>(nameOf(texture.get())));
    EXPECT_EQ(units[0].env[envIndex(GL_COMBINE_RGB_ARB)], GL_ADD);
    // Stages 2 and 3 were named in the calls, yet their units must still hold the defaults.
    for (int u = 1; u < kUnits; ++u)
        EXPECT_EQ(units[u], defaultUnit()) << "unit " << u;
}

namespace {

struct StageSetup {
    int stage;
    CColor texture;
    TCombineOp op;
    TCombineArg input0, input1;
    CColor constant;
};

// One quad: its vertex colour, the stages to program in order, and the colour to read back. Stages
// left out stay switched off.
struct DrawCase {
    const char* name;
    CColor primary;
    std::vector<StageSetup> stages;
    int expected[3];  // red, green, blue
    int tolerance;    // where the combiner rounds a product
};

// Filler for stages where neither input reads the constant; its value has no effect on the result.
const CColor kNone(0xff000000u);

} // namespace

TEST_F(TextureStages, QuadsDrawnThroughTheCombiners)
{
    // Worked through, "four stages" goes (100,0,0) after the replace, (100,100,0) after the add,
    // then green times 128/255 gives (100,50,0), and the last add gives (100,50,80). Stage 2's
    // grey texture is never read. In "modulate with the primary colour" blue is 50 * 64 / 255 =
    // 12.5, which may round either way, hence a tolerance of 1.
    const DrawCase cases[] = {
        {"replace", CColor(10, 20, 30),
         {{0, CColor(200, 100, 50), COMBINE_COLOR_REPLACE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PRIMARY, kNone}},
         {200, 100, 50}, 0},
        {"add", CColor(50, 100, 200),
         {{0, CColor(100, 50, 25), COMBINE_COLOR_ADD, COMBINE_ARG_TEXTURE, COMBINE_ARG_PRIMARY, kNone}},
         {150, 150, 225}, 1},
        {"add saturates", CColor(100, 10, 0),
         {{0, CColor(200, 200, 200), COMBINE_COLOR_ADD, COMBINE_ARG_PRIMARY, COMBINE_ARG_TEXTURE, kNone}},
         {255, 210, 200}, 1},
        {"modulate with the primary colour", CColor(128, 255, 64),
         {{0, CColor(200, 100, 50), COMBINE_COLOR_MODULATE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PRIMARY, kNone}},
         {100, 100, 13}, 1},
        {"constant colour", CColor(10, 20, 30),
         {{0, CColor(200, 100, 50), COMBINE_COLOR_REPLACE, COMBINE_ARG_CONSTANT, COMBINE_ARG_TEXTURE,
           CColor(30, 60, 90)}},
         {30, 60, 90}, 0},
        {"texture times constant", CColor(10, 20, 30),
         {{0, CColor(255, 128, 64), COMBINE_COLOR_MODULATE, COMBINE_ARG_TEXTURE, COMBINE_ARG_CONSTANT,
           CColor(128, 128, 128)}},
         {128, 64, 32}, 1},
        {"four stages", CColor(0, 0, 0),
         {{0, CColor(100, 0, 0), COMBINE_COLOR_REPLACE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PRIMARY, kNone},
          {1, CColor(0, 100, 0), COMBINE_COLOR_ADD, COMBINE_ARG_PREVIOUS, COMBINE_ARG_TEXTURE, kNone},
          {2, CColor(9, 9, 9), COMBINE_COLOR_MODULATE, COMBINE_ARG_PREVIOUS, COMBINE_ARG_CONSTANT,
           CColor(255, 128, 255)},
          {3, CColor(0, 0, 80), COMBINE_COLOR_ADD, COMBINE_ARG_TEXTURE, COMBINE_ARG_PREVIOUS, kNone}},
         {100, 50, 80}, 1},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Switches off units the previous case used; otherwise a case with fewer stages would
        // still pass through the leftover ones.
        for (int u = 0; u < kUnits; ++u)
            R().SetTexture(u, nullptr);
        // All textures first, then the stages. (Creating a texture gives the
        // active unit back the texture it found bound, so the order is not
        // what keeps a stage's texture: the stages are simply set in one run.)
        std::vector<Texture> textures;
        // Filled in the order of c.stages, so textures[i] belongs to stage i of the list. The
        // vector keeps the textures alive until the pixels are read.
        for (const StageSetup& s : c.stages)
            textures.push_back(Solid(s.texture));
        for (std::size_t i = 0; i < c.stages.size(); ++i) {
            const StageSetup& s = c.stages[i];
            R().SetTexture(s.stage, textures[i].get());
            R().SetTextureCombine(s.stage, s.op, s.input0, s.input1, s.constant);
        }
        // Black differs from each expected colour by more than its tolerance, so a quad that was
        // not drawn cannot pass.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4ub(c.primary.GetRed(), c.primary.GetGreen(), c.primary.GetBlue(), 255);
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
        EXPECT_NO_GL_ERROR();
        // The centre and one pixel in from two opposite corners, so a quad covering only part of
        // the window fails.
        for (const auto& at : {std::array<int, 2>{32, 24}, std::array<int, 2>{1, 1}, std::array<int, 2>{62, 46}}) {
            const auto pixel = velk_test::ReadPixel(at[0], at[1]);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_LE(std::abs(pixel[channel] - c.expected[channel]), c.tolerance)
                    << "pixel " << at[0] << "," << at[1] << " channel " << channel << " is " << int(pixel[channel]);
        }
    }
}

// After the host switched texturing off on a unit (as SetDeclaration does),
// programming its combiner switches it on again there, whichever unit was
// active.
TEST_F(TextureStages, CombineSwitchesItsOwnStageOn)
{
    Texture base = Solid(CColor(100, 0, 0));
    Texture added = Solid(CColor(0, 0, 120));
    R().SetTexture(0, base.get());
    R().SetTextureCombine(0, COMBINE_COLOR_REPLACE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PRIMARY, kNone);
    R().SetTexture(1, added.get());
    // Done with direct OpenGL calls, so the renderer is not told that the unit went off.
    SelectUnit(1);
    glDisable(GL_TEXTURE_2D);
    // With unit 0 active on entry, a combine call that enabled texturing before selecting its own
    // stage would leave unit 1 off.
    SelectUnit(0);
    R().SetTextureCombine(1, COMBINE_COLOR_ADD, COMBINE_ARG_PREVIOUS, COMBINE_ARG_TEXTURE, kNone);
    const auto units = Units();
    EXPECT_TRUE(units[0].enabled);
    EXPECT_TRUE(units[1].enabled);
    glClear(GL_COLOR_BUFFER_BIT);
    // White would show in green if unit 0 did not replace it with its texture.
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    EXPECT_NO_GL_ERROR();
    // Unit 0 yields (100,0,0) and unit 1 adds (0,0,120). Were unit 1 still off, blue would read 0.
    const auto pixel = velk_test::ReadPixel(32, 24);
    EXPECT_EQ(pixel[0], 100);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 120);
}
