// The floor's operations: the host's arguments through the smallest
// translation the contract allows (a table row, the range test that keeps a
// look-up inside its table, the two caches), then the raw calls.
#include "Floor.h"
#include "RawOps.h"

#include <cmath>
#include <iterator>

namespace velk_bench {

using namespace CorvaleNS;

namespace {

constexpr GLenum kBlendFactors[] = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                    GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_ONE, GL_ZERO};
constexpr GLenum kMatrixModes[] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE, GL_TEXTURE, GL_TEXTURE, GL_TEXTURE};

struct DeclType {
    GLint components;
    GLenum type;
};
constexpr DeclType kDeclTypes[] = {{1, GL_FLOAT}, {2, GL_FLOAT},         {3, GL_FLOAT},
                                   {4, GL_FLOAT}, {4, GL_UNSIGNED_BYTE}, {3, GL_DOUBLE}};

struct PrimitiveRule {
    GLenum mode;
    std::uint32_t multiplier;
    std::uint32_t addend;
};
constexpr PrimitiveRule kPrimitives[] = {{GL_TRIANGLES, 3, 0}, {GL_TRIANGLE_STRIP, 1, 2}, {GL_TRIANGLE_FAN, 1, 1},
                                         {GL_LINES, 2, 0},     {GL_LINE_STRIP, 1, 1},     {GL_POINTS, 1, 0},
                                         {GL_LINE_LOOP, 1, 1}, {GL_QUADS, 4, 0}};

