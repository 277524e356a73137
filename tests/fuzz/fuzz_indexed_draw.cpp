// The indexed immediate draws with arbitrary index arrays and primitive types.
//   - An index at or past the vertices: glEnd is issued, then
//     std::out_of_range with "invalid vector<T> subscript" leaves the draw;
//     OpenGL is never left inside glBegin, so no error is pending after it.
//   - No such index, or a primitive type above 7 (which issues nothing at
//     all): no exception.
//   - DrawIndexedUserVertices reads as many indices as its count rule says
//     (the host holds them), none for a count of 0 or a type above 7.
#include "FuzzSupport.h"

#include "draw/PrimitiveTypes.h"

#include <stdexcept>
#include <string>
#include <vector>

using namespace CorvaleNS;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velk_fuzz::Renderer();
    return 0;
}

namespace {

template <typename Vertex, typename Draw>
void Indexed(Draw draw, TPrimitiveType type, const std::vector<std::uint16_t>& indices, std::uint32_t indexBytes,
             std::size_t vertexCount)
{
    std::vector<Vertex> vertices(vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i)
        vertices[i].x = static_cast<float>(i % 7) / 7.0f - 0.5f;
    bool outside = false;
    for (std::uint32_t i = 0; FindRow(kPrimitiveTypes, type) && i < indexBytes / 2; ++i)
        outside = outside || indices[i] >= vertexCount;
    velk_fuzz::CheckOutOfRange(outside, [&] { draw(type, indices.data(), indexBytes, vertices); });
    if (!velk_fuzz::NoGLError())
        velk_fuzz::Fail("an OpenGL error after an indexed draw (left inside glBegin?)");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IRenderer& r = velk_fuzz::Renderer();
    velk_fuzz::Bytes in(data, size);
    const auto type = static_cast<TPrimitiveType>(in.Take<std::int8_t>());
    const auto which = in.Take<std::uint8_t>() % 4;
    const std::size_t vertexCount = in.Take<std::uint8_t>() % 65;
    const auto indexBytes = static_cast<std::uint32_t>(in.Left());
    std::vector<std::uint16_t> indices(indexBytes / 2 + 1);
    if (indexBytes)
        std::memcpy(indices.data(), in.Rest(), indexBytes);

    switch (which) {
    case 0:
        Indexed<TVertexP>([&](auto... a) { r.DrawIndexedPositions(a...); }, type, indices, indexBytes, vertexCount);
        break;
    case 1:
        Indexed<TVertexPN>([&](auto... a) { r.DrawIndexedPositionsNormals(a...); }, type, indices, indexBytes,
                           vertexCount);
        break;
    case 2:
        Indexed<TVertexPCT>([&](auto... a) { r.DrawIndexedPositionsTexCoords(a...); }, type, indices, indexBytes,
                            vertexCount);
        break;
    default: {
        // The host's arrays hold what the count rule reads: indices into the
        // vertices it has.
        const std::uint32_t count = indices[0] % 24;
        const TPrimitiveTypeRow* rule = FindRow(kPrimitiveTypes, type);
        const std::uint32_t read = rule && count ? PrimitiveVertexCount(*rule, count - 1) : 0;
        std::vector<TVertexPCT> vertices(vertexCount ? vertexCount : 1);
        std::vector<std::uint16_t> userIndices(read + 1);
        for (std::uint32_t i = 0; i < read; ++i)
            userIndices[i] = static_cast<std::uint16_t>(indices[(i + 1) % indices.size()] % vertices.size());
        r.DrawIndexedUserVertices(type, userIndices.data(), count, vertices.data());
        if (!velk_fuzz::NoGLError())
            velk_fuzz::Fail("an OpenGL error after DrawIndexedUserVertices");
        break;
    }
    }
    return 0;
}
