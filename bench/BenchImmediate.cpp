// Workload 4: immediate draws from host memory. 100,000 vertices through
// DrawPositionsNormals (glBegin/glEnd) and DrawIndexedPositionsTexCoords,
// and DrawPositionsNormalsArrays (temporary arrays, one glDrawArrays) at 100
// and 100,000 vertices.
#include "BenchImmediate.h"
#include "BenchData.h"
#include "RawOps.h"
#include "Session.h"

namespace velk_bench {

using namespace CorvaleNS;

namespace {

void DrawPositionsNormalsRaw(GLenum mode, const std::vector<TVertexPN>& vertices)
{
    glBegin(mode);
    for (const TVertexPN& v : vertices) {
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
    glNormalPointer(GL_FLOAT, sizeof(TVertexPN), &vertices.data()->nx);
    glVertexPointer(3, GL_FLOAT, sizeof(TVertexPN), &vertices.data()->x);
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

void IndexedPositionsTexCoords(benchmark::State& state, Way way, std::size_t count)
{
    const std::vector<TVertexPCT>& vertices = PCTVertices(kIndexedVertexCount);
    const std::vector<std::uint16_t>& indices = Indices(count, kIndexedVertexCount);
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
            glFinish();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

} // namespace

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
    }
}

} // namespace velk_bench
