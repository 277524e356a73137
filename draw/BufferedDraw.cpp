// Draws from buffer objects through the current declaration.
#include "context/Extensions.h"
#include "draw/PrimitiveTypes.h"
#include "plugin/OGLRenderer.h"
#include "resources/DeclarationTypes.h"
#include "resources/OGLBuffer.h"
#include "resources/OGLDeclaration.h"

#include <cstdint>
#include <typeinfo>

namespace CorvaleNS {

namespace {

// With a buffer bound, OpenGL reads an array or index pointer as a byte
// offset into it (32-bit arithmetic, as the engine computes it).
const void* BufferOffset(std::uint32_t bytes)
{
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes));
}

// The OpenGL name of a buffer of this plug-in, whichever target it was made
// for (a host may hand a vertex buffer over as indices); 0 for a null pointer
// or an object that is not one of ours. The type is compared exactly, the
// kind the caller expects first: cheaper than a dynamic_cast, and defined
// where a static_cast to the other kind would not be.
template <GLenum Expected>
GLuint BufferName(IBufferBase* buffer)
{
    constexpr GLenum other = Expected == GL_ARRAY_BUFFER_ARB ? GL_ELEMENT_ARRAY_BUFFER_ARB : GL_ARRAY_BUFFER_ARB;
    if (buffer == nullptr)
        return 0;
    const std::type_info& type = typeid(*buffer);
    if (type == typeid(COGLBuffer<Expected>))
        return static_cast<const COGLBuffer<Expected>*>(buffer)->GetLiveName();
    if (type == typeid(COGLBuffer<other>))
        return static_cast<const COGLBuffer<other>*>(buffer)->GetLiveName();
    return 0;
}

// Whether OpenGL takes an array of this type for the usage. It refuses
// positions of one component or of bytes, normals of unsigned bytes, colours
// of fewer than three components and texture coordinates of bytes: the
// pointer call fails and leaves the array's earlier pointer, often none
// (address 0), which a draw would then read.
bool ArrayTakes(TDeclUsage usage, const TDeclTypeInfo& type)
{
    const bool bytes = type.glType == GL_UNSIGNED_BYTE;
    switch (usage) {
    case DECL_USAGE_POSITION:
        return !bytes && type.components >= 2;
    case DECL_USAGE_NORMAL:
        return !bytes;
    case DECL_USAGE_COLOR:
        return type.components >= 3;
    default:
        return !bytes;
    }
}

// The client array an element feeds (a bit of COGLRenderer's array set), or 0
// for none: a usage above 6, or a type its array cannot take. Every set of
// texture coordinates feeds unit 0, the one unit the engine's buffered meshes
// are textured through; with several sets in a stream the last one is in
// effect.
std::uint8_t ArrayFed(const TStreamElement& element, const TDeclTypeInfo& type)
{
    if (!ArrayTakes(element.usage, type))
        return 0;
    switch (element.usage) {
    case DECL_USAGE_POSITION:
        return COGLRenderer::ARRAY_VERTEX;
    case DECL_USAGE_NORMAL:
        return COGLRenderer::ARRAY_NORMAL;
    case DECL_USAGE_COLOR:
        return COGLRenderer::ARRAY_COLOR;
    case DECL_USAGE_TEXCOORD0:
    case DECL_USAGE_TEXCOORD1:
    case DECL_USAGE_TEXCOORD2:
    case DECL_USAGE_TEXCOORD3:
        return COGLRenderer::ARRAY_TEXCOORD;
    default:
        return 0;
    }
}

// Points an array already switched on (the texture coordinates on client
// unit 0) at an element of the bound vertex buffer.
void PointArrayAt(std::uint8_t array, const TDeclTypeInfo& type, GLsizei stride, const void* pointer)
{
    switch (array) {
    case COGLRenderer::ARRAY_VERTEX:
        glVertexPointer(type.components, type.glType, stride, pointer);
        break;
    case COGLRenderer::ARRAY_NORMAL:
        // Normals always have three components.
        glNormalPointer(type.glType, stride, pointer);
        break;
    case COGLRenderer::ARRAY_COLOR:
        glColorPointer(type.components, type.glType, stride, pointer);
        break;
    default:
        glTexCoordPointer(type.components, type.glType, stride, pointer);
        break;
    }
}

} // namespace

void COGLRenderer::SetDeclaration(IDeclaration* declaration)
{
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // SetColor's cache must know the current colour is white now: otherwise a
    // SetColor of the colour it last issued unlit would be dropped and the
    // geometry drawn white. Under lighting the cache holds the material,
    // which glColor4f leaves alone.
    if (m_colorLit != COLOR_LIT) {
        m_currentColor = CColor(0xffffffffu);
        m_colorLit = COLOR_UNLIT;
    }
    // The one point where client arrays and texturing are switched off; the
    // texture-coordinate array is unit 0's, the one the plug-in feeds,
    // whichever unit the host left client-active.
    SwitchArrays(ARRAY_ALL, false);
    for (GLenum unit = 0; unit < 4; ++unit) {
        ext::ActiveTexture(unit);
        glDisable(GL_TEXTURE_2D);
    }
    // Unit 3 stays active.
    // Only a declaration of this plug-in is kept: a host's own IDeclaration
    // (its class is the host's to derive) counts as none, so that
    // SetVertexBuffer never reads it as ours. The type is compared exactly,
    // as for buffers.
    m_declaration = declaration != nullptr && typeid(*declaration) == typeid(COGLDeclaration) ? declaration : nullptr;
}

