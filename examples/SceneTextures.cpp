// One panel per host pixel format, three by three: each texture is made from
// a procedural picture, mipmapped, uploaded whole, then its centre square is
// written again through a partial update. The uncompressed 32-bit texture
// takes the path of a driver without automatic mipmaps (GLU rebuilds them).
#include "examples/Scene.h"

#include <algorithm>
#include <cmath>

namespace velk_sample {

using namespace CorvaleNS;

namespace {

struct Panel {
    TPixelFormat format;
    Rgba inner, outer;   // the ring colours
    Rgba centre;         // the centre square, written by the partial update
};

const Panel kPanels[] = {
    {PXF_L8, {255, 255, 255, 255}, {40, 40, 40, 255}, {200, 200, 200, 255}},
    {PXF_A8L8, {230, 230, 230, 255}, {60, 60, 60, 255}, {30, 30, 30, 255}},
    {PXF_A1R5G5B5, {255, 200, 120, 255}, {120, 40, 0, 255}, {248, 120, 0, 255}},
    {PXF_A4R4G4B4, {180, 255, 255, 255}, {0, 60, 120, 255}, {0, 204, 255, 255}},
    {PXF_R8G8B8, {255, 160, 200, 255}, {90, 0, 40, 255}, {220, 30, 120, 255}},
    {PXF_A8R8G8B8, {180, 255, 180, 255}, {0, 80, 20, 255}, {40, 200, 60, 255}},
    {PXF_DXTC1, {255, 255, 200, 255}, {110, 90, 0, 255}, {248, 228, 40, 255}},
    {PXF_DXTC3, {220, 190, 255, 255}, {50, 0, 100, 255}, {152, 60, 232, 255}},
    {PXF_DXTC5, {180, 220, 255, 255}, {0, 30, 110, 255}, {32, 120, 248, 255}},
};
constexpr int kSize = 48;
constexpr int kCentre = 16;

class TextureScene : public Scene {
public:
    TextureScene(IRenderer& r, int width, int height) : m_r(r), m_width(width), m_height(height)
    {
        for (const Panel& panel : kPanels) {
            RgbaImage image = Rings(kSize, panel.inner, panel.outer);
            image.FillCentre(kCentre, {0, 0, 0, 255});
            const bool viaGlu = panel.format == PXF_A8R8G8B8;
            const bool automatic = r.HasCapability(CapGenerateMipmap);
            if (viaGlu)
                r.SetCapability(CapGenerateMipmap, false);
            ITextureBase* texture = MakeTexture(r, image, panel.format, true);
            if (viaGlu)
                r.SetCapability(CapGenerateMipmap, automatic);
            image.FillCentre(kCentre, panel.centre);
            const int at = (kSize - kCentre) / 2;
            if (texture != nullptr)
                UpdateTexture(*texture, image, CRectangle(at, at, kCentre, kCentre));
            m_textures.emplace_back(texture);
        }
    }

    void Draw(float) override
    {
        IRenderer& r = m_r;
        BeginFlatFrame(r, 96, 96, 96, true, m_width, m_height);
        r.SetColor(CColor(255, 255, 255, 255));
        for (std::size_t i = 0; i < m_textures.size(); ++i) {
            const Cell c = cell(i);
            r.SetTexture(0, m_textures[i].get());
            DrawTexturedRect(r, c.x, c.y, c.side, c.side);
        }
        r.SetTexture(0, nullptr);
        r.SetRenderState(RS_BLEND, false);
        r.EnableDepthTest(true);
    }

    std::vector<ColourProbe> ColourProbes() const override
    {
        std::vector<ColourProbe> probes;
        for (std::size_t i = 0; i < std::size(kPanels); ++i) {
            const Cell c = cell(i);
            const TPixelFormat format = kPanels[i].format;
            const int x = static_cast<int>(c.x + c.side / 2);
            const int y = m_height - 1 - static_cast<int>(c.y + c.side / 2);
            probes.push_back({std::string("centre texel of the ") + FormatName(format) + " texture", x, y,
                              StoredColour(kPanels[i].centre, format), CImage::IsCompressed(format) ? 6 : 2});
        }
        return probes;
    }

private:
    struct Cell {
        double x, y, side;   // lower left corner and side, in pixels
    };

    // Panels row by row from the top left, each a whole number of pixels per
    // texel on whole pixels: every pixel then samples texel centres, which
    // every rasterizer filters alike.
    Cell cell(std::size_t index) const
    {
        const double w = m_width / 3.0, h = m_height / 3.0;
        const double side = kSize * std::max(1.0, std::floor(std::min(w, h) * 0.8 / kSize));
        const int column = static_cast<int>(index % 3), row = static_cast<int>(index / 3);
        return {std::floor(column * w + (w - side) / 2), std::floor(m_height - (row + 1) * h + (h - side) / 2), side};
    }

    IRenderer& m_r;
    int m_width;
    int m_height;
    std::vector<TexturePtr> m_textures;
};

} // namespace

std::unique_ptr<Scene> MakeTextureScene(IRenderer& renderer, int width, int height)
{
    return std::make_unique<TextureScene>(renderer, width, height);
}

} // namespace velk_sample
