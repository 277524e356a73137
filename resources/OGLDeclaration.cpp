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

void COGLDeclaration::AddElement(std::uint32_t stream, const TStreamElement& element)
{
    if (stream < kStreamCount)
        m_streams[stream].push_back(element);
}

IDeclaration* COGLRenderer::CreateDeclaration(const TDeclarationElement* elements, std::uint32_t count)
{
    // Owned here until it is returned: a list that cannot grow throws, and
    // the declaration must not leak with it.
    auto declaration = std::make_unique<COGLDeclaration>();
    // Each element starts where the previous element of its stream ends: no
    // alignment, and elements of other streams do not move it.
    std::uint32_t offsets[COGLDeclaration::kStreamCount] = {};
    // A null array reads as no elements.
    for (std::uint32_t i = 0; elements != nullptr && i < count; ++i) {
        const TDeclarationElement& element = elements[i];
        const auto stream = static_cast<std::uint32_t>(element.stream);
        const TDeclTypeInfo* type = FindRow(kDeclTypes, element.type);
        // An element outside the eight streams or of an unknown type would
        // index past the offsets or the type table: it is left out, and moves
        // no offset.
        if (stream >= COGLDeclaration::kStreamCount || type == nullptr)
            continue;
        declaration->AddElement(stream, TStreamElement{element.usage, element.type, offsets[stream]});
        offsets[stream] += type->bytes;
    }
    return declaration.release();
}

} // namespace CorvaleNS
