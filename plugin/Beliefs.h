// What the renderer believes of OpenGL beyond the engine's own members, in one
// place. A belief spares a call or a query; it may never claim what OpenGL
// does not hold, so each one is set where the real value changes and forgotten
// where the renderer can no longer know it.
#pragma once

#include "platform/GL.h"

#include <cstdint>

namespace CorvaleNS {

#pragma pack(push, 1)

// Which of OpenGL's colours holds the colour SetColor last issued
// (m_currentColor): the current vertex colour, issued with lighting off; the
// material's ambient and diffuse, issued with lighting on; or neither, as far
// as the renderer knows. The rule, written here only: SetColor may skip a
// colour it last issued only while lighting is as it was then. Every
// transition is one of the functions below.
class TColorLit {
public:
    // No context holds a colour of ours yet (before the first context, after
    // Shutdown): the next SetColor issues whatever it is given.
    static constexpr TColorLit Unknown() { return TColorLit(TState::Unknown); }
    // What a new context holds: its current colour is opaque white and
    // lighting is off, as if SetColor had issued white unlit. (Its material
    // is known too, but it is no colour SetColor gives: ambient and diffuse
    // differ.)
    static constexpr TColorLit Unlit() { return TColorLit(TState::Unlit); }

    // SetColor's test: the colour cached counts under this lighting state.
    // The two known states are the lighting state's own 0 and 1, so the test
    // is one compare of two bytes; Unknown equals neither.
    bool Holds(bool lighting) const { return static_cast<std::uint8_t>(m_state) == static_cast<std::uint8_t>(lighting); }
    bool IsLit() const { return m_state == TState::Lit; }

    // SetColor issued its colour under this lighting state.
    void Issued(bool lighting) { m_state = lighting ? TState::Lit : TState::Unlit; }
    // The renderer set the current vertex colour itself (SetDeclaration's
    // white). True when the cache now holds that colour; under lighting it
    // keeps holding the material, which glColor leaves alone.
    bool CurrentColorSet()
    {
        if (m_state == TState::Lit)
            return false;
        m_state = TState::Unlit;
        return true;
    }
    // A draw with the colour array on leaves the current vertex colour
    // undefined; the material, which such a draw does not touch, stays known.
    void ColorArrayDrawn()
    {
        if (m_state == TState::Unlit)
            m_state = TState::Unknown;
    }

private:
    enum class TState : std::uint8_t { Unlit = 0, Lit = 1, Unknown = 2 };
    constexpr explicit TColorLit(TState state) : m_state(state) {}

    TState m_state;
};

static_assert(sizeof(TColorLit) == 1, "the engine's member m_colorLit is one byte");

// Everything else the renderer believes: of the context it holds (set when
// the context is made), and of what the plug-in has bound and pointed in it.
// The defaults are the beliefs of no context, as at construction; a new
// context and Shutdown each replace the whole set in one assignment, so no
// belief of an earlier context survives either.
struct TRendererBeliefs {
    // Of the context. The three come first: CreateContext gives them in this
    // order and leaves the rest at their defaults.
    std::uint32_t contextSerial = 0;  // unique in the process; 0: no context
    GLint maxTextureSize = 0;         // GL_MAX_TEXTURE_SIZE; 0: no texture can be made
    GLint maxVertexStride = 0;        // GL_MAX_VERTEX_ATTRIB_STRIDE where the driver has one; 0: no limit known

    // Of what the plug-in did in it. A new context holds no buffer and no
    // array.
    GLuint indexBufferName = 0;         // the index buffer SetIndexBuffer bound; 0: none
    GLuint arrayBinding = 0;            // GL_ARRAY_BUFFER_ARB as the plug-in left it
    GLuint elementBinding = 0;          // GL_ELEMENT_ARRAY_BUFFER_ARB likewise
    GLuint arraySource[4] = {0, 0, 0, 0};  // the buffer each array reads, by bit index; 0: none
    std::uint8_t arraysLost = 0;        // arrays whose buffer the host deleted
    bool colorArrayOn = false;          // the colour array is switched on
};

#pragma pack(pop)

} // namespace CorvaleNS
