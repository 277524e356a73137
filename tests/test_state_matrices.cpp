// Matrix stacks: model-view, projection and the texture matrices of units 0
// to 3, read back from OpenGL.
#include "support/GLProcs.h"
#include "support/GLState.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace CorvaleNS;
using velk_test::RendererTest;

using velk_test::Integer;

namespace {

using Matrix = std::array<double, 16>;

const Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A matrix distinct for each seed, column after column, with a translation.
// Small integers and halves: exact in the single precision a driver may keep.
Matrix sample(int seed)
{
    Matrix m{};
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 2.0 + seed : 0.5 * ((i + seed) % 7) - 1.0;
    m[12] = 10.0 + seed;
    m[13] = -3.5 * seed;
    m[14] = 0.25;
    return m;
}

// OpenGL's product a * b, column order.
Matrix product(const Matrix& a, const Matrix& b)
{
    Matrix p{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                p[4 * c + r] += a[4 * k + r] * b[4 * c + k];
    return p;
}

struct Kind {
    TMatrixKind kind;
    GLenum mode;
    int unit;  // texture unit, -1 for none
};

const Kind kKinds[] = {
    {MATRIX_MODELVIEW, GL_MODELVIEW, -1},  {MATRIX_PROJECTION, GL_PROJECTION, -1},
    {MATRIX_TEXTURE0, GL_TEXTURE, 0},      {MATRIX_TEXTURE1, GL_TEXTURE, 1},
    {MATRIX_TEXTURE2, GL_TEXTURE, 2},      {MATRIX_TEXTURE3, GL_TEXTURE, 3},
};


class MatrixStacks : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        activeTexture = velk_test::GLProc<PFNGLACTIVETEXTUREPROC>("glActiveTexture");
    }

    // The top of a kind's stack, read with OpenGL's own selection.
    Matrix Top(const Kind& k)
    {
        Matrix m{};
        GLint unit = Integer(GL_ACTIVE_TEXTURE);
        if (k.unit >= 0)
            activeTexture(GL_TEXTURE0 + k.unit);
        const GLenum query = k.mode == GL_MODELVIEW    ? GL_MODELVIEW_MATRIX
                             : k.mode == GL_PROJECTION ? GL_PROJECTION_MATRIX
                                                       : GL_TEXTURE_MATRIX;
        glGetDoublev(query, m.data());
        activeTexture(static_cast<GLenum>(unit));
        return m;
    }

    PFNGLACTIVETEXTUREPROC activeTexture = nullptr;
};

std::string name(const Kind& k)
{
    return "kind " + std::to_string(k.kind);
}

} // namespace

TEST_F(MatrixStacks, LoadSelectsModeAndUnitAndEachStackKeepsItsOwn)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(name(k));
        activeTexture(GL_TEXTURE2);  // a unit the model-view and projection kinds must leave
        const Matrix m = sample(k.kind);
        R().LoadMatrix(k.kind, m.data());
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(Integer(GL_MATRIX_MODE), static_cast<GLint>(k.mode));
        EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0 + (k.unit >= 0 ? k.unit : 2)));
    }
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(name(k));
        EXPECT_EQ(Top(k), sample(k.kind));
        Matrix out{};
        R().GetMatrix(k.kind, out.data());
        EXPECT_EQ(out, sample(k.kind));
    }
    EXPECT_NO_GL_ERROR();
}

TEST_F(MatrixStacks, GetMatrixLeavesTheModeAndReadsTheIdentityOfAnUntouchedUnit)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(name(k));
        glMatrixMode(GL_PROJECTION);
        Matrix out{};
        R().GetMatrix(k.kind, out.data());
        EXPECT_EQ(out, kIdentity);  // a fresh context: every stack holds the identity
        EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_PROJECTION);
        if (k.unit >= 0) {
            EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0 + k.unit));
        }
    }
    EXPECT_NO_GL_ERROR();
}

TEST_F(MatrixStacks, MultiplyOnTheRight)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(name(k));
        const Matrix a = sample(1), b = sample(4);
        R().LoadMatrix(k.kind, a.data());
        R().MultMatrix(k.kind, b.data());
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(Integer(GL_MATRIX_MODE), static_cast<GLint>(k.mode));
        const Matrix got = Top(k), want = product(a, b);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-4 * (1.0 + std::abs(want[i]))) << i;
    }
}

TEST_F(MatrixStacks, PushLoadPopRestores)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(name(k));
        const Matrix before = sample(2), inner = sample(5);
        R().LoadMatrix(k.kind, before.data());
        R().PushMatrix(k.kind);
        R().LoadMatrix(k.kind, inner.data());
        EXPECT_EQ(Top(k), inner);
        glMatrixMode(GL_MODELVIEW);  // pop selects the kind's mode itself
        if (k.unit >= 0)
            activeTexture(GL_TEXTURE0);  // and its unit
        R().PopMatrix(k.kind);
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(Integer(GL_MATRIX_MODE), static_cast<GLint>(k.mode));
        EXPECT_EQ(Top(k), before);
    }
}

