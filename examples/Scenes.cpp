/*
 * Maps scene names to their factories and gives the scenes shared drawing helpers. A lookup walks
 * the table in order and returns a pointer into it, or null when no name matches exactly. The
 * helpers set up a pixel space whose origin is the lower left corner, while Project returns rows
 * counted from the top, so code that mixes the two has to flip y.
 */
#include "examples/Scene.h"

#include <cmath>

namespace velk_sample {

using namespace CorvaleNS;

const std::vector<SceneInfo>& AllScenes()
{
    // Built on the first call and kept until the program ends, so the pointers FindScene returns
    // stay valid.
    static const std::vector<SceneInfo> kScenes = {
        {"full", "a lit room: buffered floor and walls with S3TC textures and a light map, a lit box "
                 "casting a stencil shadow, glass, a wireframe overlay, lines and points",
         &MakeFullScene},
        {"shadows", "stencil shadow volumes through the front and back presets, and a stencil mask",
         &MakeShadowScene},
        {"textures", "one panel per pixel format, mipmapped, with partial updates", &MakeTextureScene},
        {"combiners", "two texture stages combined: modulate, add, replace, constant colours",
         &MakeCombinerScene},
        {"primitives", "the eight primitive types through buffered, immediate and user-memory draws",
         &MakePrimitiveScene},
    };
    return kScenes;
}

const SceneInfo* FindScene(const std::string& name)
{
    for (const SceneInfo& info : AllScenes())
        if (name == info.name)
            return &info;
    return nullptr;
}

// Overwrites both matrices, so a caller that still needs its own must push or reload them.
void UsePixelSpace(IRenderer& renderer, int width, int height)
{
    renderer.LoadMatrix(MATRIX_PROJECTION, Ortho(0, width, 0, height, -10, 10).data());
    renderer.LoadMatrix(MATRIX_MODELVIEW, Mat4::Identity().data());
}

void BeginFlatFrame(IRenderer& renderer, int red, int green, int blue, bool blend, int width, int height)
{
    renderer.SetClearColor(red, green, blue, 255);
    renderer.Clear();
    renderer.EnableLighting(false);
    renderer.EnableDepthTest(false);
    renderer.EnableCulling(false);
    renderer.SetRenderState(RS_BLEND, blend);
    if (blend)
        renderer.SetBlendFunc(BF_SRC_ALPHA, BF_ONE_MINUS_SRC_ALPHA);
    UsePixelSpace(renderer, width, height);
}

PixelPoint Project(const Mat4& projectionView, Vec3 point, int width, int height)
{
    const Vec3 ndc = TransformPoint(projectionView, point);
    const double x = (ndc.x + 1) / 2 * width;
    const double y = (ndc.y + 1) / 2 * height;
    // In a 640 by 480 picture the ndc origin gives x 320 and y 240, hence row 479 - 240 = 239. An
    // ndc x or y of exactly 1 lands one pixel outside the picture.
    return {static_cast<int>(std::floor(x)), height - 1 - static_cast<int>(std::floor(y))};
}

void DrawTexturedRect(IRenderer& renderer, double x, double y, double w, double h, double z)
{
    const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const std::uint32_t white = renderer.ConvertColor(CColor(0xffffffffu));
    // v is 0 along the top edge and 1 along the bottom, against the upward y of the pixel space.
    const std::vector<TVertexPCT> quad = {
        {fx, fy, fz, white, 0.0f, 1.0f},
        {fx + fw, fy, fz, white, 1.0f, 1.0f},
        {fx + fw, fy + fh, fz, white, 1.0f, 0.0f},
        {fx, fy + fh, fz, white, 0.0f, 0.0f},
    };
    renderer.DrawPositionsTexCoords(PT_QUAD_LIST, quad);
}

} // namespace velk_sample
