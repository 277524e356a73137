#pragma once

#include "host/Color.h"
#include "host/Export.h"
#include "host/Geometry.h"
#include "host/Resources.h"
#include "host/Types.h"
#include "platform/Win32.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace CorvaleNS {

#pragma pack(push, 1)

// The engine's renderer. The order of the virtual operations is the binary
// interface between the engine and its renderer plug-ins: never reorder it.
class CORVALE_API IRenderer {
public:
    IRenderer();
    virtual ~IRenderer();                                                    // slot 0

    // Fills the headers of an uncompressed 24-bit bottom-up BMP of that size.
    virtual void CreerEnteteBmp(int width, int height, BITMAPFILEHEADER& fileHeader,
                                BITMAPINFOHEADER& infoHeader);               // slot 1
    virtual void Shutdown() = 0;                                             // 2
    virtual void CaptureBmp(const char* fileName) = 0;                       // 3
    virtual void CapturePpm(const char* fileName) = 0;                       // 4
    // CreateContext, then DetectCapabilities; CreateContext's result.
    virtual bool Initialize(HDC& deviceContext, std::int32_t mode);          // 5
    virtual bool CreateContext(HDC& deviceContext, std::int32_t mode) = 0;   // 6
    virtual void SetClearColor(int red, int green, int blue, int alpha) = 0; // 7
    virtual void GetPixel(int x, int y, CColor& color) = 0;                  // 8
    virtual void EnableDepthTest(bool enable) = 0;                           // 9
    virtual void SetDepthReadOnly(bool readOnly) = 0;                        // 10
    virtual void EnableCulling(bool enable) = 0;                             // 11
    virtual void EnableLineSmooth(bool enable) = 0;                          // 12
    virtual void SetLineWidth(float width) = 0;                              // 13
    virtual void SetPointSize(float size) = 0;                               // 14
    virtual void EnableStencilTest(bool enable) = 0;                         // 15
    virtual void SetLight(float ambient, float diffuse, float x, float y) = 0; // 16
    virtual void EnableLighting(bool enable) = 0;                            // 17
    virtual void EnableSmoothShading(bool smooth) = 0;                       // 18
    virtual void SetColor(CColor color) = 0;                                 // 19
    virtual void SetLineStipple(bool enable, int factor, std::uint16_t pattern) = 0; // 20
    virtual void SetFillMode(TFillMode mode) = 0;                            // 21
    virtual void SetDepthBias(float bias) = 0;                               // 22
    virtual void SetPolygonOffset(float offset) = 0;                         // 23
    virtual void SetPolygonOffsetFactors(float factor, float units) = 0;     // 24
    virtual void SetPolygonOffsetUniform(int offset) = 0;                    // 25
    virtual void ClearStencil() = 0;                                         // 26
    virtual void BeginStencilMask() = 0;                                     // 27
    virtual void ApplyStencilMask() = 0;                                     // 28
    virtual void BackVolumeDepth() = 0;                                      // 29
    virtual void BackVolumeIncrement() = 0;                                  // 30
    virtual void BackVolumeDecrement() = 0;                                  // 31
    virtual void BackVolumeResolve() = 0;                                    // 32
    virtual void DepthOverwrite() = 0;                                       // 33
    virtual void FrontVolumeDepth() = 0;                                     // 34
    virtual void FrontVolumeIncrement() = 0;                                 // 35
    virtual void FrontVolumeDecrement() = 0;                                 // 36
    virtual void FrontVolumeResolve() = 0;                                   // 37
    virtual void SetViewport(int width, int height) = 0;                     // 38
    virtual std::string GetDescription() = 0;                                // 39
    virtual void Clear() = 0;                                                // 40
    virtual void Present() = 0;                                              // 41
    virtual void SetVertexBuffer(std::uint32_t stream, IBufferBase* buffer, std::uint32_t stride,
                                 std::uint32_t firstVertex, std::uint32_t reserved) = 0; // 42
    virtual void SetIndexBuffer(IBufferBase* buffer, std::uint32_t indexSize) = 0; // 43
    virtual void SetDeclaration(IDeclaration* declaration) = 0;              // 44
    virtual void DrawPrimitives(TPrimitiveType type, std::uint32_t firstVertex,
                                std::uint32_t count) = 0;                    // 45
    virtual void DrawPositionsNormals(TPrimitiveType type, const std::vector<TVertexPN>& vertices) = 0; // 46
    virtual void DrawPositions(TPrimitiveType type, const std::vector<TVertexP>& vertices) = 0; // 47
    virtual void DrawPositionsTexCoords(TPrimitiveType type, const std::vector<TVertexPCT>& vertices) = 0; // 48
    virtual void DrawIndexedPrimitives(TPrimitiveType type, std::uint32_t firstIndex,
                                       std::uint32_t count) = 0;             // 49
    virtual void DrawIndexedPositionsNormals(TPrimitiveType type, const std::uint16_t* indices,
                                             std::uint32_t indexBytes,
                                             const std::vector<TVertexPN>& vertices) = 0; // 50
    virtual void DrawIndexedPositions(TPrimitiveType type, const std::uint16_t* indices,
                                      std::uint32_t indexBytes,
                                      const std::vector<TVertexP>& vertices) = 0; // 51
    virtual void DrawIndexedPositionsTexCoords(TPrimitiveType type, const std::uint16_t* indices,
                                               std::uint32_t indexBytes,
                                               const std::vector<TVertexPCT>& vertices) = 0; // 52
    virtual void DrawIndexedUserVertices(TPrimitiveType type, const std::uint16_t* indices,
                                         std::uint32_t count, const TVertexPCT* vertices) = 0; // 53
    virtual void PushMatrix(TMatrixKind kind) = 0;                           // 54
    virtual void PopMatrix(TMatrixKind kind) = 0;                            // 55
    virtual void LoadMatrix(TMatrixKind kind, const double* matrix) = 0;     // 56
    virtual void MultMatrix(TMatrixKind kind, const double* matrix) = 0;     // 57
    virtual void GetMatrix(TMatrixKind kind, double* matrix) = 0;            // 58
    virtual std::uint32_t ConvertColor(const CColor& color) = 0;             // 59
    virtual void SetTexture(int stage, ITextureBase* texture) = 0;           // 60
    virtual void BindTexture(int stage, ITextureBase* texture) = 0;          // 61
    virtual ITextureBase* CreateTexture(const CVector2<int>& size, TPixelFormat format,
                                        std::uint32_t flags) = 0;            // 62
    virtual void SetBlendFunc(TBlendFactor source, TBlendFactor destination) = 0; // 63
    virtual void SetTextureCombine(int stage, TCombineOp op, TCombineArg input0, TCombineArg input1,
                                   const CColor& constant) = 0;              // 64
    virtual void SetRenderState(TRenderState state, bool value) = 0;         // 65
    virtual void DetectCapabilities() = 0;                                   // 66
    virtual IBufferBase* CreateVertexBuffer(std::uint32_t count, std::uint32_t stride,
                                            std::uint32_t usage) = 0;        // 67
    virtual IBufferBase* CreateIndexBuffer(std::uint32_t count, std::uint32_t stride,
                                           std::uint32_t usage) = 0;         // 68
    virtual IDeclaration* CreateDeclaration(const TDeclarationElement* elements,
                                            std::uint32_t count) = 0;        // 69
    virtual void DrawPositionsNormalsArrays(TPrimitiveType type,
                                            const std::vector<TVertexPN>& vertices) = 0; // 70

    // False for a capability the map does not hold.
    bool HasCapability(TCapability capability) const;
    // The host may state a capability itself (to take a driver's fallback paths).
    void SetCapability(TCapability capability, bool value);

    // The renderer the engine drives: Change hands a new one over (deleting a
    // different one held before), Destroy deletes it, Get returns it (null
    // before Change and after Destroy).
    static void Change(IRenderer* renderer);
    static void Destroy();
    static IRenderer* Get();

protected:
    std::map<TCapability, bool> m_capabilities;

private:
    unsigned char m_reserved = 0;
};

#pragma pack(pop)

} // namespace CorvaleNS
