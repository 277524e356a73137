// OpenGL entry points beyond 1.1 for tests. Windows' opengl32 exports only
// OpenGL 1.1, so tests fetch every later function through wglGetProcAddress:
//
//   static auto getBufferParameteriv =
//       velk_test::GLProc<PFNGLGETBUFFERPARAMETERIVARBPROC>("glGetBufferParameterivARB");
#pragma once

#include "platform/GL.h"

#include <gtest/gtest.h>

namespace velk_test {

template <typename F>
F GLProc(const char* name)
{
    F f = reinterpret_cast<F>(wglGetProcAddress(name));
    EXPECT_NE(f, nullptr) << name;
    return f;
}

} // namespace velk_test
