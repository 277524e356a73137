// Stencil shadows through the front-volume presets: the scene lit only by the
// ambient term, the volume counted in the stencil buffer, then the scene drawn
// again fully lit where the count is even. A corner shows the stencil mask
// pair: a disc written into the stencil, a band drawn everywhere else.
#include "examples/Scene.h"
#include "examples/Solid.h"

#include <cmath>

namespace velk_sample {

using namespace CorvaleNS;

namespace {

const Vec3 kToLight{0.9, 1.5, 1.0};
const Vec3 kCasterCentre{-0.3, 1.2, 0.0};
const double kFloor = 4.0;   // half size of the floor square

class ShadowScene : public Scene {
public:
    ShadowScene(IRenderer& r, int width, int height) : m_r(r), m_width(width), m_height(height)
    {
        m_projection = Perspective(50, static_cast<double>(width) / height, 0.5, 50);
        m_view = LookAt({0, 5.5, 6.5}, {0, 0.3, -0.6}, {0, 1, 0});
    }

    void Draw(float phase) override
    {
        IRenderer& r = m_r;
        r.SetClearColor(70, 80, 100, 255);
        r.Clear();
        r.EnableCulling(false);
        r.EnableStencilTest(false);
        r.SetRenderState(RS_BLEND, false);
        r.SetDepthReadOnly(false);
        r.LoadMatrix(MATRIX_PROJECTION, m_projection.data());
        r.LoadMatrix(MATRIX_MODELVIEW, m_view.data());

        const Solid caster = casterAt(phase);

        // 1. Ambient only: what the shadow will leave.
        r.EnableLighting(true);
        r.SetLight(0.25f, 0.0f, static_cast<float>(kToLight.x), static_cast<float>(kToLight.y));
        drawSolids(caster);

        // 2. Depth is there from the ambient pass; count the volume's faces.
        r.EnableLighting(false);
        r.FrontVolumeDepth();
        r.EnableCulling(true);
        const std::vector<TVertexP> volume = ShadowVolume(caster, kToLight, 30);
        r.FrontVolumeIncrement();
        r.DrawPositions(PT_TRIANGLE_LIST, volume);
        r.FrontVolumeDecrement();
        r.DrawPositions(PT_TRIANGLE_LIST, volume);

        // 3. Fully lit where the count is even. The resolve turns the depth
        // test off, so the solids go back to front, the floor first; culling
        // keeps the caster's far faces away.
        r.FrontVolumeResolve();
        r.EnableLighting(true);
        r.SetLight(0.25f, 0.85f, static_cast<float>(kToLight.x), static_cast<float>(kToLight.y));
        r.EnableDepthTest(false);   // EnableLighting switched it back on
        drawSolids(caster);
        r.EnableCulling(false);
        r.EnableStencilTest(false);
        r.EnableDepthTest(true);
        r.EnableLighting(false);

        drawMaskCorner();
    }

    std::vector<ContrastProbe> ContrastProbes() const override
    {
        const Vec3 shadowed = kCasterCentre - kToLight * (kCasterCentre.y / kToLight.y);
        const Mat4 pv = m_projection * m_view;
        const PixelPoint dark = Project(pv, shadowed, m_width, m_height);
        const PixelPoint light = Project(pv, {2.5, 0, 2.0}, m_width, m_height);
        return {{"caster's shadow on the floor against the lit floor", dark.x, dark.y, light.x, light.y, 40}};
    }

    std::vector<ColourProbe> ColourProbes() const override
    {
        // The band of the stencil mask, and the hole the disc keeps in it.
        const int unit = std::max(1, m_height / 6);
        return {{"stencil band", unit / 4, unit / 2, {230, 200, 60, 255}, 2},
                {"clear colour in the stencil hole", 3 * unit / 4, 3 * unit / 4, {70, 80, 100, 255}, 2}};
    }

private:
    Solid casterAt(float phase) const
    {
        const double angle = std::fmod(15.0 + 360.0 * phase, 360.0);
        return Transformed(Box({0.7, 0.45, 0.5}), Translation(kCasterCentre) * Rotation(angle, {0, 1, 0}));
    }

    void drawSolids(const Solid& caster)
    {
        IRenderer& r = m_r;
        const float f = static_cast<float>(kFloor);
        // Two triangles facing up, counter-clockwise seen from above.
        const std::vector<TVertexPN> floor = {{-f, 0, f, 0, 1, 0}, {f, 0, f, 0, 1, 0}, {f, 0, -f, 0, 1, 0},
                                              {-f, 0, f, 0, 1, 0}, {f, 0, -f, 0, 1, 0}, {-f, 0, -f, 0, 1, 0}};
        r.SetColor(CColor(210, 210, 200, 255));
        r.DrawPositionsNormals(PT_TRIANGLE_LIST, floor);
        r.SetColor(CColor(70, 110, 220, 255));
        const std::vector<TVertexPN> triangles = Triangles(caster);
        std::vector<std::uint16_t> indices(triangles.size());
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<std::uint16_t>(i);
        r.DrawIndexedPositionsNormals(PT_TRIANGLE_LIST, indices.data(),
                                      static_cast<std::uint32_t>(indices.size() * 2), triangles);
    }

    void drawMaskCorner()
    {
        IRenderer& r = m_r;
        r.PushMatrix(MATRIX_PROJECTION);
        UsePixelSpace(r, m_width, m_height);
        const int unit = std::max(1, m_height / 6);
        const float top = static_cast<float>(m_height);
        const float u = static_cast<float>(unit);

        // Over the picture, whatever depth it left there.
        r.EnableDepthTest(false);
        r.ClearStencil();
        r.EnableStencilTest(true);
        r.BeginStencilMask();
        std::vector<TVertexP> disc = {{u * 0.75f, top - u * 0.75f, 0}};
        for (int i = 0; i <= 24; ++i) {
            const double a = 2 * kPi * i / 24;
            disc.push_back({static_cast<float>(u * 0.75 + u * 0.4 * std::cos(a)),
                            static_cast<float>(top - u * 0.75 + u * 0.4 * std::sin(a)), 0});
        }
        r.DrawPositions(PT_TRIANGLE_FAN, disc);
        r.ApplyStencilMask();
        r.SetColor(CColor(230, 200, 60, 255));
        r.DrawPositions(PT_QUAD_LIST, {{0, top - 1.5f * u, 0}, {1.5f * u, top - 1.5f * u, 0}, {1.5f * u, top, 0}, {0, top, 0}});
        r.EnableStencilTest(false);
        r.EnableDepthTest(true);
        r.PopMatrix(MATRIX_PROJECTION);
        r.LoadMatrix(MATRIX_MODELVIEW, m_view.data());
    }

    IRenderer& m_r;
    int m_width;
    int m_height;
    Mat4 m_projection;
    Mat4 m_view;
};

} // namespace

std::unique_ptr<Scene> MakeShadowScene(IRenderer& renderer, int width, int height)
{
    return std::make_unique<ShadowScene>(renderer, width, height);
}

} // namespace velk_sample
