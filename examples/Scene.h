// The sample's scenes: each one a small class that creates its resources
// through IRenderer, draws a frame when asked, and says which regions of its
// picture a check can rely on.
#pragma once

#include "examples/Images.h"
#include "examples/Math.h"
#include "host/Corvale.h"

#include <memory>
#include <string>
#include <vector>

namespace velk_sample {

// A pixel whose colour the scene knows from its data alone (a texture's
// centre texel, a primitive's colour): x from the left, y from the top.
struct ColourProbe {
    std::string what;
    int x = 0;
    int y = 0;
    Rgba colour;
    int tolerance = 0;
};

// Two pixels of which the first must be darker than the second by at least
// `margin` levels (mean of the channels): a shadow against the lit floor.
struct ContrastProbe {
    std::string what;
    int darkX = 0, darkY = 0;
    int lightX = 0, lightY = 0;
    int margin = 0;
};

class Scene {
public:
    virtual ~Scene() = default;
    // Draws one frame (Clear included, Present not). `phase` runs from 0 to 1
    // over a run; 0 and 1 give the same picture, so the last frame of any
    // run is the reference picture.
    virtual void Draw(float phase) = 0;
    virtual std::vector<ColourProbe> ColourProbes() const { return {}; }
    virtual std::vector<ContrastProbe> ContrastProbes() const { return {}; }
};

struct SceneInfo {
    const char* name;
    const char* summary;
    std::unique_ptr<Scene> (*create)(CorvaleNS::IRenderer& renderer, int width, int height);
};

// The full scene first, then one scene per subsystem.
const std::vector<SceneInfo>& AllScenes();
const SceneInfo* FindScene(const std::string& name);

// Makers, one per scene file.
std::unique_ptr<Scene> MakeFullScene(CorvaleNS::IRenderer& renderer, int width, int height);
std::unique_ptr<Scene> MakeShadowScene(CorvaleNS::IRenderer& renderer, int width, int height);
std::unique_ptr<Scene> MakeTextureScene(CorvaleNS::IRenderer& renderer, int width, int height);
std::unique_ptr<Scene> MakeCombinerScene(CorvaleNS::IRenderer& renderer, int width, int height);
std::unique_ptr<Scene> MakePrimitiveScene(CorvaleNS::IRenderer& renderer, int width, int height);

// Helpers the scenes share.

// Projection and model-view for drawing in window pixels, origin bottom left.
void UsePixelSpace(CorvaleNS::IRenderer& renderer, int width, int height);

// The start of a flat frame in window pixels: cleared to the colour, no
// lighting, depth test or culling, blending on (source alpha over) or off.
void BeginFlatFrame(CorvaleNS::IRenderer& renderer, int red, int green, int blue, bool blend, int width,
                    int height);

// Where a world point lands in the picture (x from the left, y from the top).
struct PixelPoint {
    int x = 0;
    int y = 0;
};
PixelPoint Project(const Mat4& projectionView, Vec3 point, int width, int height);

// A textured rectangle in the current space, texture coordinates 0..1 with
// v = 0 at the top row of the image. Drawn with DrawPositionsTexCoords.
void DrawTexturedRect(CorvaleNS::IRenderer& renderer, double x, double y, double w, double h, double z = 0);

// Textures and buffers the scenes own, deleted as the host deletes them.
struct TextureDeleter {
    void operator()(CorvaleNS::ITextureBase* texture) const { delete texture; }
};
using TexturePtr = std::unique_ptr<CorvaleNS::ITextureBase, TextureDeleter>;
struct BufferDeleter {
    void operator()(CorvaleNS::IBufferBase* buffer) const { delete buffer; }
};
using BufferPtr = std::unique_ptr<CorvaleNS::IBufferBase, BufferDeleter>;
struct DeclarationDeleter {
    void operator()(CorvaleNS::IDeclaration* declaration) const { delete declaration; }
};
using DeclarationPtr = std::unique_ptr<CorvaleNS::IDeclaration, DeclarationDeleter>;

} // namespace velk_sample
