// Two texture stages and their combiners, one panel per combination, all over
// the same base texture: the base alone, modulated by a light-map texel,
// modulated by and added to a constant colour, replaced by a constant colour
// under the texture's alpha, and modulated by the primary colour.
#include "examples/Scene.h"

#include <algorithm>

namespace velk_sample {

using namespace CorvaleNS;

namespace {

// Opaque on purpose of the probes: with blending on, an alpha of 255 lets the centre reach the
// picture without any of the background mixed in.
const Rgba kBase{200, 180, 120, 255};          // the base texture's centre
const std::vector<Rgba> kLightCells = {{255, 160, 100, 255}, {120, 200, 255, 255},
                                       {255, 255, 255, 255}, {90, 90, 90, 255}};

// One panel: `setUp` changes the state that resetStages leaves, and `expected` computes the colour
// its centre must then show, so the two have to be edited together. Lambdas without captures
// convert to these pointers, which is why the light map comes in as an argument.
struct Combination {
    const char* what;
    void (*setUp)(IRenderer& r, ITextureBase* lightMap);
    Rgba (*expected)();
};

// Rounds to the nearest level, and 255 leaves a channel as it is. For kBase under light cell 0:
// 200 * 255 gives 200, 180 * 160 gives 113 and 120 * 100 gives 47.
std::uint8_t mul(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a * b + 127) / 255); }
// The sum is an int, so it is clamped to 255 before the cast could wrap it.
std::uint8_t add(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(std::min(255, a + b)); }
Rgba mul(Rgba a, Rgba b) { return {mul(a.r, b.r), mul(a.g, b.g), mul(a.b, b.b), 255}; }
Rgba add(Rgba a, Rgba b) { return {add(a.r, b.r), add(a.g, b.g), add(a.b, b.b), 255}; }
CColor colour(Rgba c) { return CColor(c.r, c.g, c.b, c.a); }

const Rgba kScale{255, 128, 64, 255};
const Rgba kOffset{40, 60, 100, 255};
const Rgba kReplace{90, 230, 160, 255};
const Rgba kPrimary{255, 110, 150, 255};

// Moves stage 1's coordinates to the middle of a cell in the two-by-two palette: cell 0 gives
// (0.25, 0.25), cell 3 gives (0.75, 0.75).
void pickCell(IRenderer& r, int cell)
{
    const Mat4 m = Translation({(cell % 2 + 0.5) / 2.0, (cell / 2 + 0.5) / 2.0, 0});
    r.LoadMatrix(MATRIX_TEXTURE1, m.data());
}

const Combination kCombinations[] = {
    {"base texture alone", [](IRenderer&, ITextureBase*) {}, [] { return kBase; }},
    {"base modulated by a light-map texel",
     [](IRenderer& r, ITextureBase* lightMap) {
         r.SetTextureCombine(1, COMBINE_COLOR_MODULATE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PREVIOUS, CColor(0xffffffffu));
         r.SetTexture(1, lightMap);
         pickCell(r, 0);
     },
     [] { return mul(kBase, kLightCells[0]); }},
    {"base modulated by a constant colour",
     [](IRenderer& r, ITextureBase* lightMap) {
         r.SetTextureCombine(1, COMBINE_COLOR_MODULATE, COMBINE_ARG_CONSTANT, COMBINE_ARG_PREVIOUS, colour(kScale));
         // Neither argument reads the light map, but resetStages turns stage 1 off by unbinding
         // its texture, so one must be bound for the combiner to run.
         r.SetTexture(1, lightMap);
     },
     [] { return mul(kBase, kScale); }},
    {"constant colour added to the base",
     [](IRenderer& r, ITextureBase* lightMap) {
         r.SetTextureCombine(1, COMBINE_COLOR_ADD, COMBINE_ARG_PREVIOUS, COMBINE_ARG_CONSTANT, colour(kOffset));
         r.SetTexture(1, lightMap);
     },
     [] { return add(kBase, kOffset); }},
    {"constant colour under the texture's alpha",
     [](IRenderer& r, ITextureBase*) {
         r.SetTextureCombine(0, COMBINE_COLOR_REPLACE, COMBINE_ARG_CONSTANT, COMBINE_ARG_TEXTURE, colour(kReplace));
         // Alpha still comes from the base texture, so the panel shows the constant colour cut to
         // the rings' round edge.
         r.SetTextureCombine(0, COMBINE_ALPHA_REPLACE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PRIMARY, colour(kReplace));
     },
     [] { return kReplace; }},
    {"base modulated by the primary colour",
     [](IRenderer& r, ITextureBase*) { r.SetColor(colour(kPrimary)); },
     [] { return mul(kBase, kPrimary); }},
};

