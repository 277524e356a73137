// Immediate (glBegin/glEnd) and user-memory draws: geometry the engine keeps
// in its own memory, without buffer objects or declarations.
#include "context/Extensions.h"
#include "draw/PrimitiveTypes.h"
#include "plugin/DrawTracking.h"
#include "plugin/OGLRenderer.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

namespace CorvaleNS {

namespace {

// Whether the type is one of the three line types, which carry no normals.
bool IsLineType(TPrimitiveType type)
{
    return type == PT_LINE_LIST || type == PT_LINE_STRIP || type == PT_LINE_LOOP;
}

// The vertex an engine index names. An index at or past the end closes the
// open primitive before the out-of-range error leaves, so that OpenGL is not
// left inside glBegin: the next draw works and no error is pending.
template <typename Vertex>
const Vertex& IndexedVertex(const std::vector<Vertex>& vertices, std::uint16_t index)
{
    if (index >= vertices.size()) {
        glEnd();
        throw std::out_of_range("invalid vector<T> subscript");
    }
    return vertices[index];
}

// One primitive with every vertex of the vector, in order. A type outside the
// enumeration issues nothing at all: without glBegin, the per-vertex calls and
// glEnd would only be OpenGL errors.
template <typename Vertex, typename Emit>
void DrawImmediate(TPrimitiveType type, const std::vector<Vertex>& vertices, Emit emit)
{
    const TPrimitiveTypeRow* rule = FindRow(kPrimitiveTypes, type);
    if (rule == nullptr)
        return;
    glBegin(rule->mode);
    for (const Vertex& vertex : vertices)
        emit(vertex);
    glEnd();
}

// One primitive with the vertices that the indices name; the engine gives the
// index array's size in bytes, so an odd last byte is no index.
template <typename Vertex, typename Emit>
void DrawImmediateIndexed(TPrimitiveType type, const std::uint16_t* indices, std::uint32_t indexBytes,
                          const std::vector<Vertex>& vertices, Emit emit)
{
    const TPrimitiveTypeRow* rule = FindRow(kPrimitiveTypes, type);
    if (rule == nullptr)
        return;
    const std::uint32_t indexCount = indexBytes / 2;
    glBegin(rule->mode);
    for (std::uint32_t i = 0; i < indexCount; ++i)
        emit(IndexedVertex(vertices, indices[i]));
    glEnd();
}

void EmitPosition(const TVertexP& v)
{
    glVertex3f(v.x, v.y, v.z);
}

// Lines carry no normal: the three line types send positions only.
auto PositionNormalEmitter(TPrimitiveType type)
{
    const bool normals = !IsLineType(type);
    return [normals](const TVertexPN& v) {
        if (normals)
            glNormal3f(v.nx, v.ny, v.nz);
        glVertex3f(v.x, v.y, v.z);
    };
}

// The colour field is not sent: the vertices take the current colour.
void EmitTexCoordPosition(const TVertexPCT& v)
{
    glTexCoord2f(v.u, v.v);
    glVertex3f(v.x, v.y, v.z);
}

// The client-array draws read the engine's memory. A buffer left bound by a
// buffered draw would turn their pointers into offsets into that buffer, so
// the targets the draw reads are cleared for it, and the bindings found are
// put back afterwards: an index buffer set before still serves the next
// buffered draw, which would otherwise read its offset as an address. The
// renderer knows what is bound, so nothing is asked of OpenGL.
class CClientMemoryDraw {
public:
    // Indexed draws read the element target too; glDrawArrays does not.
    explicit CClientMemoryDraw(bool indexed)
        : m_arrayBuffer(COGLRenderer::BoundBuffer(GL_ARRAY_BUFFER_ARB)),
          m_elementBuffer(indexed ? COGLRenderer::BoundBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB) : 0)
    {
        if (m_arrayBuffer != 0)
            COGLRenderer::BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        if (m_elementBuffer != 0)
            COGLRenderer::BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
    ~CClientMemoryDraw()
    {
        if (m_arrayBuffer != 0)
            COGLRenderer::BindBuffer(GL_ARRAY_BUFFER_ARB, m_arrayBuffer);
        if (m_elementBuffer != 0)
            COGLRenderer::BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, m_elementBuffer);
    }
    CClientMemoryDraw(const CClientMemoryDraw&) = delete;
    CClientMemoryDraw& operator=(const CClientMemoryDraw&) = delete;

private:
    const GLuint m_arrayBuffer;
    const GLuint m_elementBuffer;
};

} // namespace

void COGLRenderer::DrawPositionsNormals(TPrimitiveType type, const std::vector<TVertexPN>& vertices)
{
    DrawImmediate(type, vertices, PositionNormalEmitter(type));
}

void COGLRenderer::DrawPositions(TPrimitiveType type, const std::vector<TVertexP>& vertices)
{
    DrawImmediate(type, vertices, EmitPosition);
}

void COGLRenderer::DrawPositionsTexCoords(TPrimitiveType type, const std::vector<TVertexPCT>& vertices)
{
    DrawImmediate(type, vertices, EmitTexCoordPosition);
}