void COGLRenderer::SetVertexBuffer(std::uint32_t stream, IBufferBase* buffer, std::uint32_t stride,
                                   std::uint32_t firstVertex, std::uint32_t)
{
    // Nothing to point at without a declaration (none set, or the one set has
    // been deleted), for a stream above 7, or without a buffer object to point
    // into (unbound, the offsets would be read as client memory addresses):
    // then nothing changes.
    const std::vector<TStreamElement>* elements =
        m_declaration != nullptr ? static_cast<const COGLDeclaration*>(m_declaration)->GetStreamElements(stream)
                                 : nullptr;
    const GLuint name = BufferName<GL_ARRAY_BUFFER_ARB>(buffer);
    if (elements == nullptr || name == 0 || !ext::HasBufferEntryPoints(ext::BufferOp::Bind))
        return;

    // A stride OpenGL refuses (GLsizei holds no more than 2^31 - 1; a driver
    // of OpenGL 4.4 or later has its own limit) would leave each array with
    // its earlier pointer, often none (address 0), which a draw would read:
    // then nothing changes, no array is switched on or pointed, as for a
    // type OpenGL refuses.
    if (stride > 0x7fffffffu || (m_maxVertexStride > 0 && stride > static_cast<std::uint32_t>(m_maxVertexStride)))
        return;

    BindBuffer(GL_ARRAY_BUFFER_ARB, name);
    const std::uint32_t base = stride * firstVertex;
    for (const TStreamElement& element : *elements) {
        const TDeclTypeInfo* type = FindRow(kDeclTypes, element.type);
        const std::uint8_t array = type != nullptr ? ArrayFed(element, *type) : 0;
        if (array == 0)
            continue;
        if (array == ARRAY_TEXCOORD) {
            ext::ActiveTexture(0);
            glEnable(GL_TEXTURE_2D);
        }
        SwitchArrays(array, true, name);
        PointArrayAt(array, *type, static_cast<GLsizei>(stride), BufferOffset(element.offset + base));
    }
    // Nothing is disabled: the arrays of other streams keep reading from the
    // buffers bound when their pointers were set.
}

void COGLRenderer::SetIndexBuffer(IBufferBase* buffer, std::uint32_t indexSize)
{
    // As for vertex buffers: without a buffer object, index offsets would be
    // read as addresses, so nothing changes.
    const GLuint name = BufferName<GL_ELEMENT_ARRAY_BUFFER_ARB>(buffer);
    if (name == 0 || !ext::HasBufferEntryPoints(ext::BufferOp::Bind))
        return;
    BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, name);
    m_indexSize = indexSize;
    // Remembered, so that the draws need not ask OpenGL what is bound, and
    // forgotten by the buffer's destructor.
    m_indexBufferName = name;
}

void COGLRenderer::DrawPrimitives(TPrimitiveType type, std::uint32_t firstVertex, std::uint32_t count)
{
    const TPrimitiveRule* rule = FindRow(kPrimitiveRules, type);
    // An array whose buffer the host has deleted would read its offset as an
    // address: nothing is drawn until it is pointed again.
    if (rule == nullptr || m_arraysLost != 0)
        return;
    glDrawArrays(rule->mode, static_cast<GLint>(firstVertex), static_cast<GLsizei>(PrimitiveVertexCount(*rule, count)));
    if (m_colorArrayOn)
        ColorArrayDrawn();
}

void COGLRenderer::DrawIndexedPrimitives(TPrimitiveType type, std::uint32_t firstIndex, std::uint32_t count)
{
    const TPrimitiveRule* rule = FindRow(kPrimitiveRules, type);
    if (rule == nullptr || m_arraysLost != 0)
        return;
    // The indices come from the buffer the host set, even when a Lock of
    // another index buffer has bound that one since; before any
    // SetIndexBuffer, from whatever the plug-in left bound. Without an index
    // buffer (none at all, the one set has been deleted, or it belonged to an
    // earlier context), OpenGL would read the offset as an address: nothing
    // is drawn. An array whose buffer is gone stops the draw likewise.
    const GLuint indices = m_indexBufferName != 0 ? m_indexBufferName : m_elementBinding;
    if (indices == 0)
        return;
    if (m_elementBinding != indices)
        BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, indices);
    // Any size but 2, the 0 before the first SetIndexBuffer included, means
    // 32-bit indices.
    const GLenum indexType = m_indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    glDrawElements(rule->mode, static_cast<GLsizei>(PrimitiveVertexCount(*rule, count)), indexType,
                   BufferOffset(m_indexSize * firstIndex));
    if (m_colorArrayOn)
        ColorArrayDrawn();
}

} // namespace CorvaleNS
