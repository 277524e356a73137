// Draws from buffer objects through the current declaration.
#include "context/Extensions.h"
#include "draw/PrimitiveTypes.h"
#include "plugin/DrawTracking.h"
#include "plugin/OGLRenderer.h"
#include "resources/DeclarationTypes.h"
#include "resources/OGLBuffer.h"
#include "resources/OGLDeclaration.h"
#include "resources/OwnObject.h"

#include <cstdint>

namespace CorvaleNS {

namespace {

// Keeps a rare path out of its caller, so that the usual path saves fewer
// registers or none, and can end in a jump to its OpenGL call.
#if defined(_MSC_VER)
#define VELK_RARE_PATH __declspec(noinline)
#else
#define VELK_RARE_PATH __attribute__((noinline))
#endif

// With a buffer bound, OpenGL reads an array or index pointer as a byte
// offset into it (32-bit arithmetic, as the engine computes it).
const void* BufferOffset(std::uint32_t bytes)
{
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes));
}

// The name of a buffer of the other kind than the caller expects (a host may
// hand a vertex buffer over as indices), or 0: apart, so that BufferName
// makes no call for the usual buffer.
template <GLenum Expected>
VELK_RARE_PATH GLuint OtherKindBufferName(IBufferBase* buffer, std::uint32_t contextSerial)
{
    constexpr GLenum other = Expected == GL_ARRAY_BUFFER_ARB ? GL_ELEMENT_ARRAY_BUFFER_ARB : GL_ARRAY_BUFFER_ARB;
    const COGLBuffer<other>* ours = AsOwnObject<const COGLBuffer<other>>(buffer);
    return ours != nullptr ? ours->GetName().GetNameIn(contextSerial) : 0;
}

// The OpenGL name of a buffer of this plug-in, whichever target it was made
// for; 0 for a null pointer, an object that is not exactly one of ours, or
// one made in a context other than the renderer's (contextSerial, its own).
// The kind the caller expects is tried first: the usual buffer costs one
// type compare and no call.
template <GLenum Expected>
GLuint BufferName(IBufferBase* buffer, std::uint32_t contextSerial)
{
    if (buffer == nullptr)
        return 0;
    if (const COGLBuffer<Expected>* ours = AsOwnObject<const COGLBuffer<Expected>>(buffer))
        return ours->GetName().GetNameIn(contextSerial);
    return OtherKindBufferName<Expected>(buffer, contextSerial);
}

// The indexed draw after binding its index buffer again (a Lock of another
// index buffer bound that one since): apart, so that the usual draw, its
// buffer still bound, ends in the draw call (a jump, no call of its own).
VELK_RARE_PATH void DrawElementsAfterRebind(GLuint indices, GLenum mode, GLsizei count, GLenum type,
                                            const void* offset)
{
    COGLRenderer::BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, indices);
    glDrawElements(mode, count, type, offset);
}

} // namespace

void COGLRenderer::SetDeclaration(IDeclaration* declaration)
{
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // SetColor's cache must know the current colour is white now: otherwise a
    // SetColor of the colour it last issued unlit would be dropped and the
    // geometry drawn white. Under lighting the cache holds the material,
    // which glColor4f leaves alone.
    if (m_colorLit.CurrentColorSet())
        m_currentColor = CColor(0xffffffffu);
    // The one point where client arrays and texturing are switched off; the
    // texture-coordinate array is unit 0's, the one the plug-in feeds,
    // whichever unit the host left client-active.
    SwitchArrays(ARRAY_ALL, false);
    // The entry point is read once: the compiler must assume each glDisable
    // could change it.
    const PFNGLACTIVETEXTUREARBPROC activeTexture = ext::glActiveTextureARB;
    for (GLenum unit = 0; unit < 4; ++unit) {
        if (activeTexture)
            activeTexture(GL_TEXTURE0_ARB + unit);
        glDisable(GL_TEXTURE_2D);
    }
    // Unit 3 stays active.
    // Only a declaration of this plug-in is kept: a host's own IDeclaration
    // (its class is the host's to derive) counts as none, so that
    // SetVertexBuffer never reads it as ours.
    m_declaration = AsOwnObject<COGLDeclaration>(declaration);
}

