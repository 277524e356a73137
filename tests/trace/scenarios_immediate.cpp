// Call streams of the immediate and user-memory draws.
#include "trace/Scenario.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

using namespace CorvaleNS;

namespace {

const std::vector<TVertexP> kPositions = {{0.1f, 0.2f, 0.0f}, {0.5f, 0.25f, 0.0f}, {0.75f, 1.0f, 0.0f}};
const std::vector<TVertexPN> kWithNormals = {{0.1f, 0.2f, 0.0f, 0.0f, 0.0f, 1.0f},
                                             {0.5f, 0.25f, 0.0f, 1.0f, 0.0f, 0.0f}};
const std::vector<TVertexPCT> kWithTexCoords = {{0.1f, 0.2f, 0.0f, 0xff0000ffu, 0.25f, 0.5f},
                                                {0.5f, 0.25f, 0.0f, 0xff00ff00u, 1.0f, 0.0f}};
const std::uint16_t kIndices[] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};

// Binds index buffer 1 to the element target and vertex buffer 2 to the
// array target, as a buffered draw before would have left them.
void BindBuffers(IRenderer& r, IBufferBase*& indices, IBufferBase*& vertices)
{
    indices = r.CreateIndexBuffer(4, 2, 0);
    r.SetIndexBuffer(indices, 2);
    vertices = r.CreateVertexBuffer(4, 12, 0);
}

} // namespace

// The count passed by DrawIndexedUserVertices for count 3, type by type, with
// buffers bound before (unbound for the draw, bound again after it).
VELK_SCENARIO(immediate_user_vertex_counts)
{
    const TVertexPCT vertices[4] = {};
    IBufferBase* indexBuffer = nullptr;
    IBufferBase* vertexBuffer = nullptr;
    BindBuffers(r, indexBuffer, vertexBuffer);
    velk_trace::Begin();
    for (int type = PT_TRIANGLE_LIST; type <= PT_QUAD_LIST + 1; ++type)
        r.DrawIndexedUserVertices(static_cast<TPrimitiveType>(type), kIndices, 3, vertices);
    velk_trace::End();
    delete vertexBuffer;
    delete indexBuffer;
}

VELK_SCENARIO(immediate_user_vertex_count_zero)
{
    velk_trace::Begin();
    r.DrawIndexedUserVertices(PT_TRIANGLE_LIST, nullptr, 0, nullptr);
    velk_trace::End();
}

// Normals before positions, none for the line types; texture coordinates
// without a colour.
VELK_SCENARIO(immediate_per_vertex_calls)
{
    const std::uint16_t indices[] = {1, 0};
    velk_trace::Begin();
    r.DrawPositionsNormals(PT_LINE_STRIP, kWithNormals);
    r.DrawPositionsNormals(PT_POINT_LIST, kWithNormals);
    r.DrawIndexedPositionsNormals(PT_LINE_LOOP, indices, 4, kWithNormals);
    r.DrawIndexedPositionsNormals(PT_TRIANGLE_FAN, indices, 4, kWithNormals);
    r.DrawPositionsTexCoords(PT_LINE_LIST, kWithTexCoords);
    r.DrawIndexedPositionsTexCoords(PT_QUAD_LIST, indices, 3, kWithTexCoords);  // 3 bytes: one index
    r.DrawPositions(PT_TRIANGLE_STRIP, std::vector<TVertexP>());
    velk_trace::End();
}

VELK_SCENARIO(immediate_type_above_7)
{
    const std::uint16_t indices[] = {0, 1};
    velk_trace::Begin();
    for (std::uint32_t type : {8u, 0xffffffffu}) {
        const auto t = static_cast<TPrimitiveType>(type);
        r.DrawPositions(t, kPositions);
        r.DrawPositionsNormals(t, kWithNormals);
        r.DrawPositionsTexCoords(t, kWithTexCoords);
        r.DrawIndexedPositions(t, indices, 4, kPositions);
        r.DrawIndexedPositionsNormals(t, indices, 4, kWithNormals);
        r.DrawIndexedPositionsTexCoords(t, indices, 4, kWithTexCoords);
    }
    velk_trace::End();
}

// An index past the end: the vertices before it, then glEnd, then the error.
VELK_SCENARIO(immediate_index_out_of_range)
{
    const std::uint16_t indices[] = {2, 0, 3, 1};
    velk_trace::Begin();
    try {
        r.DrawIndexedPositions(PT_TRIANGLE_LIST, indices, sizeof(indices), kPositions);
    } catch (const std::out_of_range&) {
    }
    velk_trace::End();
}

VELK_SCENARIO(immediate_arrays)
{
    std::vector<TVertexPN> loop(5, TVertexPN{0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f});
    std::vector<TVertexPN> fan(4, TVertexPN{0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f});
    IBufferBase* indexBuffer = nullptr;
    IBufferBase* vertexBuffer = nullptr;
    BindBuffers(r, indexBuffer, vertexBuffer);
    velk_trace::Begin();
    r.DrawPositionsNormalsArrays(PT_LINE_LOOP, loop);
    r.DrawPositionsNormalsArrays(PT_TRIANGLE_FAN, fan);
    r.DrawPositionsNormalsArrays(static_cast<TPrimitiveType>(8), fan);
    velk_trace::End();
    delete vertexBuffer;
    delete indexBuffer;
}
