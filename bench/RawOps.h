// The OpenGL calls each measured operation makes, issued directly: what a
// program without the plug-in writes to do the same work. The raw
// benchmarks call these inline (the arguments fold to constants); the floor
// calls the same ones behind its virtual operations.
#pragma once

#include "platform/GL.h"

#include <cstdint>

namespace velk_bench {

// The entry points beyond OpenGL 1.1, fetched the way the plug-in fetches
// them (wglGetProcAddress) once the context is current.
struct RawExtensions {
    PFNGLBINDBUFFERARBPROC BindBuffer = nullptr;
    PFNGLGENBUFFERSARBPROC GenBuffers = nullptr;
    PFNGLDELETEBUFFERSARBPROC DeleteBuffers = nullptr;
    PFNGLBUFFERDATAARBPROC BufferData = nullptr;
    PFNGLACTIVETEXTUREARBPROC ActiveTexture = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC ClientActiveTexture = nullptr;
    PFNGLCOMPRESSEDTEXSUBIMAGE2DARBPROC CompressedTexSubImage2D = nullptr;

    // False when one of them is missing.
    bool Load();
};

extern RawExtensions gl;

namespace raw {

inline void Switch(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

inline void LineSmooth(bool on)
{
    if (on) {
        glLineWidth(0.1f);
        glEnable(GL_LINE_SMOOTH);
    } else {
        glLineWidth(1.0f);
        glDisable(GL_LINE_SMOOTH);
    }
}

inline void LineStipple(bool on, GLint factor, GLushort pattern)
{
    if (on) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(factor, pattern);
    } else {
        glDisable(GL_LINE_STIPPLE);
    }
}

// Lighting on, after the depth test that comes first.
inline void LightingOnAfterDepth()
{
    static const GLfloat kAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kAmbient);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
}

inline void LightingOn()
{
    glEnable(GL_DEPTH_TEST);
    LightingOnAfterDepth();
}

inline void LightingOff()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
}

inline void Light(float ambient, float diffuse, float x, float y)
{
    const GLfloat a[4] = {ambient, ambient, ambient, 1.0f};
    const GLfloat d[4] = {diffuse, diffuse, diffuse, 1.0f};
    const GLfloat p[4] = {x, y, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, a);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, d);
    glLightfv(GL_LIGHT0, GL_POSITION, p);
}

inline void Material(const GLfloat* rgba)
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rgba);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
}

inline void FillOffset()
{
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -1.0f);
}

inline void OffsetOn(float factor, float units)
{
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(factor, units);
}

// The stencil and volume presets.
inline void BeginStencilMask()
{
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
}

inline void ApplyStencilMask()
{
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_NOTEQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

inline void VolumeDepth(GLenum cullFace)
{
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glCullFace(cullFace);
}

inline void VolumeIncrement()
{
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glCullFace(GL_BACK);
}

inline void VolumeDecrement()
{
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    glCullFace(GL_FRONT);
}

inline void VolumeResolve(GLenum stencilFunc, GLenum cullFace)
{
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(stencilFunc, 0, 1);
    glDisable(GL_DEPTH_TEST);
    glCullFace(cullFace);
}

inline void DepthOverwrite()
{
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDepthFunc(GL_ALWAYS);
}

// Matrices: unit < 0 selects no texture unit.
inline void SelectMatrix(GLenum mode, int unit)
{
    if (unit >= 0)
        gl.ActiveTexture(GL_TEXTURE0_ARB + unit);
    glMatrixMode(mode);
}

inline void PushMatrix(GLenum mode, int unit)
{
    SelectMatrix(mode, unit);
    glPushMatrix();
}

inline void PopMatrix(GLenum mode, int unit)
{
    SelectMatrix(mode, unit);
    glPopMatrix();
}

inline void LoadMatrix(GLenum mode, int unit, const double* m)
{
    SelectMatrix(mode, unit);
    glLoadMatrixd(m);
}

inline void MultMatrix(GLenum mode, int unit, const double* m)
{
    SelectMatrix(mode, unit);
    glMultMatrixd(m);
}

// A buffered draw.
inline void ResetArraysAndUnits()
{
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    // The texture-coordinate array is one per client unit: unit 0's is the
    // one meant, whichever unit the program left client-active.
    gl.ClientActiveTexture(GL_TEXTURE0_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    for (GLenum unit = 0; unit < 4; ++unit) {
        gl.ActiveTexture(GL_TEXTURE0_ARB + unit);
        glDisable(GL_TEXTURE_2D);
    }
}

inline const void* Offset(std::uint32_t bytes)
{
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes));
}

inline void TexCoordArray(GLint components, GLenum type, GLsizei stride, std::uint32_t offset)
{
    gl.ActiveTexture(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    gl.ClientActiveTexture(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(components, type, stride, Offset(offset));
}

// A side x side GL_RGBA8 texture with its whole mip chain allocated and
// automatic generation switched on once every level exists (switched on
// before, each allocation would generate the chain from undefined data).
inline GLuint CreateMipmappedTexture(int side)
{
    int levels = 0;
    for (int s = side; s > 1; s /= 2)
        ++levels;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    for (int level = 0, s = side; level <= levels; ++level, s = s > 1 ? s / 2 : 1)
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, s, s, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

} // namespace raw
} // namespace velk_bench
