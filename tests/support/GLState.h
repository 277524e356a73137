// Reading what OpenGL holds, for the tests on the real driver. Every query
// starts from a value the driver never gives for the names asked here, so a
// query that writes nothing shows.
#pragma once

#include "platform/GL.h"

#include <array>

namespace velk_test {

inline GLint Integer(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

inline std::array<GLfloat, 4> Floats(GLenum name)
{
    std::array<GLfloat, 4> values;
    values.fill(-1.0f);
    glGetFloatv(name, values.data());
    return values;
}

inline bool Enabled(GLenum capability)
{
    return glIsEnabled(capability) == GL_TRUE;
}

inline const void* Pointer(GLenum name)
{
    void* pointer = nullptr;
    glGetPointerv(name, &pointer);
    return pointer;
}

} // namespace velk_test