class CombinerScene : public Scene {
public:
    CombinerScene(IRenderer& r, int width, int height) : m_r(r), m_width(width), m_height(height)
    {
        RgbaImage base = Checker(64, 8, {250, 240, 220, 255}, {150, 120, 90, 255});
        // A round edge in the alpha, for the replace panel.
        const RgbaImage rings = Rings(64, {255, 255, 255, 255}, {255, 255, 255, 255});
        // Both images must have the same number of pixels, as only the base's count bounds the
        // loop.
        for (std::size_t i = 0; i < base.pixels.size(); ++i)
            base.pixels[i].a = rings.pixels[i].a;
        // Must follow the alpha copy, which would otherwise overwrite the centre's opaque alpha
        // that the probes depend on.
        base.FillCentre(20, kBase);
        m_base.reset(MakeTexture(r, base, PXF_A8R8G8B8, false));
        m_lightMap.reset(MakeTexture(r, Palette(2, 4, kLightCells), PXF_A8R8G8B8, false));
    }

    void Draw(float) override
    {
        IRenderer& r = m_r;
        BeginFlatFrame(r, 24, 24, 30, true, m_width, m_height);
        for (std::size_t i = 0; i < std::size(kCombinations); ++i) {
            // Without this a panel would inherit the one before: the last would still have stage 0
            // replacing the colour with kReplace.
            resetStages();
            kCombinations[i].setUp(r, m_lightMap.get());
            r.SetTexture(0, m_base.get());
            const Cell c = cell(i);
            DrawTexturedRect(r, c.x, c.y, c.side, c.side);
        }
        resetStages();
        r.SetTexture(0, nullptr);
        r.SetRenderState(RS_BLEND, false);
        r.EnableDepthTest(true);
    }

    std::vector<ColourProbe> ColourProbes() const override
    {
        std::vector<ColourProbe> probes;
        for (std::size_t i = 0; i < std::size(kCombinations); ++i) {
            const Cell c = cell(i);
            // Cells measure y from the bottom and probes from the top, hence the flip. In a 600 by
            // 400 picture, panel 0 has its centre at (100, 300) and is probed at (100, 99).
            probes.push_back({kCombinations[i].what, static_cast<int>(c.x + c.side / 2),
                              m_height - 1 - static_cast<int>(c.y + c.side / 2), kCombinations[i].expected(), 3});
        }
        return probes;
    }

private:
    // Stage 0 modulates texture and primary colour, as without a combiner;
    // stage 1 is off and its texture matrix the identity.
    void resetStages()
    {
        IRenderer& r = m_r;
        const CColor white(0xffffffffu);
        r.SetTextureCombine(0, COMBINE_COLOR_MODULATE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PRIMARY, white);
        r.SetTextureCombine(0, COMBINE_ALPHA_MODULATE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PRIMARY, white);
        r.LoadMatrix(MATRIX_TEXTURE1, Mat4::Identity().data());
        r.SetTexture(1, nullptr);
        // White is neutral when modulated, so the first panel shows the base texture's own
        // colours.
        r.SetColor(white);
    }

    struct Cell {
        double x, y, side;
    };

    // Three panels a row, two rows, from the top left.
    Cell cell(std::size_t index) const
    {
        const double w = m_width / 3.0, h = m_height / 2.0;
        const double side = std::min(w, h) * 0.8;
        const int column = static_cast<int>(index % 3), row = static_cast<int>(index / 3);
        return {column * w + (w - side) / 2, m_height - (row + 1) * h + (h - side) / 2, side};
    }

    // Kept as a reference and used by each Draw, so the renderer must outlive the scene.
    IRenderer& m_r;
    int m_width;
    int m_height;
    TexturePtr m_base, m_lightMap;
};

} // namespace

std::unique_ptr<Scene> MakeCombinerScene(IRenderer& renderer, int width, int height)
{
    return std::make_unique<CombinerScene>(renderer, width, height);
}

} // namespace velk_sample