void COGLRenderer::SetVertexBuffer(std::uint32_t stream, IBufferBase* buffer, std::uint32_t stride,
                                   std::uint32_t firstVertex, std::uint32_t)
{
    // Nothing to point at without a declaration (none set, or the one set has
    // been deleted), for a stream above 7, or without a buffer object to point
    // into (unbound, the offsets would be read as client memory addresses):
    // then nothing changes.
    if (m_declaration == nullptr)
        return;
    const std::vector<TArrayFeed>* feeds = static_cast<const COGLDeclaration*>(m_declaration)->GetStreamFeeds(stream);
    if (feeds == nullptr || !ext::HasBufferEntryPoints(ext::BufferOp::Bind))
        return;

    // A stride OpenGL refuses (GLsizei holds no more than 2^31 - 1; a driver
    // of OpenGL 4.4 or later has its own limit) would leave each array with
    // its earlier pointer, often none (address 0), which a draw would read:
    // then nothing changes, no array is switched on or pointed, as for a
    // type OpenGL refuses.
    const std::uint32_t strideLimit =
        m_beliefs.maxVertexStride > 0 ? static_cast<std::uint32_t>(m_beliefs.maxVertexStride) : std::uint32_t{0x7fffffffu};
    if (stride > strideLimit)
        return;
    const GLuint name = BufferName<GL_ARRAY_BUFFER_ARB>(buffer, m_beliefs.contextSerial);
    if (name == 0)
        return;

    BindForDraw(GL_ARRAY_BUFFER_ARB, name);
    const std::uint32_t base = stride * firstVertex;
    const auto glStride = static_cast<GLsizei>(stride);
    // The declaration has worked out each element's array and its pointer
    // call's arguments when it was made; elements that feed none are not here.
    for (const TArrayFeed& feed : *feeds) {
        const void* pointer = BufferOffset(feed.offset + base);
        switch (feed.array) {
        case ARRAY_VERTEX:
            SwitchArrays(ARRAY_VERTEX, true, name);
            glVertexPointer(feed.components, feed.glType, glStride, pointer);
            break;
        case ARRAY_NORMAL:
            SwitchArrays(ARRAY_NORMAL, true, name);
            // Normals always have three components.
            glNormalPointer(feed.glType, glStride, pointer);
            break;
        case ARRAY_COLOR:
            SwitchArrays(ARRAY_COLOR, true, name);
            glColorPointer(feed.components, feed.glType, glStride, pointer);
            break;
        default:
            // Texture coordinates: unit 0 is textured and fed.
            ext::ActiveTexture(0);
            glEnable(GL_TEXTURE_2D);
            SwitchArrays(ARRAY_TEXCOORD, true, name);
            glTexCoordPointer(feed.components, feed.glType, glStride, pointer);
            break;
        }
    }
    // Nothing is disabled: the arrays of other streams keep reading from the
    // buffers bound when their pointers were set.
}

void COGLRenderer::SetIndexBuffer(IBufferBase* buffer, std::uint32_t indexSize)
{
    // As for vertex buffers: without a buffer object, index offsets would be
    // read as addresses, so nothing changes.
    if (!ext::HasBufferEntryPoints(ext::BufferOp::Bind))
        return;
    const GLuint name = BufferName<GL_ELEMENT_ARRAY_BUFFER_ARB>(buffer, m_beliefs.contextSerial);
    if (name == 0)
        return;
    m_indexSize = indexSize;
    // Remembered, so that the draws need not ask OpenGL what is bound, and
    // forgotten by the buffer's destructor.
    m_beliefs.indexBufferName = name;
    BindForDraw(GL_ELEMENT_ARRAY_BUFFER_ARB, name);
}

void COGLRenderer::DrawPrimitives(TPrimitiveType type, std::uint32_t firstVertex, std::uint32_t count)
{
    const TPrimitiveTypeRow* rule = FindRow(kPrimitiveTypes, type);
    // An array whose buffer the host has deleted would read its offset as an
    // address: nothing is drawn until it is pointed again.
    if (rule == nullptr || m_beliefs.arraysLost != 0)
        return;
    // The colour belief is updated before the draw, which cannot fail or
    // throw, so that the draw is the last call.
    if (m_beliefs.colorArrayOn)
        m_colorLit.ColorArrayDrawn();
    glDrawArrays(rule->mode, static_cast<GLint>(firstVertex), static_cast<GLsizei>(PrimitiveVertexCount(*rule, count)));
}

void COGLRenderer::DrawIndexedPrimitives(TPrimitiveType type, std::uint32_t firstIndex, std::uint32_t count)
{
    const TPrimitiveTypeRow* rule = FindRow(kPrimitiveTypes, type);
    if (rule == nullptr || m_beliefs.arraysLost != 0)
        return;
    // The indices come from the buffer the host set, even when a Lock of
    // another index buffer has bound that one since; before any
    // SetIndexBuffer, from whatever the plug-in left bound. Without an index
    // buffer (none at all, the one set has been deleted, or it belonged to an
    // earlier context), OpenGL would read the offset as an address: nothing
    // is drawn. An array whose buffer is gone stops the draw likewise.
    const GLuint indices = m_beliefs.indexBufferName != 0 ? m_beliefs.indexBufferName : m_beliefs.elementBinding;
    if (indices == 0)
        return;
    // Any size but 2, the 0 before the first SetIndexBuffer included, means
    // 32-bit indices.
    const GLenum indexType = m_indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const auto vertices = static_cast<GLsizei>(PrimitiveVertexCount(*rule, count));
    const void* offset = BufferOffset(m_indexSize * firstIndex);
    // As in DrawPrimitives, the colour belief before the draw.
    if (m_beliefs.colorArrayOn)
        m_colorLit.ColorArrayDrawn();
    if (m_beliefs.elementBinding != indices)
        DrawElementsAfterRebind(indices, rule->mode, vertices, indexType, offset);
    else
        glDrawElements(rule->mode, vertices, indexType, offset);
}

} // namespace CorvaleNS
