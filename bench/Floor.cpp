// The floor's operations: the host's arguments through the smallest
// translation the contract allows (a table row, the range test that keeps a
// look-up inside its table, the two caches), then the raw calls.
#include "Floor.h"
#include "RawOps.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace velk_bench {

using namespace CorvaleNS;

namespace {

// Turns the host's arguments into OpenGL calls with as little work in between as possible, as the
// lower bound the benchmarks compare with. Constant tables give the OpenGL values, and enums
// passed as arguments are range-tested before they index a table. CFloor keeps the small state
// that later calls depend on, such as the last colour, whether lighting is on and the bound
// buffers. For buffer draws the order is SetDeclaration, then SetVertexBuffer and SetIndexBuffer,
// then DrawIndexedPrimitives; the draws from host memory need none of these. Floor hands out the
// one shared instance.
constexpr GLenum kBlendFactors[] = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                    GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_ONE, GL_ZERO};
// Indexed by matrix kind. The last four rows are the same mode because each texture unit has its
// own texture matrix, and Select picks the unit.
constexpr GLenum kMatrixModes[] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE, GL_TEXTURE, GL_TEXTURE, GL_TEXTURE};

struct DeclType {
    GLint components;
    GLenum type;
};
constexpr DeclType kDeclTypes[] = {{1, GL_FLOAT}, {2, GL_FLOAT},         {3, GL_FLOAT},
                                   {4, GL_FLOAT}, {4, GL_UNSIGNED_BYTE}, {3, GL_DOUBLE}};

// Tells how many indices a draw reads: multiplier * count + addend. Two triangles of a list take 3
// * 2 + 0 = 6, and three segments of a line strip take 1 * 3 + 1 = 4.
struct PrimitiveRule {
    GLenum mode;
    std::uint32_t multiplier;
    std::uint32_t addend;
};
constexpr PrimitiveRule kPrimitives[] = {{GL_TRIANGLES, 3, 0}, {GL_TRIANGLE_STRIP, 1, 2}, {GL_TRIANGLE_FAN, 1, 1},
                                         {GL_LINES, 2, 0},     {GL_LINE_STRIP, 1, 1},     {GL_POINTS, 1, 0},
                                         {GL_LINE_LOOP, 1, 1}, {GL_QUADS, 4, 0}};

// The texture-environment names for one half of the combiner, colour or alpha, so
// SetTextureCombine can run the same calls for either. operand tells which component of a source
// that half reads.
struct CombineHalf {
    GLenum combine, source0, source1, operand0, operand1;
    GLint operand;
};
constexpr CombineHalf kColorHalf = {GL_COMBINE_RGB_ARB, GL_SOURCE0_RGB_ARB, GL_SOURCE1_RGB_ARB,
                                    GL_OPERAND0_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR};
constexpr CombineHalf kAlphaHalf = {GL_COMBINE_ALPHA_ARB, GL_SOURCE0_ALPHA_ARB, GL_SOURCE1_ALPHA_ARB,
                                    GL_OPERAND0_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA};
struct CombineOp {
    bool alpha;
    GLint function;
};
// The first three operations set the colour half and the last three the alpha half, so setting up
// both halves of a stage takes two SetTextureCombine calls.
constexpr CombineOp kCombineOps[] = {{false, GL_REPLACE}, {false, GL_ADD}, {false, GL_MODULATE},
                                     {true, GL_REPLACE},  {true, GL_ADD},  {true, GL_MODULATE}};
constexpr GLint kCombineSources[] = {GL_PRIMARY_COLOR_ARB, GL_TEXTURE, GL_PREVIOUS_ARB, GL_CONSTANT_ARB};