// MultMatrix and PushMatrix select the kind's matrix mode and texture unit
// themselves: before each call another mode and unit are current, and no
// LoadMatrix of the kind has selected them.
TEST_F(MatrixStacks, MultAndPushSelectTheirModeAndUnitThemselves)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(name(k));
        const GLenum otherMode = k.mode == GL_MODELVIEW ? GL_PROJECTION : GL_MODELVIEW;
        const GLenum otherUnit = GL_TEXTURE0 + static_cast<GLenum>(k.unit >= 0 ? (k.unit + 1) % 4 : 2);
        const GLenum depth = k.mode == GL_MODELVIEW    ? GL_MODELVIEW_STACK_DEPTH
                             : k.mode == GL_PROJECTION ? GL_PROJECTION_STACK_DEPTH
                                                       : GL_TEXTURE_STACK_DEPTH;
        const Matrix m = sample(7);

        glMatrixMode(otherMode);
        activeTexture(otherUnit);
        R().MultMatrix(k.kind, m.data());
        EXPECT_EQ(Integer(GL_MATRIX_MODE), static_cast<GLint>(k.mode));
        if (k.unit >= 0) {
            EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0 + k.unit));
        }
        EXPECT_EQ(Top(k), m);  // the identity of a fresh stack, times m

        glMatrixMode(otherMode);
        activeTexture(otherUnit);
        R().PushMatrix(k.kind);
        EXPECT_EQ(Integer(GL_MATRIX_MODE), static_cast<GLint>(k.mode));
        if (k.unit >= 0) {
            EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0 + k.unit));
        }
        EXPECT_EQ(Integer(depth), 2);
        R().PopMatrix(k.kind);
        EXPECT_NO_GL_ERROR();
    }
}

// OpenGL refuses a pop of a stack's last matrix, and leaves that matrix.
TEST_F(MatrixStacks, PopOfTheLastMatrixIsRefusedByOpenGL)
{
    const Matrix m = sample(3);
    R().LoadMatrix(MATRIX_PROJECTION, m.data());
    R().PopMatrix(MATRIX_PROJECTION);
    EXPECT_EQ(velk_test::DrainGLErrors(), std::vector<GLenum>{GL_STACK_UNDERFLOW});
    EXPECT_EQ(Top(kKinds[MATRIX_PROJECTION]), m);
}

// A kind outside the table does nothing: no unit, no mode, no matrix
// changes, and GetMatrix leaves the caller's array as it was.
TEST_F(MatrixStacks, KindsOutsideTheTableDoNothing)
{
    const Matrix m = sample(6);
    for (int bad : {6, 7, -1, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(bad);
        const auto kind = static_cast<TMatrixKind>(bad);
        glMatrixMode(GL_PROJECTION);
        activeTexture(GL_TEXTURE1);
        R().PushMatrix(kind);
        R().LoadMatrix(kind, m.data());
        R().MultMatrix(kind, m.data());
        R().PopMatrix(kind);
        Matrix untouched;
        untouched.fill(-7.0);
        Matrix out = untouched;
        R().GetMatrix(kind, out.data());
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(out, untouched);
        EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_PROJECTION);
        EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
        for (const Kind& k : kKinds)
            EXPECT_EQ(Top(k), kIdentity) << name(k);
        EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), 1);
        EXPECT_EQ(Integer(GL_PROJECTION_STACK_DEPTH), 1);
    }
}

// A null matrix: Load, Mult and Get do nothing at all, for every kind. No
// unit is selected, the matrix mode stays, every stack keeps its matrix.
TEST_F(MatrixStacks, NullMatricesDoNothing)
{
    for (const Kind& k : kKinds)
        R().LoadMatrix(k.kind, sample(k.kind).data());
    struct Op {
        const char* what;
        void (*call)(IRenderer&, TMatrixKind);
    };
    const Op ops[] = {
        {"LoadMatrix", [](IRenderer& r, TMatrixKind kind) { r.LoadMatrix(kind, nullptr); }},
        {"MultMatrix", [](IRenderer& r, TMatrixKind kind) { r.MultMatrix(kind, nullptr); }},
        {"GetMatrix", [](IRenderer& r, TMatrixKind kind) { r.GetMatrix(kind, nullptr); }},
    };
    for (const Op& op : ops) {
        for (const Kind& k : kKinds) {
            SCOPED_TRACE(std::string(op.what) + ", " + name(k));
            glMatrixMode(k.mode == GL_PROJECTION ? GL_MODELVIEW : GL_PROJECTION);
            const GLint mode = Integer(GL_MATRIX_MODE);
            const GLenum unit = GL_TEXTURE0 + (k.unit == 1 ? 2 : 1);
            activeTexture(unit);
            op.call(R(), k.kind);
            EXPECT_NO_GL_ERROR();
            EXPECT_EQ(Integer(GL_MATRIX_MODE), mode);
            EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), static_cast<GLint>(unit));
            for (const Kind& other : kKinds)
                EXPECT_EQ(Top(other), sample(other.kind)) << name(other);
        }
    }
}

// Without the multitexture entry point no unit is selected: a texture kind
// works on the active unit's matrix, and nothing crashes.
TEST_F(MatrixStacks, TextureKindWithoutMultitextureSelectsNoUnit)
{
    const bool created = RecreateContextWithout({"glActiveTextureARB"});
    ASSERT_TRUE(created);

    const Matrix m = sample(7);
    R().LoadMatrix(MATRIX_TEXTURE2, m.data());
    Matrix out{};
    R().GetMatrix(MATRIX_TEXTURE3, out.data());
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_TEXTURE);
    EXPECT_EQ(out, m);  // unit 0's matrix, the one just loaded
    EXPECT_EQ(Top(kKinds[MATRIX_TEXTURE0]), m);
    EXPECT_EQ(Top(kKinds[MATRIX_TEXTURE2]), kIdentity);
}
