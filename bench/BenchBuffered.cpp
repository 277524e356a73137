// Workload 3: buffered draw submission. Many small meshes, each drawn with
// SetDeclaration, SetVertexBuffer, SetIndexBuffer and DrawIndexedPrimitives,
// on a 1x1 viewport so that the rasterizer does not hide the CPU cost.
#include "Floor.h"
#include "RawOps.h"
#include "Session.h"

#include <cstring>
#include <vector>

namespace velk_bench {

using namespace CorvaleNS;

namespace {

constexpr int kMeshes = 1000;

// DrawMeshRaw and RawMeshes write this layout out by hand as byte offsets: position at 0, normal
// at 12, texture coordinates at 24. If a field moves, those numbers must move with it, and the
// size check below would not notice.
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
constexpr std::uint32_t kStride = sizeof(MeshVertex);
static_assert(kStride == 32, "position, normal, texture coordinates");

constexpr TDeclarationElement kElements[] = {
    {0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3},
    {0, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3},
    {0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2},
};

// A unit cube: 24 vertices (4 a face), 36 indices (12 triangles).
struct Cube {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
    Cube()
    {
        const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (int face = 0; face < 6; ++face) {
            const float* fn = n[face];
            for (int corner = 0; corner < 4; ++corner) {
                // Bit 0 of corner picks the sign along the first free axis and bit 1 along the
                // second, so corners 0 to 3 run (-,-), (+,-), (-,+), (+,+).
                const float a = (corner & 1) ? 0.5f : -0.5f;
                const float b = (corner & 2) ? 0.5f : -0.5f;
                MeshVertex v{};
                // The one nonzero component of the normal fixes the face's plane, and a and b fill
                // the other two axes. For normal (0, -1, 0) and corner 1 the vertex is (0.5, -0.5,
                // -0.5).
                if (fn[0] != 0) { v.x = fn[0] * 0.5f; v.y = a; v.z = b; }
                else if (fn[1] != 0) { v.x = a; v.y = fn[1] * 0.5f; v.z = b; }
                else { v.x = a; v.y = b; v.z = fn[2] * 0.5f; }
                v.nx = fn[0]; v.ny = fn[1]; v.nz = fn[2];
                v.u = (corner & 1) ? 1.0f : 0.0f;
                v.v = (corner & 2) ? 1.0f : 0.0f;
                vertices.push_back(v);
            }
            const std::uint16_t base = static_cast<std::uint16_t>(face * 4);
            // The two triangles share the edge between corners 1 and 2. The last face has base 20,
            // so its indices are 20, 21, 22, 22, 21, 23.
            for (std::uint16_t i : {0, 1, 2, 2, 1, 3})
                indices.push_back(static_cast<std::uint16_t>(base + i));
        }
    }
};

const Cube& TheCube()
{
    // Built on the first call and kept until the program ends, so the reference stays valid.
    static const Cube cube;
    return cube;
}

// The meshes as the plug-in holds them.
struct PluginMeshes {
    IDeclaration* declaration = nullptr;
    std::vector<IBufferBase*> vertexBuffers;
    std::vector<IBufferBase*> indexBuffers;
    // False after any failed step of the constructor; the caller must look at it before drawing,
    // since the vectors may then be shorter than kMeshes.
    bool ok = true;

    PluginMeshes()
    {
        const Cube& cube = TheCube();
        declaration = R().CreateDeclaration(kElements, 3);
        ok = declaration != nullptr;
        for (int i = 0; i < kMeshes && ok; ++i) {
            IBufferBase* vb = R().CreateVertexBuffer(24, kStride, 0);
            IBufferBase* ib = R().CreateIndexBuffer(36, 2, 0);
            // Neither buffer is in a vector yet, so the destructor would miss the one that was
            // made. Deleting the null one does nothing.
            if (vb == nullptr || ib == nullptr) {
                delete vb;
                delete ib;
                ok = false;
                break;
            }
            // Stored before they are filled, so that the destructor frees them even when Fill
            // fails.
            vertexBuffers.push_back(vb);
            indexBuffers.push_back(ib);
            // 24 vertices of 32 bytes make 768 bytes, 36 indices of 2 bytes make 72.
            ok = Fill(vb, cube.vertices.data(), cube.vertices.size() * kStride) &&
                 Fill(ib, cube.indices.data(), cube.indices.size() * 2);
        }
    }
    // Also cleans up after a constructor that stopped halfway: the vectors hold what was made, and
    // a null declaration is harmless to delete.
    ~PluginMeshes()
    {
        for (IBufferBase* b : vertexBuffers)
            delete b;
        for (IBufferBase* b : indexBuffers)
            delete b;
        delete declaration;
    }
    static bool Fill(IBufferBase* buffer, const void* data, std::size_t bytes)
    {
        void* p = buffer->Lock(0, static_cast<std::uint32_t>(bytes), LOCK_WRITE_ONLY);
        if (p == nullptr)
            return false;
        std::memcpy(p, data, bytes);
        buffer->Unlock();
        return true;
    }
};

// The same meshes as raw buffer objects.
struct RawMeshes {
    // Sized at once, because GenBuffers writes kMeshes names straight into the storage.
    std::vector<GLuint> vertexBuffers = std::vector<GLuint>(kMeshes);
    std::vector<GLuint> indexBuffers = std::vector<GLuint>(kMeshes);
    FloorDeclaration declaration;

