// Fixed-function switches, lighting, colour, fill and offsets, blending.
#include "plugin/BoolArgument.h"
#include "plugin/OGLRenderer.h"
#include "platform/GL.h"
#include "state/StateTables.h"

#include <cmath>

namespace CorvaleNS {

namespace {

void SwitchCapability(GLenum capability, bool enable)
{
    if (enable)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

// Every bool argument is read through IsTrue (or IsExactlyOne): its byte may
// be any value, and only a bool made here holds 0 or 1 for certain.
void COGLRenderer::EnableDepthTest(bool enable)
{
    m_depthTest = IsTrue(enable);
    SwitchCapability(GL_DEPTH_TEST, m_depthTest);
}

// The sense is inverted: read-only means depth writes off.
void COGLRenderer::SetDepthReadOnly(bool readOnly)
{
    glDepthMask(IsTrue(readOnly) ? GL_FALSE : GL_TRUE);
}

// Which face is culled is the presets' business, not this switch's.
void COGLRenderer::EnableCulling(bool enable)
{
    m_culling = IsTrue(enable);
    SwitchCapability(GL_CULL_FACE, m_culling);
}

// Smoothed lines are drawn a tenth of a pixel wide; switching smoothing off
// resets the width to 1, whatever SetLineWidth set before. Smoothing takes a
// byte of exactly 1: any other value, 2 included, switches it off.
void COGLRenderer::EnableLineSmooth(bool enable)
{
    m_lineSmooth = IsExactlyOne(enable);
    if (m_lineSmooth) {
        glLineWidth(0.1f);
        glEnable(GL_LINE_SMOOTH);
    } else {
        glLineWidth(1.0f);
        glDisable(GL_LINE_SMOOTH);
    }
}

void COGLRenderer::SetLineWidth(float width)
{
    glLineWidth(width);
}

void COGLRenderer::SetPointSize(float size)
{
    glPointSize(size);
}

void COGLRenderer::EnableStencilTest(bool enable)
{
    SwitchCapability(GL_STENCIL_TEST, IsTrue(enable));
}

// Light 0 only, and only while lighting is on: values given while it is off
// are dropped, not kept for later. The position is a direction (w = 0) that
// OpenGL takes through the model-view matrix current now.
void COGLRenderer::SetLight(float ambient, float diffuse, float x, float y)
{
    if (!m_lightingEnabled)
        return;
    const GLfloat ambientColor[4] = {ambient, ambient, ambient, 1.0f};
    const GLfloat diffuseColor[4] = {diffuse, diffuse, diffuse, 1.0f};
    const GLfloat direction[4] = {x, y, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambientColor);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuseColor);
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
}

// Lit drawing needs depth testing, so switching lighting on switches it on
// too (through the virtual operation, so the member follows); switching
// lighting off leaves depth testing alone. The colour is not re-issued: the
// next SetColor sees the changed lighting state and issues it anew.
void COGLRenderer::EnableLighting(bool enable)
{
    // Stored as 0 or 1: SetColor compares it with the lighting state of its
    // cache, so another byte would make a colour look issued (or not) wrongly.
    m_lightingEnabled = IsTrue(enable);
    if (m_lightingEnabled) {
        this->EnableDepthTest(true);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        const GLfloat noAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    } else {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
    }
}

void COGLRenderer::EnableSmoothShading(bool smooth)
{
    glShadeModel(IsTrue(smooth) ? GL_SMOOTH : GL_FLAT);
}

// The colour cache: a colour already issued under the same lighting state
// costs no call. Under lighting the colour is the material (ambient and
// diffuse), otherwise the current vertex colour. Where OpenGL holds the
// cached colour is m_colorLit's to say (TColorLit, plugin/OGLRenderer.h, with
// the rule and each change: SetColor's own, a new context or none,
// SetDeclaration's white, a draw with the colour array).
void COGLRenderer::SetColor(CColor color)
{
    if (!(color != m_currentColor) && m_colorLit.Holds(m_lightingEnabled))
        return;
    m_currentColor = color;
    m_colorLit.Issued(m_lightingEnabled);

    // Converted here rather than through CColor::ToFloat, a call into the
    // host library: this is the engine's most frequent call.
    const GLfloat rgba[4] = {color.GetRed() / 255.0f, color.GetGreen() / 255.0f, color.GetBlue() / 255.0f,
                             color.GetAlpha() / 255.0f};
    if (m_lightingEnabled) {
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rgba);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
    } else {
        glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
}

// Factor and pattern count only while stippling is on.
void COGLRenderer::SetLineStipple(bool enable, int factor, std::uint16_t pattern)
{
    if (IsTrue(enable)) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(factor, pattern);
    } else {
        glDisable(GL_LINE_STIPPLE);
    }
}

void COGLRenderer::SetFillMode(TFillMode mode)
{
    switch (mode) {
    case FILL_SOLID:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    case FILL_OFFSET:
        // The polygon mode stays.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -1.0f);
        break;
    case FILL_WIREFRAME:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
    default:
        // The unnamed 2 and any value outside the enumeration: no effect.
        break;
    }
}

// The offset capability is switched on by the first call after a context
// only; the units follow the sign of the bias, with a dead zone of 0.001
// (a NaN bias falls in it).
void COGLRenderer::SetDepthBias(float bias)
{
    if (!m_polygonOffsetEnabled) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        m_polygonOffsetEnabled = true;
    }
    float units = 0.0f;
    if (bias > 0.001f)
        units = 0.5f;
    else if (bias < -0.001f)
        units = -0.5f;
    glPolygonOffset(bias, units);
}

// Units of one with the sign of the offset; within 0.001 (or NaN) no offset.
void COGLRenderer::SetPolygonOffset(float offset)
{
    glEnable(GL_POLYGON_OFFSET_FILL);
    const float magnitude = std::fabs(offset);
    if (magnitude > 0.001f)
        glPolygonOffset(offset, offset / magnitude);
    else
        glPolygonOffset(0.0f, 0.0f);
}

void COGLRenderer::SetPolygonOffsetFactors(float factor, float units)
{
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(factor, units);
}

// Sets the offset only: it takes effect once another operation has switched
// GL_POLYGON_OFFSET_FILL on.
void COGLRenderer::SetPolygonOffsetUniform(int offset)
{
    const float f = static_cast<float>(offset);
    glPolygonOffset(f, f);
}

// A factor outside the table leaves the blend function as it was.
void COGLRenderer::SetBlendFunc(TBlendFactor source, TBlendFactor destination)
{
    const GLenum* sourceFactor = FindRow(state::kBlendFactors, source);
    const GLenum* destinationFactor = FindRow(state::kBlendFactors, destination);
    if (sourceFactor == nullptr || destinationFactor == nullptr)
        return;
    glBlendFunc(*sourceFactor, *destinationFactor);
}

// Depth writes in the plain sense here (true writes), unlike SetDepthReadOnly.
// A state outside the enumeration changes nothing.
void COGLRenderer::SetRenderState(TRenderState state, bool value)
{
    switch (state) {
    case RS_DEPTH_WRITE:
        glDepthMask(IsTrue(value) ? GL_TRUE : GL_FALSE);
        break;
    case RS_BLEND:
        SwitchCapability(GL_BLEND, IsTrue(value));
        break;
    default:
        break;
    }
}

} // namespace CorvaleNS
