// OpenGL 1.x, its ARB extension types and GLU, as every platform spells them.
#pragma once

#include "platform/Win32.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glext.h>

#ifndef APIENTRY
#  define APIENTRY
#endif
