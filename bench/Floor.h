// The floor: the least any renderer interface can cost. Each operation is the
// host's arguments turned into the same OpenGL calls (a table look-up where
// the host passes an enumeration, the two values the contract caches), behind
// one virtual call. It lives in a shared library of its own, as a plug-in
// does, and is reached through a pointer the compiler cannot follow, so every
// call stays an indirect call through the vtable into another library, as the
// host's calls into the plug-in are.
#pragma once

#include "host/Color.h"
#include "host/Types.h"

#include <cstdint>
#include <vector>

namespace velk_bench {

// A vertex declaration as the floor keeps it: per stream, the elements with
// their offsets.
struct FloorElement {
    CorvaleNS::TDeclUsage usage;
    CorvaleNS::TDeclType type;
    std::uint32_t offset;
};

struct FloorDeclaration {
    std::vector<FloorElement> streams[8];
};

class IFloor {
public:
    virtual ~IFloor() = default;

    virtual void EnableDepthTest(bool enable) = 0;
    virtual void SetDepthReadOnly(bool readOnly) = 0;
    virtual void EnableCulling(bool enable) = 0;
    virtual void EnableLineSmooth(bool enable) = 0;
    virtual void SetLineWidth(float width) = 0;
    virtual void SetPointSize(float size) = 0;
    virtual void EnableStencilTest(bool enable) = 0;
    virtual void SetLight(float ambient, float diffuse, float x, float y) = 0;
    virtual void EnableLighting(bool enable) = 0;
    virtual void EnableSmoothShading(bool smooth) = 0;
    virtual void SetColor(CorvaleNS::CColor color) = 0;
    virtual void SetLineStipple(bool enable, int factor, std::uint16_t pattern) = 0;
    virtual void SetFillMode(CorvaleNS::TFillMode mode) = 0;
    virtual void SetDepthBias(float bias) = 0;
    virtual void SetPolygonOffset(float offset) = 0;
    virtual void SetPolygonOffsetFactors(float factor, float units) = 0;
    virtual void SetPolygonOffsetUniform(int offset) = 0;
    virtual void BeginStencilMask() = 0;
    virtual void ApplyStencilMask() = 0;
    virtual void BackVolumeDepth() = 0;
    virtual void BackVolumeIncrement() = 0;
    virtual void BackVolumeDecrement() = 0;
    virtual void BackVolumeResolve() = 0;
    virtual void DepthOverwrite() = 0;
    virtual void FrontVolumeDepth() = 0;
    virtual void FrontVolumeIncrement() = 0;
    virtual void FrontVolumeDecrement() = 0;
    virtual void FrontVolumeResolve() = 0;
    virtual void PushMatrix(CorvaleNS::TMatrixKind kind) = 0;
    virtual void PopMatrix(CorvaleNS::TMatrixKind kind) = 0;
    virtual void LoadMatrix(CorvaleNS::TMatrixKind kind, const double* matrix) = 0;
    virtual void MultMatrix(CorvaleNS::TMatrixKind kind, const double* matrix) = 0;
    virtual void SetBlendFunc(CorvaleNS::TBlendFactor source, CorvaleNS::TBlendFactor destination) = 0;
    virtual void SetRenderState(CorvaleNS::TRenderState state, bool value) = 0;

    virtual void SetDeclaration(const FloorDeclaration* declaration) = 0;
    virtual void SetVertexBuffer(std::uint32_t stream, std::uint32_t buffer, std::uint32_t stride,
                                 std::uint32_t firstVertex, std::uint32_t reserved) = 0;
    virtual void SetIndexBuffer(std::uint32_t buffer, std::uint32_t indexSize) = 0;
    virtual void DrawIndexedPrimitives(CorvaleNS::TPrimitiveType type, std::uint32_t firstIndex,
                                       std::uint32_t count) = 0;

    // The rest of a realistic frame: texture stages and their combiners,
    // immediate draws and draws from the host's memory. A texture is an
    // OpenGL name, 0 for none.
    virtual void SetTexture(int stage, std::uint32_t texture) = 0;
    virtual void SetTextureCombine(int stage, CorvaleNS::TCombineOp op, CorvaleNS::TCombineArg input0,
                                   CorvaleNS::TCombineArg input1, CorvaleNS::CColor constant) = 0;
    virtual void DrawPositionsNormals(CorvaleNS::TPrimitiveType type,
                                      const std::vector<CorvaleNS::TVertexPN>& vertices) = 0;
    virtual void DrawPositions(CorvaleNS::TPrimitiveType type, const std::vector<CorvaleNS::TVertexP>& vertices) = 0;
    virtual void DrawPositionsTexCoords(CorvaleNS::TPrimitiveType type,
                                        const std::vector<CorvaleNS::TVertexPCT>& vertices) = 0;
    virtual void DrawIndexedPositionsNormals(CorvaleNS::TPrimitiveType type, const std::uint16_t* indices,
                                             std::uint32_t indexBytes,
                                             const std::vector<CorvaleNS::TVertexPN>& vertices) = 0;
    virtual void DrawIndexedUserVertices(CorvaleNS::TPrimitiveType type, const std::uint16_t* indices,
                                         std::uint32_t count, const CorvaleNS::TVertexPCT* vertices) = 0;
    virtual void DrawPositionsNormalsArrays(CorvaleNS::TPrimitiveType type,
                                            const std::vector<CorvaleNS::TVertexPN>& vertices) = 0;

    // Puts the two cached values back as a fresh context has them.
    virtual void ResetCaches() = 0;
};

// The one floor object.
IFloor* Floor();

} // namespace velk_bench
