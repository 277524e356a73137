// Vertex declarations.
#include "resources/OGLDeclaration.h"

#include "plugin/OGLRenderer.h"
#include "resources/DeclarationTypes.h"

#include <memory>

namespace CorvaleNS {

// The renderer must not read a declaration the host has deleted while it
// was current.
COGLDeclaration::~COGLDeclaration()
{
    COGLRenderer::ForgetDeclaration(this);
}

void COGLDeclaration::Store(std::uint32_t stream, const TStreamElement& element, const TDeclTypeRow* type)
{
    // The array is worked out here, once, so that SetVertexBuffer, which runs
    // for every mesh drawn, only reads it.
    const std::uint8_t array = type != nullptr ? ArrayFed(element.usage, *type) : std::uint8_t{ARRAY_NONE};
    std::vector<TStreamElement>& elements = m_streams[stream];
    elements.push_back(element);
    if (array == ARRAY_NONE)
        return;
    try {
        m_feeds[stream].push_back(TArrayFeed{element.offset, type->components, type->glType, array});
    } catch (...) {
        // Both lists or neither: a feed without its element would point an
        // array the declaration does not list.
        elements.pop_back();
        throw;
    }
}

void COGLDeclaration::AddElement(std::uint32_t stream, const TStreamElement& element)
{
    if (stream < kStreamCount)
        Store(stream, element, FindRow(kDeclTypes, element.type));
}

void COGLDeclaration::AppendElement(const TDeclarationElement& element)
{
    const auto stream = static_cast<std::uint32_t>(element.stream);
    const TDeclTypeRow* type = FindRow(kDeclTypes, element.type);
    if (stream >= kStreamCount || type == nullptr)
        return;
    Store(stream, TStreamElement{element.usage, element.type, m_ends[stream]}, type);
    m_ends[stream] += type->bytes;
}

IDeclaration* COGLRenderer::CreateDeclaration(const TDeclarationElement* elements, std::uint32_t count)
{
    // Owned here until it is returned: a list that cannot grow throws, and
    // the declaration must not leak with it.
    auto declaration = std::make_unique<COGLDeclaration>();
    // A null array reads as no elements.
    for (std::uint32_t i = 0; elements != nullptr && i < count; ++i)
        declaration->AppendElement(elements[i]);
    return declaration.release();
}

} // namespace CorvaleNS
