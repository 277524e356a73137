// Workload 4: immediate draws from host memory. 100,000 vertices through
// DrawPositionsNormals (glBegin/glEnd) and DrawIndexedPositionsTexCoords,
// DrawPositionsNormalsArrays (temporary arrays, one glDrawArrays) at 100
// and 100,000 vertices, and DrawIndexedUserVertices (the host's records read
// in place), with no buffer bound and with a buffer pair bound.
#include "BenchImmediate.h"
#include "BenchData.h"
#include "RawOps.h"
#include "Session.h"

#include <cstddef>

namespace velk_bench {

using namespace CorvaleNS;

namespace {

// A client array can't be involved here: every normal and position goes through its own call, so
// 100,000 vertices cost 200,000 calls between glBegin and glEnd.
void DrawPositionsNormalsRaw(GLenum mode, const std::vector<TVertexPN>& vertices)
{
    glBegin(mode);
    for (const TVertexPN& v : vertices) {
        // The normal comes first because glVertex3f emits the vertex with whatever normal is
        // current; swapped, each vertex would carry its predecessor's normal.
        glNormal3f(v.nx, v.ny, v.nz);
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
}

void DrawPositionsNormalsArraysRaw(GLenum mode, const std::vector<TVertexPN>& vertices)
{
    // The host's interleaved records serve as the arrays: no copy. Buffer 0
    // on both targets so that OpenGL reads client memory.
    gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // Both pointers start inside the first record and step by the whole record size, so the vector
    // must hold at least one vertex.
    glNormalPointer(GL_FLOAT, sizeof(TVertexPN), &vertices.data()->nx);
    glVertexPointer(3, GL_FLOAT, sizeof(TVertexPN), &vertices.data()->x);
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
    // glDrawArrays has finished reading client memory when it returns, so the arrays can go off at
    // once. Left on, a later draw could read through pointers to a vector that no longer matches
    // it.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

// Here count is the number of indices, not of distinct vertices: the indices pick from a fixed
// pool of kIndexedVertexCount records. With 100,000 indices, GL_TRIANGLES forms 33,333 triangles
// and ignores the one index left over.
void IndexedPositionsTexCoords(benchmark::State& state, Way way, std::size_t count)
{
    const std::vector<TVertexPCT>& vertices = PCTVertices(kIndexedVertexCount);
    const std::vector<std::uint16_t>& indices = Indices(count, kIndexedVertexCount);
    // The plug-in call takes the index data's size in bytes, two per index: 100,000 indices give
    // 200,000.
    const auto bytes = static_cast<std::uint32_t>(indices.size() * 2);
    ResetState();
    if (way == Way::Plugin) {
        IRenderer* r = &R();
        for (auto _ : state) {
            Launder(r)->DrawIndexedPositionsTexCoords(PT_TRIANGLE_LIST, indices.data(), bytes, vertices);
            glFinish();
        }
    } else {
        for (auto _ : state) {
            glBegin(GL_TRIANGLES);
            for (std::uint16_t index : indices) {
                const TVertexPCT& v = vertices[index];
                glTexCoord2f(v.u, v.v);
                glVertex3f(v.x, v.y, v.z);
            }
            glEnd();
            // glFinish must stay outside the glBegin/glEnd pair, where OpenGL rejects it. It waits
            // for the draw to complete, so each pass times the drawing and not just the queuing of
            // commands.
            glFinish();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

constexpr std::size_t kUserVertices = 256;
constexpr std::size_t kUserIndices = 300;  // 100 triangles

// The calls of DrawIndexedUserVertices with a triangle list, issued directly.
void DrawIndexedUserVerticesRaw(const std::uint16_t* indices, std::size_t count, const TVertexPCT* vertices)
{
    const auto* base = reinterpret_cast<const unsigned char*>(vertices);
    const GLsizei stride = sizeof(TVertexPCT);
    // No normal pointer is set here, so a normal array left enabled would be read through an old
    // pointer.
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, base + offsetof(TVertexPCT, x));
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(TVertexPCT, color));
    glEnable(GL_TEXTURE_2D);
    // The enable and the pointer for texture coordinates act on the selected client unit, so unit
    // 0 is chosen before both.
    gl.ClientActiveTexture(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(TVertexPCT, u));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, indices);
}

// DrawIndexedUserVertices of 100 triangles. With `bound`, the host has a
// vertex and an index buffer bound (SetVertexBuffer, SetIndexBuffer, as
// between buffered draws): the draw must read client memory, so both targets
// are cleared for it and the buffers bound again after it, which raw does
// with the same four binds. Without, nothing is bound and no bind is needed.
void UserVertices(benchmark::State& state, Way way, bool bound)
{
    // One three-float position takes 12 bytes, the stride given to SetVertexBuffer below.
    static const TDeclarationElement kPosition[] = {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3}};
    const std::vector<TVertexPCT>& vertices = PCTVertices(kUserVertices);
    const std::vector<std::uint16_t>& indices = Indices(kUserIndices, kUserVertices);
    ResetState();
    if (way == Way::Plugin) {
        IRenderer* r = &R();
        IDeclaration* declaration = nullptr;
        IBufferBase* vertexBuffer = nullptr;
        IBufferBase* indexBuffer = nullptr;
        if (bound) {
            declaration = r->CreateDeclaration(kPosition, 1);
            // The buffers only need to exist and be bound; nothing is written to them, as the draw
            // takes its data from client memory. The raw path reserves matching sizes: 4 * 12 = 48
            // bytes and 6 * 2 = 12 bytes.
            vertexBuffer = r->CreateVertexBuffer(4, 12, 0);
            indexBuffer = r->CreateIndexBuffer(6, 2, 0);
            r->SetDeclaration(declaration);
            r->SetVertexBuffer(0, vertexBuffer, 12, 0, 0);
            r->SetIndexBuffer(indexBuffer, 2);
        }
        // 300 indices / 3 + 1 = 101, passed for 100 triangles, whereas the raw path passes the 300
        // indices themselves.
        const auto count = static_cast<std::uint32_t>(kUserIndices / 3 + 1);  // primitives + 1
        for (auto _ : state) {
            Launder(r)->DrawIndexedUserVertices(PT_TRIANGLE_LIST, indices.data(), count, vertices.data());
            glFinish();
        }
        // Without `bound` the three pointers are still null and the deletes do nothing.
        r->SetDeclaration(nullptr);
        delete indexBuffer;
        delete vertexBuffer;
        delete declaration;
    } else {
        GLuint buffers[2] = {0, 0};
        if (bound) {
            gl.GenBuffers(2, buffers);
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, buffers[0]);
            gl.BufferData(GL_ARRAY_BUFFER_ARB, 48, nullptr, GL_STATIC_DRAW_ARB);
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, buffers[1]);
            gl.BufferData(GL_ELEMENT_ARRAY_BUFFER_ARB, 12, nullptr, GL_STATIC_DRAW_ARB);
        }
        for (auto _ : state) {
            if (bound) {
                // The array binding counts when the pointers are set and the element binding when
                // glDrawElements runs, so both must be cleared before the draw function is
                // entered.
                gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
                gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
            }
            DrawIndexedUserVerticesRaw(indices.data(), indices.size(), vertices.data());
            if (bound) {
                // Binding again gives the next pass the same starting state, and keeps all four
                // binds inside the timed loop.
                gl.BindBuffer(GL_ARRAY_BUFFER_ARB, buffers[0]);
                gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, buffers[1]);
            }
            glFinish();
        }
        if (bound) {
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
            gl.DeleteBuffers(2, buffers);
        }
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    // Disabling the coordinate array affects only the selected client unit, so unit 0 is selected
    // again first.
    gl.ClientActiveTexture(GL_TEXTURE0_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    // Items are indices, 300 a pass, not triangles.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kUserIndices));
}

} // namespace

// Has external linkage because the growth workload runs it too, with counts from 100 to 1,000,000.
// The vertices are fetched and the state reset before the loop, so neither is timed.
void PositionsNormals(benchmark::State& state, Way way, std::size_t count)
{
    const std::vector<TVertexPN>& vertices = PNVertices(count);
    ResetState();
    if (way == Way::Plugin) {
        IRenderer* r = &R();
        for (auto _ : state) {
            Launder(r)->DrawPositionsNormals(PT_TRIANGLE_LIST, vertices);
            glFinish();
        }
    } else {
        for (auto _ : state) {
            DrawPositionsNormalsRaw(GL_TRIANGLES, vertices);
            glFinish();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

void PositionsNormalsArrays(benchmark::State& state, Way way, std::size_t count)
{
    const std::vector<TVertexPN>& vertices = PNVertices(count);
    ResetState();
    if (way == Way::Plugin) {
        IRenderer* r = &R();
        for (auto _ : state) {
            Launder(r)->DrawPositionsNormalsArrays(PT_TRIANGLE_LIST, vertices);
            glFinish();
        }
    } else {
        for (auto _ : state) {
            DrawPositionsNormalsArraysRaw(GL_TRIANGLES, vertices);
            glFinish();
        }
    }
    // Counting vertices as items makes the reported rate comparable between sizes: a steady rate
    // means linear cost.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

void RegisterImmediateBenchmarks()
{
    for (Way way : {Way::Plugin, Way::Raw}) {
        Timed(benchmark::RegisterBenchmark(BenchName("immediate_pn_100k", way).c_str(), PositionsNormals, way,
                                           std::size_t{100000}));
        Timed(benchmark::RegisterBenchmark(BenchName("immediate_indexed_pct_100k", way).c_str(),
                                           IndexedPositionsTexCoords, way, std::size_t{100000}));
        Timed(benchmark::RegisterBenchmark(BenchName("arrays_pn_100", way).c_str(), PositionsNormalsArrays, way,
                                           std::size_t{100}));
        Timed(benchmark::RegisterBenchmark(BenchName("arrays_pn_100k", way).c_str(), PositionsNormalsArrays, way,
                                           std::size_t{100000}));
        // Arguments after the function are handed to it following the state, so the last one
        // becomes `bound`.
        Timed(benchmark::RegisterBenchmark(BenchName("user_indexed_300", way).c_str(), UserVertices, way, false));
        Timed(benchmark::RegisterBenchmark(BenchName("user_indexed_300_bound", way).c_str(), UserVertices,
                                           way, true));
    }
}

} // namespace velk_bench
