// The context an OpenGL name belongs to.
#include "resources/GLName.h"

#include "plugin/OGLRenderer.h"

namespace CorvaleNS {

CGLName::CGLName(GLuint name) : m_name(name), m_contextSerial(COGLRenderer::CurrentContextSerial()) {}

GLuint CGLName::GetLiveName() const
{
    return GetNameIn(COGLRenderer::CurrentContextSerial());
}

} // namespace CorvaleNS
