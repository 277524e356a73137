// Model-view, projection and texture matrix stacks. OpenGL's stacks hold the
// matrices; the engine's 16 doubles (column after column) pass through as
// they are.
#include "context/Extensions.h"
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"
#include "state/StateTables.h"

namespace CorvaleNS {

namespace {

// The texture unit whose matrix a kind names, counted from GL_TEXTURE0_ARB;
// -1 for the model-view and projection kinds, which select no unit.
constexpr std::int32_t MatrixTextureUnit(TMatrixKind kind)
{
    return kind >= MATRIX_TEXTURE0 ? kind - MATRIX_TEXTURE0 : -1;
}

// The first step of every matrix operation: the row of the kind, with the
// kind's texture unit made active for a texture matrix (and left active
// afterwards). A kind outside the table selects nothing and yields null, so
// the operation does nothing; without the multitexture entry point no unit
// is selected and the active unit's matrix is used.
const state::TMatrixModeRow* SelectKind(TMatrixKind kind)
{
    const state::TMatrixModeRow* row = FindRow(state::kMatrixModes, kind);
    if (row == nullptr)
        return nullptr;
    const std::int32_t unit = MatrixTextureUnit(kind);
    if (unit >= 0)
        ext::ActiveTexture(static_cast<GLenum>(unit));
    return row;
}

// Selection, then the kind's matrix mode.
const state::TMatrixModeRow* SelectKindMode(TMatrixKind kind)
{
    const state::TMatrixModeRow* row = SelectKind(kind);
    if (row != nullptr)
        glMatrixMode(row->mode);
    return row;
}

} // namespace

// A push onto a full stack or a pop of the last matrix is refused by OpenGL
// itself, which leaves the stack as it was.
void COGLRenderer::PushMatrix(TMatrixKind kind)
{
    if (SelectKindMode(kind))
        glPushMatrix();
}

void COGLRenderer::PopMatrix(TMatrixKind kind)
{
    if (SelectKindMode(kind))
        glPopMatrix();
}

// A null matrix (no 16 doubles to read or write) makes Load, Mult and Get do
// nothing at all: no unit selected, the matrix mode unchanged. OpenGL would
// read or write through the pointer (glGetDoublev into null crashes).
void COGLRenderer::LoadMatrix(TMatrixKind kind, const double* matrix)
{
    if (matrix != nullptr && SelectKindMode(kind))
        glLoadMatrixd(matrix);
}

// OpenGL multiplies the current matrix on the right by the given one.
void COGLRenderer::MultMatrix(TMatrixKind kind, const double* matrix)
{
    if (matrix != nullptr && SelectKindMode(kind))
        glMultMatrixd(matrix);
}

// Reads the top of the kind's stack without changing the matrix mode.
void COGLRenderer::GetMatrix(TMatrixKind kind, double* matrix)
{
    if (matrix == nullptr)
        return;
    if (const state::TMatrixModeRow* row = SelectKind(kind))
        glGetDoublev(row->query, matrix);
}

} // namespace CorvaleNS