    RawMeshes()
    {
        const Cube& cube = TheCube();
        gl.GenBuffers(kMeshes, vertexBuffers.data());
        gl.GenBuffers(kMeshes, indexBuffers.data());
        for (int i = 0; i < kMeshes; ++i) {
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, vertexBuffers[i]);
            gl.BufferData(GL_ARRAY_BUFFER_ARB, cube.vertices.size() * kStride, cube.vertices.data(),
                          GL_STATIC_DRAW_ARB);
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffers[i]);
            gl.BufferData(GL_ELEMENT_ARRAY_BUFFER_ARB, cube.indices.size() * 2, cube.indices.data(),
                          GL_STATIC_DRAW_ARB);
        }
        declaration.streams[0] = {{DECL_USAGE_POSITION, DECL_TYPE_FLOAT3, 0},
                                  {DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3, 12},
                                  {DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2, 24}};
        // With a buffer still bound, OpenGL would read later client-memory pointers as offsets
        // into it.
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
    ~RawMeshes()
    {
        gl.DeleteBuffers(kMeshes, vertexBuffers.data());
        gl.DeleteBuffers(kMeshes, indexBuffers.data());
    }
};

// Sets up everything anew for one mesh. The pointer calls take the array buffer bound at that
// moment, so vb is bound before them; the index buffer is read at glDrawElements.
void DrawMeshRaw(GLuint vb, GLuint ib)
{
    raw::ResetArraysAndUnits();
    gl.BindBuffer(GL_ARRAY_BUFFER_ARB, vb);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, kStride, raw::Offset(0));
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, kStride, raw::Offset(12));
    raw::TexCoordArray(2, GL_FLOAT, kStride, 24);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, ib);
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, raw::Offset(0));
}

// Makes the meshes of the chosen way outside the timed loop, then draws all of them once an
// iteration.
void BufferedDraws(benchmark::State& state, Way way)
{
    ResetState();
    switch (way) {
    case Way::Plugin: {
        PluginMeshes meshes;
        if (!meshes.ok) {
            // The early return still runs the destructor of meshes and leaves the item count
            // unset.
            state.SkipWithError("the plug-in gave no buffers or declaration");
            return;
        }
        IRenderer* r = &R();
        for (auto _ : state) {
            // Done once an iteration, outside the mesh loop, so its cost is spread over 1000
            // meshes.
            IRenderer* t = Launder(r);
            for (int i = 0; i < kMeshes; ++i) {
                t->SetDeclaration(meshes.declaration);
                t->SetVertexBuffer(0, meshes.vertexBuffers[i], kStride, 0, 0);
                t->SetIndexBuffer(meshes.indexBuffers[i], 2);
                t->DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 12);
            }
            // Waits for the drawing to complete, so an iteration covers it and no queued work runs
            // into the next one.
            glFinish();
        }
        // Runs while meshes is still alive; its buffers are deleted at the closing brace.
        ResetState();
        break;
    }
    case Way::Raw: {
        RawMeshes meshes;
        for (auto _ : state) {
            for (int i = 0; i < kMeshes; ++i)
                DrawMeshRaw(meshes.vertexBuffers[i], meshes.indexBuffers[i]);
            glFinish();
        }
        ResetState();
        break;
    }
    case Way::Floor: {
        // The same buffer objects as the raw way, so the two rows differ in the calls and not in
        // the data.
        RawMeshes meshes;
        IFloor* f = Floor();
        for (auto _ : state) {
            IFloor* t = Launder(f);
            for (int i = 0; i < kMeshes; ++i) {
                t->SetDeclaration(&meshes.declaration);
                t->SetVertexBuffer(0, meshes.vertexBuffers[i], kStride, 0, 0);
                t->SetIndexBuffer(meshes.indexBuffers[i], 2);
                t->DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 12);
            }
            glFinish();
        }
        ResetState();
        break;
    }
    }
    // One item is one mesh: 50 iterations report 50,000 items.
    state.SetItemsProcessed(state.iterations() * kMeshes);
}

} // namespace

void RegisterBufferedBenchmarks()
{
    for (Way way : {Way::Plugin, Way::Raw, Way::Floor})
        Timed(benchmark::RegisterBenchmark(BenchName("buffered_1000_meshes", way).c_str(), BufferedDraws, way));
}

} // namespace velk_bench
