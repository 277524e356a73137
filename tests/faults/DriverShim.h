// A driver that fails on request. The program that links DriverShim.cpp
// exports its own glGenTextures, glReadPixels, glGetString,
// gluBuild2DMipmaps, wglCreateContext and wglMakeCurrent, which the plug-in's
// calls reach before the driver's and the platform layer's; each passes the
// call on unless its fault is switched on.
#pragma once

#include "platform/GL.h"

namespace velk_faults {

struct TDriverFaults {
    bool zeroTextureNames = false;   // glGenTextures names every texture 0
    bool failReads = false;          // glReadPixels writes nothing
    bool noText = false;             // glGetString gives null
    bool narrowExtensions = false;   // GL_EXTENSIONS lacks GL_SGIS_generate_mipmap
    int gluError = 0;                // gluBuild2DMipmaps returns this without building, when not 0
    bool failCreateContext = false;  // wglCreateContext gives null
    bool failMakeCurrent = false;    // wglMakeCurrent with a context fails, leaving none current
};

// The faults in force; a test sets them and clears them with ClearDriverFaults.
TDriverFaults& DriverFaults();
void ClearDriverFaults();

// How often each was called since the last ClearDriverFaults.
struct TDriverCalls {
    int genTextures = 0;
    int readPixels = 0;
    int buildMipmaps = 0;
    int createContext = 0;
    int makeCurrent = 0;
};
const TDriverCalls& DriverCalls();

} // namespace velk_faults
