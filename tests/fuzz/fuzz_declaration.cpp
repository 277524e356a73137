// Declaration building from arbitrary element arrays: any stream, usage and
// type value, then every stream of the declaration bound to a vertex buffer
// (streams above 7 included). Nothing may crash or read outside a table; the
// values OpenGL itself refuses only make it record its own error.
#include "FuzzSupport.h"

#include <vector>

using namespace CorvaleNS;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velk_fuzz::Renderer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IRenderer& r = velk_fuzz::Renderer();
    static IBufferBase* const buffer = r.CreateVertexBuffer(64, 32, 0);

    velk_fuzz::Bytes in(data, size);
    const auto bindStreams = in.Take<std::uint16_t>();  // one bit per stream 0 to 15
    const auto stride = in.Take<std::uint8_t>();
    const auto firstVertex = in.Take<std::uint8_t>();
    std::vector<TDeclarationElement> elements(in.Left() / sizeof(TDeclarationElement));
    if (!elements.empty())
        std::memcpy(elements.data(), in.Rest(), elements.size() * sizeof(TDeclarationElement));

    IDeclaration* declaration = r.CreateDeclaration(elements.data(), static_cast<std::uint32_t>(elements.size()));
    if (!declaration)
        velk_fuzz::Fail("CreateDeclaration gave no declaration");
    r.SetDeclaration(declaration);
    for (std::uint32_t stream = 0; stream < 16; ++stream)
        if (bindStreams & (1u << stream))
            r.SetVertexBuffer(stream, buffer, stride, firstVertex, 0);
    for (const TDeclarationElement& element : elements)
        r.SetVertexBuffer(static_cast<std::uint32_t>(element.stream), buffer, stride, firstVertex, 0);
    // The renderer keeps the declaration pointer: forget it before the host
    // deletes the declaration, as a host must.
    r.SetDeclaration(nullptr);
    delete declaration;
    velk_fuzz::NoGLError();
    return 0;
}
