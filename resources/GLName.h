// An OpenGL object name together with the context it was made in. A texture
// or buffer outlives its context whenever the host keeps it past Shutdown or
// a new CreateContext; from then on its number may name an object of another
// context, so every use asks whether the context is still the renderer's.
#pragma once

#include "platform/GL.h"

#include <cstdint>

namespace CorvaleNS {

#pragma pack(push, 1)

class CGLName {
public:
    // Takes `name` (0 for none) as made in the renderer's current context.
    explicit CGLName(GLuint name);

    // The number as OpenGL gave it; 0 means none.
    GLuint GetGLName() const { return m_name; }
    // The name while its context is the renderer's current one; 0 once that
    // context is gone, so that the object then acts as one without a name.
    GLuint GetLiveName() const;
    // GetLiveName for callers that know the current context's serial (the
    // draws): inline, without a look-up of the live renderer.
    GLuint GetNameIn(std::uint32_t contextSerial) const { return m_contextSerial == contextSerial ? m_name : 0; }

private:
    const GLuint m_name;
    const std::uint32_t m_contextSerial;
};

#pragma pack(pop)

} // namespace CorvaleNS