// The members know nothing of OpenGL calls made elsewhere, so code that changes colour, lighting,
// offset or buffer bindings directly must bring OpenGL to the reset state and call ResetCaches
// before the floor is used again.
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
    // Dropped while lighting is off and not kept for later, so a caller turns lighting on first
    // and sets the light after it.
    void SetLight(float ambient, float diffuse, float x, float y) override
    {
        if (m_lighting)
            raw::Light(ambient, diffuse, x, y);
    }
    // Turning lighting on also turns the depth test on; turning it off leaves the depth test
    // alone. m_lighting also decides which call SetColor makes and whether its cached colour still
    // counts.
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
        // A cached colour counts only in the lighting mode it was sent in. Say white went out
        // through glColor4f, lighting is turned on and white is set again: m_colorLit is false and
        // m_lighting true, so the material is still sent.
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
        // Half a unit in the direction of the bias: 0.02 gives 0.5 and -3 gives -0.5, while 0.0005
        // falls in the dead band and gives 0.
        const float units = bias > 0.001f ? 0.5f : (bias < -0.001f ? -0.5f : 0.0f);
        glPolygonOffset(bias, units);
    }
    void SetPolygonOffset(float offset) override
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        const float a = std::fabs(offset);
        // offset / a is the sign, so -3 sends (-3, -1). Values within 0.001 of zero send zeros,
        // which also keeps the division away from zero.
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
        // OpenGL writes no depth while the depth test is off, so the test is enabled and made to
        // pass with GL_ALWAYS. Colour writes stay off afterwards until a later call such as
        // VolumeResolve turns them on.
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
        // The cast makes a negative value a huge one, so one comparison covers both ends of the
        // table. If either factor is out of range the blend function stays as it was.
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

    // Keeps the pointer and not a copy, so the declaration must outlive its use by
    // SetVertexBuffer. Null is allowed and makes SetVertexBuffer do nothing.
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
        // The pointer calls below record the buffer bound at that moment, so the bind has to come
        // first.
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, buffer);
        m_arrayBinding = buffer;
        for (const FloorElement& e : m_declaration->streams[stream]) {
            const DeclType& t = kDeclTypes[e.type];
            // Byte offset into the buffer: an element at 12 with a stride of 32 and firstVertex 10
            // starts at 12 + 320 = 332.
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
        m_elementBinding = buffer;
        m_indexSize = indexSize;
    }
    void DrawIndexedPrimitives(TPrimitiveType type, std::uint32_t firstIndex, std::uint32_t count) override
    {
        if (static_cast<std::uint32_t>(type) >= std::size(kPrimitives))
            return;
        const PrimitiveRule& rule = kPrimitives[type];
        // With 16-bit indices and a triangle list, firstIndex 6 and count 2 read 6 indices from
        // byte 12.
        glDrawElements(rule.mode, static_cast<GLsizei>(rule.multiplier * count + rule.addend),
                       m_indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, raw::Offset(m_indexSize * firstIndex));
    }

    void SetTexture(int stage, std::uint32_t texture) override
    {
        gl.ActiveTexture(GL_TEXTURE0_ARB + static_cast<GLenum>(stage));
        if (texture != 0) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, texture);
        } else {
            glDisable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    }
    void SetTextureCombine(int stage, TCombineOp op, TCombineArg input0, TCombineArg input1,
                           CColor constant) override
    {
        if (static_cast<std::uint32_t>(op) >= std::size(kCombineOps) ||
            static_cast<std::uint32_t>(input0) >= std::size(kCombineSources) ||
            static_cast<std::uint32_t>(input1) >= std::size(kCombineSources))
            return;
        const CombineOp& row = kCombineOps[op];
        const CombineHalf& half = row.alpha ? kAlphaHalf : kColorHalf;
        gl.ActiveTexture(GL_TEXTURE0_ARB + static_cast<GLenum>(stage));
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        glTexEnvi(GL_TEXTURE_ENV, half.combine, row.function);
        glTexEnvi(GL_TEXTURE_ENV, half.source0, kCombineSources[input0]);
        glTexEnvi(GL_TEXTURE_ENV, half.source1, kCombineSources[input1]);
        glTexEnvi(GL_TEXTURE_ENV, half.operand0, half.operand);
        glTexEnvi(GL_TEXTURE_ENV, half.operand1, half.operand);
        // The environment colour is shared by both halves of the unit, so it is sent only when a
        // source reads it, and a call without a constant does not overwrite it.
        if (input0 == COMBINE_ARG_CONSTANT || input1 == COMBINE_ARG_CONSTANT) {
            const GLfloat rgba[4] = {constant.GetRed() / 255.0f, constant.GetGreen() / 255.0f,
                                     constant.GetBlue() / 255.0f, constant.GetAlpha() / 255.0f};
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, rgba);
        }
    }
    void DrawPositionsNormals(TPrimitiveType type, const std::vector<TVertexPN>& vertices) override
    {
        if (static_cast<std::uint32_t>(type) >= std::size(kPrimitives))
            return;
        // Lines are drawn without normals. For the other types the normal goes before its vertex,
        // because glVertex3f takes the current normal with it.
        const bool normals = !IsLineType(type);
        glBegin(kPrimitives[type].mode);
        for (const TVertexPN& v : vertices) {
            if (normals)
                glNormal3f(v.nx, v.ny, v.nz);
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
    void DrawPositions(TPrimitiveType type, const std::vector<TVertexP>& vertices) override
    {
        if (static_cast<std::uint32_t>(type) >= std::size(kPrimitives))
            return;
        glBegin(kPrimitives[type].mode);
        for (const TVertexP& v : vertices)
            glVertex3f(v.x, v.y, v.z);
        glEnd();
    }
    void DrawPositionsTexCoords(TPrimitiveType type, const std::vector<TVertexPCT>& vertices) override
    {
        if (static_cast<std::uint32_t>(type) >= std::size(kPrimitives))
            return;
        glBegin(kPrimitives[type].mode);
        for (const TVertexPCT& v : vertices) {
            glTexCoord2f(v.u, v.v);
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
    void DrawIndexedPositionsNormals(TPrimitiveType type, const std::uint16_t* indices, std::uint32_t indexBytes,
                                     const std::vector<TVertexPN>& vertices) override
    {
        if (static_cast<std::uint32_t>(type) >= std::size(kPrimitives))
            return;
        const bool normals = !IsLineType(type);
        const std::uint32_t count = indexBytes / 2;
        glBegin(kPrimitives[type].mode);
        for (std::uint32_t i = 0; i < count; ++i) {
            // The contract's bounds test: an index past the vertices ends the
            // primitive and throws.
            if (indices[i] >= vertices.size()) {
                // The primitive must be closed before the exception leaves, or OpenGL would stay
                // between glBegin and glEnd and refuse most calls.
                glEnd();
                throw std::out_of_range("invalid vector<T> subscript");
            }
            const TVertexPN& v = vertices[indices[i]];
            if (normals)
                glNormal3f(v.nx, v.ny, v.nz);
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
    void DrawIndexedUserVertices(TPrimitiveType type, const std::uint16_t* indices, std::uint32_t count,
                                 const TVertexPCT* vertices) override
    {
        // For zero, the count - 1 below would wrap to a huge unsigned number.
        if (count == 0)
            return;
        const GLuint arrayBuffer = m_arrayBinding, elementBuffer = m_elementBinding;
        // With a buffer bound, OpenGL would read the host pointers as offsets into it, so both
        // targets are cleared for the draw.
        UnbindForClientMemory(true);
        // No normals are supplied here; an array left enabled would still be read through its old
        // pointer.
        glDisableClientState(GL_NORMAL_ARRAY);
        const auto* base = reinterpret_cast<const unsigned char*>(vertices);
        const GLsizei stride = sizeof(TVertexPCT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, stride, base + offsetof(TVertexPCT, x));
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(TVertexPCT, color));
        glEnable(GL_TEXTURE_2D);
        gl.ClientActiveTexture(GL_TEXTURE0_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(TVertexPCT, u));
        if (static_cast<std::uint32_t>(type) < std::size(kPrimitives)) {
            const PrimitiveRule& rule = kPrimitives[type];
            glDrawElements(rule.mode, static_cast<GLsizei>(rule.multiplier * (count - 1) + rule.addend),
                           GL_UNSIGNED_SHORT, indices);
            // OpenGL's current colour is the last record's now.
            m_colorLit = !m_lighting;
        }
        RebindAfterClientMemory(arrayBuffer, elementBuffer);
    }
    void DrawPositionsNormalsArrays(TPrimitiveType type, const std::vector<TVertexPN>& vertices) override
    {
        const GLuint arrayBuffer = m_arrayBinding;
        // No indices are read here, so only the vertex target is cleared, and zero is passed for
        // the element buffer at the end.
        UnbindForClientMemory(false);
        const bool normals = !IsLineType(type);
        glDisableClientState(GL_COLOR_ARRAY);
        gl.ClientActiveTexture(GL_TEXTURE0_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        if (!normals)
            glDisableClientState(GL_NORMAL_ARRAY);
        // The contract's own copies of the host's records.
        const std::size_t n = vertices.size();
        // Three floats per record: record 2 fills places 6 to 8. glDrawArrays has read host memory
        // by the time it returns, so both arrays may be freed at the end of the method.
        const std::unique_ptr<float[]> positions(new float[3 * n]);
        const std::unique_ptr<float[]> normalData(normals ? new float[3 * n] : nullptr);
        glEnableClientState(GL_VERTEX_ARRAY);
        for (std::size_t i = 0; i < n; ++i) {
            const TVertexPN& v = vertices[i];
            positions[3 * i] = v.x;
            positions[3 * i + 1] = v.y;
            positions[3 * i + 2] = v.z;
            if (normals) {
                normalData[3 * i] = v.nx;
                normalData[3 * i + 1] = v.ny;
                normalData[3 * i + 2] = v.nz;
            }
        }
        if (normals) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, 0, normalData.get());
        }
        glVertexPointer(3, GL_FLOAT, 0, positions.get());
        if (static_cast<std::uint32_t>(type) < std::size(kPrimitives))
            glDrawArrays(kPrimitives[type].mode, 0, static_cast<GLsizei>(n));
        // The pointers die with the temporary arrays, so the client arrays are switched off before
        // a later draw could read them.
        glDisableClientState(GL_VERTEX_ARRAY);
        if (normals)
            glDisableClientState(GL_NORMAL_ARRAY);
        RebindAfterClientMemory(arrayBuffer, 0);
    }

    // Makes no OpenGL call: it only sets the members to black, unlit, no offset and no buffers, so
    // OpenGL must be in that state when it is called. The declaration and the index size are kept.
    void ResetCaches() override
    {
        m_color = CColor::Black;
        m_colorLit = false;
        m_lighting = false;
        m_offsetEnabled = false;
        m_arrayBinding = 0;
        m_elementBinding = 0;
    }

private:
    static bool IsLineType(TPrimitiveType type)
    {
        return type == PT_LINE_LIST || type == PT_LINE_STRIP || type == PT_LINE_LOOP;
    }
    // The draws from host memory clear the targets they read and put back
    // what they found, as the contract asks.
    void UnbindForClientMemory(bool indexed)
    {
        if (m_arrayBinding != 0)
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        if (indexed && m_elementBinding != 0)
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
    static void RebindAfterClientMemory(GLuint arrayBuffer, GLuint elementBuffer)
    {
        if (arrayBuffer != 0)
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, arrayBuffer);
        if (elementBuffer != 0)
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, elementBuffer);
    }
    // Returns false for an unknown kind and then changes nothing, so the callers skip their matrix
    // call. MATRIX_TEXTURE1 makes unit 1 active first, because the texture matrix belongs to the
    // active unit, and that unit stays active.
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
        // Reference 0 under mask 1 tests only the lowest stencil bit: a stored 3 gives 1 and
        // passes GL_NOTEQUAL, a stored 2 gives 0 and passes GL_EQUAL.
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
    GLuint m_arrayBinding = 0;    // the buffers the floor left bound, restored by the host-memory draws
    GLuint m_elementBinding = 0;
};

} // namespace

// One instance, built on the first call and kept until the program ends. Its members carry over
// from one workload to the next, which is why the state workloads call ResetCaches first.
IFloor* Floor()
{
    static CFloor floor;
    return &floor;
}

} // namespace velk_bench
