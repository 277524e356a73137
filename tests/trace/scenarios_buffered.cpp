/*
 * Records the OpenGL calls behind draws from vertex and index buffers, and behind unlocking a
 * buffer. The scenarios create and fill their objects before Begin and delete them after End, so
 * only the calls under test lie between the markers. Most share a single stream of zeroed
 * positions, since the calls matter here and not the picture.
 */
#include "trace/Scenario.h"

#include <cstdint>
#include <cstring>

using namespace CorvaleNS;

namespace {

// A buffer of zeros, filled through Lock (which, with Unlock, leaves it bound
// to its own target).
IBufferBase* Zeros(IBufferBase* buffer, std::uint32_t bytes)
{
    if (void* p = buffer->Lock(0, bytes, LOCK_WRITE_ONLY))
        std::memset(p, 0, bytes);
    buffer->Unlock();
    return buffer;
}

// One stream of positions, all at the origin: the draws cover no pixel, and
// every count below stays inside the 64 vertices.
IDeclaration* PointAtOrigin(IRenderer& r, IBufferBase*& vertices)
{
    // Three floats make the 12 bytes used below as both element size and stride. The caller owns
    // the declaration and the vertex buffer, and deletes both.
    const TDeclarationElement position{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3};
    IDeclaration* declaration = r.CreateDeclaration(&position, 1);
    vertices = Zeros(r.CreateVertexBuffer(64, 12, 0), 64 * 12);
    r.SetDeclaration(declaration);
    r.SetVertexBuffer(0, vertices, 12, 0, 0);
    return declaration;
}

} // namespace

VELK_SCENARIO(buffered_draw_arrays)
{
    IBufferBase* vertices = nullptr;
    IDeclaration* declaration = PointAtOrigin(r, vertices);
    velk_trace::Begin();
    // The last argument counts primitives, not vertices: four triangles of a list take 12
    // vertices, while four of a strip or fan take 6.
    r.DrawPrimitives(PT_TRIANGLE_LIST, 6, 4);
    r.DrawPrimitives(PT_TRIANGLE_STRIP, 0, 4);
    r.DrawPrimitives(PT_TRIANGLE_FAN, 0, 4);
    r.DrawPrimitives(PT_LINE_LIST, 1, 3);
    r.DrawPrimitives(PT_LINE_STRIP, 2, 3);
    r.DrawPrimitives(PT_POINT_LIST, 0, 0);
    r.DrawPrimitives(PT_LINE_LOOP, 0, 4);
    r.DrawPrimitives(PT_QUAD_LIST, 3, 3);
    velk_trace::End();
    delete vertices;
    delete declaration;
}

VELK_SCENARIO(buffered_draw_elements)
{
    IBufferBase* vertices = nullptr;
    IDeclaration* declaration = PointAtOrigin(r, vertices);
    IBufferBase* indices = Zeros(r.CreateIndexBuffer(32, 4, 0), 32 * 4);  // bound by Unlock
    velk_trace::Begin();
    r.DrawIndexedPrimitives(PT_LINE_LIST, 10, 3);  // before any SetIndexBuffer
    // The same buffer is set with 2, 4 and then 1 byte per index. Its zeros read as index 0 at
    // each width, so the draws stay on vertex 0. Three lines from index 10 use indices 10 to 15,
    // which end at byte 32 or byte 64 of the 128.
    r.SetIndexBuffer(indices, 2);
    r.DrawIndexedPrimitives(PT_LINE_LIST, 10, 3);
    r.DrawIndexedPrimitives(PT_TRIANGLE_FAN, 1, 4);
    r.DrawIndexedPrimitives(PT_QUAD_LIST, 0, 2);
    r.SetIndexBuffer(indices, 4);
    r.DrawIndexedPrimitives(PT_LINE_LIST, 10, 3);
    r.DrawIndexedPrimitives(PT_LINE_LOOP, 2, 4);
    r.SetIndexBuffer(indices, 1);
    r.DrawIndexedPrimitives(PT_TRIANGLE_STRIP, 3, 2);
    velk_trace::End();
    delete indices;
    delete vertices;
    delete declaration;
}

VELK_SCENARIO(buffered_draw_unknown_type)
{
    IBufferBase* vertices = nullptr;
    IDeclaration* declaration = PointAtOrigin(r, vertices);
    IBufferBase* indices = Zeros(r.CreateIndexBuffer(32, 2, 0), 32 * 2);
    // Buffers, declaration and index size are all in order, which leaves the primitive type as the
    // only thing wrong with the draws below.
    r.SetIndexBuffer(indices, 2);
    velk_trace::Begin();
    r.DrawPrimitives(static_cast<TPrimitiveType>(8), 0, 3);
    r.DrawPrimitives(static_cast<TPrimitiveType>(-1), 0, 3);
    r.DrawIndexedPrimitives(static_cast<TPrimitiveType>(8), 0, 3);
    r.DrawIndexedPrimitives(static_cast<TPrimitiveType>(0x7fffffff), 0, 3);
    velk_trace::End();
    delete indices;
    delete vertices;
    delete declaration;
}

VELK_SCENARIO(buffered_unlock)
{
    IBufferBase* locked = r.CreateIndexBuffer(4, 4, 0);
    IBufferBase* other = r.CreateIndexBuffer(4, 4, 0);
    locked->Lock(0, 16, LOCK_WRITE_ONLY);
    // Takes the element target away from the locked buffer, so the record shows how Unlock gets
    // back to its own buffer while another one is bound.
    r.SetIndexBuffer(other, 2);
    velk_trace::Begin();
    locked->Unlock();
    velk_trace::End();
    delete other;
    delete locked;
}