void COGLRenderer::DrawIndexedPositionsNormals(TPrimitiveType type, const std::uint16_t* indices,
                                               std::uint32_t indexBytes, const std::vector<TVertexPN>& vertices)
{
    DrawImmediateIndexed(type, indices, indexBytes, vertices, PositionNormalEmitter(type));
}

void COGLRenderer::DrawIndexedPositions(TPrimitiveType type, const std::uint16_t* indices, std::uint32_t indexBytes,
                                        const std::vector<TVertexP>& vertices)
{
    DrawImmediateIndexed(type, indices, indexBytes, vertices, EmitPosition);
}

void COGLRenderer::DrawIndexedPositionsTexCoords(TPrimitiveType type, const std::uint16_t* indices,
                                                 std::uint32_t indexBytes, const std::vector<TVertexPCT>& vertices)
{
    DrawImmediateIndexed(type, indices, indexBytes, vertices, EmitTexCoordPosition);
}

void COGLRenderer::DrawIndexedUserVertices(TPrimitiveType type, const std::uint16_t* indices, std::uint32_t count,
                                           const TVertexPCT* vertices)
{
    // The engine's count is one more than the primitive count. For 0 the
    // primitive count wraps to 0xFFFFFFFF, and the count rule turns that into
    // a vertex count of zero or below zero (an OpenGL error, nothing read),
    // except for the strip, whose c + 2 would read one index. So 0 draws
    // nothing and changes no state, and the arrays may then be null.
    if (count == 0)
        return;

    const CClientMemoryDraw clientMemory(true);
    // An array this draw does not feed must not read stale pointers: a
    // normal array left on by a declaration is switched off.
    SwitchArrays(ARRAY_NORMAL, false);

    // OpenGL reads the engine's interleaved records directly; nothing is copied.
    // The arrays read client memory now (a buffer deleted later stops no draw).
    const auto* base = reinterpret_cast<const unsigned char*>(vertices);
    const GLsizei stride = sizeof(TVertexPCT);
    SwitchArrays(ARRAY_VERTEX, true);
    glVertexPointer(3, GL_FLOAT, stride, base + offsetof(TVertexPCT, x));
    SwitchArrays(ARRAY_COLOR, true);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(TVertexPCT, color));
    glEnable(GL_TEXTURE_2D);  // on the unit SetTexture left active
    // The coordinates are unit 0's, whichever unit the host left client-active.
    SwitchArrays(ARRAY_TEXCOORD, true);
    glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(TVertexPCT, u));

    // The arrays stay enabled and pointing into the engine's memory until
    // SetDeclaration switches them off.
    if (const TPrimitiveTypeRow* rule = FindRow(kPrimitiveTypes, type)) {
        glDrawElements(rule->mode, static_cast<GLsizei>(PrimitiveVertexCount(*rule, count - 1)), GL_UNSIGNED_SHORT,
                       indices);
        m_colorLit.ColorArrayDrawn();
    }
}

void COGLRenderer::DrawPositionsNormalsArrays(TPrimitiveType type, const std::vector<TVertexPN>& vertices)
{
    const CClientMemoryDraw clientMemory(false);
    // Lines carry no normal, so they need no normal array either.
    const bool normals = !IsLineType(type);
    // Arrays this draw does not feed must not read stale pointers (those of
    // DrawIndexedUserVertices point into memory the host may have freed).
    SwitchArrays(ARRAY_COLOR | ARRAY_TEXCOORD, false);
    if (!normals)
        SwitchArrays(ARRAY_NORMAL, false);
    const std::size_t n = vertices.size();
    // Not zero-filled: every element is written below before OpenGL reads it.
    const std::unique_ptr<float[]> positions(new float[3 * n]);
    const std::unique_ptr<float[]> normalData(normals ? new float[3 * n] : nullptr);

    SwitchArrays(ARRAY_VERTEX, true);
    for (std::size_t i = 0; i < n; ++i) {
        const TVertexPN& v = vertices[i];
        positions[3 * i] = v.x;
        positions[3 * i + 1] = v.y;
        positions[3 * i + 2] = v.z;
        if (normals) {
            normalData[3 * i] = v.nx;
            normalData[3 * i + 1] = v.ny;
            normalData[3 * i + 2] = v.nz;
        }
    }
    if (normals) {
        SwitchArrays(ARRAY_NORMAL, true);
        glNormalPointer(GL_FLOAT, 0, normalData.get());
    }
    glVertexPointer(3, GL_FLOAT, 0, positions.get());

    // Every vertex is drawn, whatever the type: no count rule here.
    if (const TPrimitiveTypeRow* rule = FindRow(kPrimitiveTypes, type))
        glDrawArrays(rule->mode, 0, static_cast<GLsizei>(n));

    // The copies die with this call, so no array may keep pointing at them.
    SwitchArrays(normals ? ARRAY_VERTEX | ARRAY_NORMAL : ARRAY_VERTEX, false);
}

} // namespace CorvaleNS