class CFloor final : public IFloor {
public:
    void EnableDepthTest(bool enable) override
    {
        m_depthTest = enable;
        raw::Switch(GL_DEPTH_TEST, enable);
    }
    void SetDepthReadOnly(bool readOnly) override { glDepthMask(readOnly ? GL_FALSE : GL_TRUE); }
    void EnableCulling(bool enable) override
    {
        m_culling = enable;
        raw::Switch(GL_CULL_FACE, enable);
    }
    void EnableLineSmooth(bool enable) override
    {
        m_lineSmooth = enable;
        raw::LineSmooth(enable);
    }
    void SetLineWidth(float width) override { glLineWidth(width); }
    void SetPointSize(float size) override { glPointSize(size); }
    void EnableStencilTest(bool enable) override { raw::Switch(GL_STENCIL_TEST, enable); }
    void SetLight(float ambient, float diffuse, float x, float y) override
    {
        if (m_lighting)
            raw::Light(ambient, diffuse, x, y);
    }
    void EnableLighting(bool enable) override
    {
        m_lighting = enable;
        if (enable) {
            EnableDepthTest(true);
            raw::LightingOnAfterDepth();
        } else {
            raw::LightingOff();
        }
    }
    void EnableSmoothShading(bool smooth) override { glShadeModel(smooth ? GL_SMOOTH : GL_FLAT); }
    void SetColor(CColor color) override
    {
        if (!(color != m_color) && m_colorLit == m_lighting)
            return;
        m_color = color;
        m_colorLit = m_lighting;
        const GLfloat rgba[4] = {color.GetRed() / 255.0f, color.GetGreen() / 255.0f, color.GetBlue() / 255.0f,
                                 color.GetAlpha() / 255.0f};
        if (m_lighting)
            raw::Material(rgba);
        else
            glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    void SetLineStipple(bool enable, int factor, std::uint16_t pattern) override
    {
        raw::LineStipple(enable, factor, pattern);
    }
    void SetFillMode(TFillMode mode) override
    {
        switch (mode) {
        case FILL_SOLID: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
        case FILL_OFFSET: raw::FillOffset(); break;
        case FILL_WIREFRAME: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
        default: break;
        }
    }
    void SetDepthBias(float bias) override
    {
        if (!m_offsetEnabled) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            m_offsetEnabled = true;
        }
        const float units = bias > 0.001f ? 0.5f : (bias < -0.001f ? -0.5f : 0.0f);
        glPolygonOffset(bias, units);
    }
    void SetPolygonOffset(float offset) override
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        const float a = std::fabs(offset);
        if (a > 0.001f)
            glPolygonOffset(offset, offset / a);
        else
            glPolygonOffset(0.0f, 0.0f);
    }
    void SetPolygonOffsetFactors(float factor, float units) override { raw::OffsetOn(factor, units); }
    void SetPolygonOffsetUniform(int offset) override
    {
        const float f = static_cast<float>(offset);
        glPolygonOffset(f, f);
    }
    void BeginStencilMask() override { raw::BeginStencilMask(); }
    void ApplyStencilMask() override { raw::ApplyStencilMask(); }
    void BackVolumeDepth() override { VolumeDepth(GL_FRONT); }
    void BackVolumeIncrement() override { VolumeIncrement(); }
    void BackVolumeDecrement() override { VolumeDecrement(); }
    void BackVolumeResolve() override { VolumeResolve(GL_NOTEQUAL, GL_FRONT); }
    void DepthOverwrite() override
    {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        EnableDepthTest(true);
        glDisable(GL_STENCIL_TEST);
        glDepthFunc(GL_ALWAYS);
    }
    void FrontVolumeDepth() override { VolumeDepth(GL_BACK); }
    void FrontVolumeIncrement() override { VolumeIncrement(); }
    void FrontVolumeDecrement() override { VolumeDecrement(); }
    void FrontVolumeResolve() override { VolumeResolve(GL_EQUAL, GL_BACK); }

    void PushMatrix(TMatrixKind kind) override
    {
        if (Select(kind))
            glPushMatrix();
    }
    void PopMatrix(TMatrixKind kind) override
    {
        if (Select(kind))
            glPopMatrix();
    }
    void LoadMatrix(TMatrixKind kind, const double* matrix) override
    {
        if (Select(kind))
            glLoadMatrixd(matrix);
    }
    void MultMatrix(TMatrixKind kind, const double* matrix) override
    {
        if (Select(kind))
            glMultMatrixd(matrix);
    }
    void SetBlendFunc(TBlendFactor source, TBlendFactor destination) override
    {
        if (static_cast<std::uint32_t>(source) < std::size(kBlendFactors) &&
            static_cast<std::uint32_t>(destination) < std::size(kBlendFactors))
            glBlendFunc(kBlendFactors[source], kBlendFactors[destination]);
    }
    void SetRenderState(TRenderState state, bool value) override
    {
        if (state == RS_DEPTH_WRITE)
            glDepthMask(value ? GL_TRUE : GL_FALSE);
        else if (state == RS_BLEND)
            raw::Switch(GL_BLEND, value);
    }

    void SetDeclaration(const FloorDeclaration* declaration) override
    {
        raw::ResetArraysAndUnits();
        m_declaration = declaration;
    }
    void SetVertexBuffer(std::uint32_t stream, std::uint32_t buffer, std::uint32_t stride, std::uint32_t firstVertex,
                         std::uint32_t) override
    {
        if (m_declaration == nullptr || stream >= 8)
            return;
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, buffer);
        for (const FloorElement& e : m_declaration->streams[stream]) {
            const DeclType& t = kDeclTypes[e.type];
            const void* pointer = raw::Offset(e.offset + stride * firstVertex);
            switch (e.usage) {
            case DECL_USAGE_POSITION:
                glEnableClientState(GL_VERTEX_ARRAY);
                glVertexPointer(t.components, t.type, stride, pointer);
                break;
            case DECL_USAGE_NORMAL:
                glEnableClientState(GL_NORMAL_ARRAY);
                glNormalPointer(t.type, stride, pointer);
                break;
            case DECL_USAGE_COLOR:
                glEnableClientState(GL_COLOR_ARRAY);
                glColorPointer(t.components, t.type, stride, pointer);
                break;
            case DECL_USAGE_TEXCOORD0:
            case DECL_USAGE_TEXCOORD1:
            case DECL_USAGE_TEXCOORD2:
            case DECL_USAGE_TEXCOORD3:
                raw::TexCoordArray(t.components, t.type, stride, e.offset + stride * firstVertex);
                break;
            default: break;
            }
        }
    }
    void SetIndexBuffer(std::uint32_t buffer, std::uint32_t indexSize) override
    {
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, buffer);
        m_indexSize = indexSize;
    }
    void DrawIndexedPrimitives(TPrimitiveType type, std::uint32_t firstIndex, std::uint32_t count) override
    {
        if (static_cast<std::uint32_t>(type) >= std::size(kPrimitives))
            return;
        const PrimitiveRule& rule = kPrimitives[type];
        glDrawElements(rule.mode, static_cast<GLsizei>(rule.multiplier * count + rule.addend),
                       m_indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, raw::Offset(m_indexSize * firstIndex));
    }

    void ResetCaches() override
    {
        m_color = CColor::Black;
        m_colorLit = false;
        m_lighting = false;
        m_offsetEnabled = false;
    }

private:
    bool Select(TMatrixKind kind)
    {
        if (static_cast<std::uint32_t>(kind) >= std::size(kMatrixModes))
            return false;
        if (kind >= MATRIX_TEXTURE0)
            gl.ActiveTexture(GL_TEXTURE0_ARB + (kind - MATRIX_TEXTURE0));
        glMatrixMode(kMatrixModes[kind]);
        return true;
    }
    void VolumeDepth(GLenum cullFace)
    {
        glDepthFunc(GL_LESS);
        EnableDepthTest(true);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glCullFace(cullFace);
    }
    static void VolumeIncrement() { raw::VolumeIncrement(); }
    static void VolumeDecrement() { raw::VolumeDecrement(); }
    void VolumeResolve(GLenum stencilFunc, GLenum cullFace)
    {
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(stencilFunc, 0, 1);
        EnableDepthTest(false);
        glCullFace(cullFace);
    }

    CColor m_color = CColor::Black;
    bool m_colorLit = false;
    bool m_lighting = false;
    bool m_offsetEnabled = false;
    bool m_depthTest = true;
    bool m_culling = true;
    bool m_lineSmooth = false;
    const FloorDeclaration* m_declaration = nullptr;
    std::uint32_t m_indexSize = 0;
};

} // namespace

IFloor* Floor()
{
    static CFloor floor;
    return &floor;
}

} // namespace velk_bench
