// What the draws record as they bind buffers and switch client arrays. Inline:
// a buffered draw's set-up runs these for every mesh, and with the constant
// sets of its callers SwitchArrays folds to the calls and a few stores.
#pragma once

#include "context/Extensions.h"
#include "plugin/OGLRenderer.h"

namespace CorvaleNS {

namespace detail {

inline void SwitchClientState(GLenum array, bool on)
{
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

} // namespace detail

// Written out array by array, not as a loop over the bits: a constant set
// then leaves only its own calls and stores.
inline void COGLRenderer::SwitchArrays(std::uint8_t arrays, bool on, GLuint buffer)
{
    const GLuint source = on ? buffer : 0;
    if (arrays & ARRAY_VERTEX) {
        detail::SwitchClientState(GL_VERTEX_ARRAY, on);
        m_beliefs.arraySource[0] = source;
    }
    if (arrays & ARRAY_NORMAL) {
        detail::SwitchClientState(GL_NORMAL_ARRAY, on);
        m_beliefs.arraySource[1] = source;
    }
    if (arrays & ARRAY_COLOR) {
        detail::SwitchClientState(GL_COLOR_ARRAY, on);
        m_beliefs.arraySource[2] = source;
        m_beliefs.colorArrayOn = on;
    }
    if (arrays & ARRAY_TEXCOORD) {
        // The texture-coordinate array is one per client unit: the host may
        // have left another unit client-active, whose array would then be
        // switched (and pointed) in unit 0's place, and unit 0's left as it was.
        if (ext::glClientActiveTextureARB)
            ext::glClientActiveTextureARB(GL_TEXTURE0_ARB);
        detail::SwitchClientState(GL_TEXTURE_COORD_ARRAY, on);
        m_beliefs.arraySource[3] = source;
    }
    // Pointed again or switched off: no array of the set reads a deleted buffer.
    m_beliefs.arraysLost = static_cast<std::uint8_t>(m_beliefs.arraysLost & ~arrays);
}

inline void COGLRenderer::BindForDraw(GLenum target, GLuint name)
{
    // The belief first (the bind cannot fail), so that the bind can be its
    // caller's last call.
    if (target == GL_ARRAY_BUFFER_ARB)
        m_beliefs.arrayBinding = name;
    else
        m_beliefs.elementBinding = name;
    ext::glBindBufferARB(target, name);
}

} // namespace CorvaleNS
