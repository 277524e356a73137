// Workload: a realistic frame. What a game's frame asks of the renderer in
// one go, so that the costs where operations meet are measured too: buffered
// meshes with their matrices, texture stages and combiners, lit immediate
// objects and client-array draws, decals on a polygon offset, a stencil
// shadow pass with the volume presets, particles as points and small quads,
// and text as many small textured quads, some of it from the host's own
// records. The same frame script runs three ways: through IRenderer, as the
// raw OpenGL calls, and through the floor.
#include "Floor.h"
#include "RawOps.h"
#include "Session.h"

#include <array>
#include <cstring>
#include <vector>

namespace velk_bench {

using namespace CorvaleNS;

namespace {

constexpr int kMeshes = 600;         // opaque buffered meshes
constexpr int kDetailEvery = 4;      // every fourth mesh has a detail stage
constexpr int kLitObjects = 20;      // immediate lit objects
constexpr int kIndexedObjects = 10;  // indexed immediate objects
constexpr int kArrayObjects = 5;     // client-array objects
constexpr int kDecals = 40;
// The volumes borrow the buffers of the first meshes, so this must not exceed kMeshes.
constexpr int kVolumes = 16;         // shadow volumes, drawn twice each
constexpr int kPointEmitters = 4;
constexpr int kPointsEach = 250;
constexpr int kSpriteEmitters = 8;
constexpr int kSpritesEach = 50;
constexpr int kTextLines = 40;
constexpr int kGlyphsALine = 32;
constexpr int kLabels = 10;          // text from the host's coloured records
constexpr int kGlyphsALabel = 16;
// The texture arrays below hold these first, then detail, decal, particle and font, which is why
// they are sized kSurfaceTextures + 4.
constexpr int kSurfaceTextures = 4;

// RawResources and RawWay name the byte offsets of this layout as numbers: 0 for the position, 12
// for the normal, 24 for the texture coordinates. A change of the field order has to be carried
// over to them.
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
constexpr std::uint32_t kStride = sizeof(MeshVertex);
static_assert(kStride == 32, "position, normal, texture coordinates");

constexpr TDeclarationElement kMeshElements[] = {
    {0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3},
    {0, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3},
    {0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2},
};
// The shadow volumes read the positions of the same buffers.
constexpr TDeclarationElement kVolumeElements[] = {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3}};

using Matrix = std::array<double, 16>;

// Column-major order, as OpenGL takes it: the offset sits in elements 12 to 14, the last column.
Matrix Translation(double x, double y, double z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The -1 in element 11 makes w equal to -z, which gives the perspective. From -1.002 and -0.2 the
// near plane comes out at about 0.1 and the far plane at 100: at z = -100, clip z is 100.2 - 0.2 =
// 100, equal to w.
constexpr Matrix kProjection = {1.2, 0, 0, 0, 0, 1.6, 0, 0, 0, 0, -1.002, -1, 0, 0, -0.2, 0};
// Tilts the scene about the x axis by roughly ten degrees, then moves it 2 down and 30 away, so
// the world's origin lands at z = -30.
constexpr Matrix kView = {1, 0, 0, 0, 0, 0.98, -0.17, 0, 0, 0.17, 0.98, 0, 0, -2, -30, 1};
// Maps pixels of a 1920x1080 screen to clip space with the origin at the lower left: x = 0 goes to
// -1, 960 to 0 and 1920 to 1.
constexpr Matrix kOrtho = {2.0 / 1920, 0, 0, 0, 0, 2.0 / 1080, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};

// Colours the frame sets; each SetColor names another colour than the one
// before it, so that no way's colour cache drops a call another way makes.
constexpr int kPalette = 8;
// The loops in Frame cycle through entries 0 to 5 with % 6. The entry for the shadow has alpha
// 128, so the quad that uses it covers about half of what lies below.
const CColor kColors[kPalette] = {CColor(200, 60, 60),  CColor(60, 200, 60),  CColor(60, 60, 200),
                                  CColor(200, 200, 60), CColor(60, 200, 200), CColor(200, 60, 200),
                                  CColor(120, 120, 120, 180), CColor(20, 20, 20, 128)};
constexpr int kShadowColor = 7;

// The host's geometry, the same for every way.
struct Geometry {
    std::vector<MeshVertex> cubeVertices;
    std::vector<std::uint16_t> cubeIndices;
    std::vector<TVertexPN> cubePN;          // the cube's 24 vertices for the indexed immediate draws
    std::vector<TVertexPN> litObject;       // 36 vertices, a triangle list
    std::vector<TVertexPN> arrayObject;     // 120 vertices, a triangle list
    // The same 120 vertices split into one array of positions and one of normals;
    // RawWay::DrawPositionsNormalsArrays reads these instead of the vector it is given.
    std::vector<float> arrayPositions;      // arrayObject as separate arrays (raw's)
    std::vector<float> arrayNormals;
    std::vector<TVertexPCT> decals[kDecals];
    std::vector<TVertexP> screenQuad;
    std::vector<TVertexP> points[kPointEmitters];
    std::vector<TVertexPCT> sprites[kSpriteEmitters];
    std::vector<TVertexPCT> lines[kTextLines];
    std::vector<TVertexPCT> labels[kLabels];
    std::vector<std::uint16_t> labelIndices;
    std::vector<Matrix> meshModels, objectModels, volumeModels;
    // kColors as floats, converted here so that the raw way does no conversion inside the timed
    // loop.
    GLfloat rgba[kPalette][4];

    // The order of the steps matters: the indices and cubePN come first, litObject is expanded
    // from them, arrayObject is cut from litObject, and the separate arrays are split from
    // arrayObject.
    Geometry()
    {
        const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (int face = 0; face < 6; ++face) {
            const float* fn = n[face];
            for (int corner = 0; corner < 4; ++corner) {
                // Bit 0 of corner chooses a and bit 1 chooses b; the same bits choose u and v
                // below, so corner 3 has both offsets at 0.5 and texture coordinates (1, 1).
                const float a = (corner & 1) ? 0.5f : -0.5f;
                const float b = (corner & 2) ? 0.5f : -0.5f;
                MeshVertex v{};
                // Exactly one component of the normal is nonzero. It puts the face's plane at plus
                // or minus 0.5, and a and b span the other two axes.
                if (fn[0] != 0) { v.x = fn[0] * 0.5f; v.y = a; v.z = b; }
                else if (fn[1] != 0) { v.x = a; v.y = fn[1] * 0.5f; v.z = b; }
                else { v.x = a; v.y = b; v.z = fn[2] * 0.5f; }
                v.nx = fn[0]; v.ny = fn[1]; v.nz = fn[2];
                v.u = (corner & 1) ? 1.0f : 0.0f;
                v.v = (corner & 2) ? 1.0f : 0.0f;
                cubeVertices.push_back(v);
                // The same vertex without texture coordinates, in the same order, so that
                // cubeIndices is right for both vectors.
                cubePN.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz});
            }
            const std::uint16_t base = static_cast<std::uint16_t>(face * 4);
            // Triangles 0, 1, 2 and 2, 1, 3 share an edge. Face 2 starts at vertex 8 and yields 8,
            // 9, 10, 10, 9, 11.
            for (std::uint16_t i : {0, 1, 2, 2, 1, 3})
                cubeIndices.push_back(static_cast<std::uint16_t>(base + i));
        }
        // Undoes the indexing: the 24 shared vertices become 36 in drawing order, 3 for a
        // triangle.
        for (std::uint16_t i : cubeIndices)
            litObject.push_back(cubePN[i]);
        // Repeats the 36 vertices with each copy moved 1.5 along x. 120 vertices are three whole
        // cubes and 12 vertices of a fourth; k = 119 belongs to copy 3 and is shifted by 4.5. The
        // count must stay a multiple of 3 for a triangle list.
        for (int k = 0; k < 120; ++k) {
            const TVertexPN& v = litObject[static_cast<std::size_t>(k % 36)];
            const float shift = static_cast<float>(k / 36) * 1.5f;
            arrayObject.push_back({v.x + shift, v.y, v.z, v.nx, v.ny, v.nz});
        }
        for (const TVertexPN& v : arrayObject) {
            arrayPositions.insert(arrayPositions.end(), {v.x, v.y, v.z});
            arrayNormals.insert(arrayNormals.end(), {v.nx, v.ny, v.nz});
        }
        // Eight decals to a row, five rows. Decal 39 is in column 7 of row 4, so it starts at x =
        // 3, y = 2.
        for (int d = 0; d < kDecals; ++d)
            decals[d] = Quads(1, static_cast<float>(d % 8) - 4.0f, static_cast<float>(d / 8) - 2.0f, 0.5f, 0xffffffffu);
        screenQuad = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        // The remainders fold one long run of points into a small cloud. Point 249 of emitter 0
        // lies at x = 2.49, y = 0.98 (249 % 50 is 49) and z = -0.12 (249 % 7 is 4).
        for (int e = 0; e < kPointEmitters; ++e)
            for (int p = 0; p < kPointsEach; ++p)
                points[e].push_back({static_cast<float>(e) + 0.01f * p, 0.02f * static_cast<float>(p % 50),
                                     -0.03f * static_cast<float>(p % 7)});
        for (int e = 0; e < kSpriteEmitters; ++e)
            sprites[e] = Quads(kSpritesEach, static_cast<float>(e), 1.0f, 0.1f, 0xffffffffu);
        // Sizes are pixels here, as the text is drawn under kOrtho. A line of 32 glyphs reaches
        // from x = 10 to 394, and the last line's top edge is at 968, inside the 1080 of the
        // screen.
        for (int l = 0; l < kTextLines; ++l)
            lines[l] = Quads(kGlyphsALine, 10.0f, 20.0f + 24.0f * static_cast<float>(l), 12.0f, 0xffffffffu);
        // Subtracting the label's number changes just the lowest byte of the colour, so each label
        // carries its own colour in its records: label 9 has 0xff00c0f6.
        for (int l = 0; l < kLabels; ++l)
            labels[l] = Quads(kGlyphsALabel, 1200.0f, 20.0f + 24.0f * static_cast<float>(l), 12.0f,
                              0xff00c0ffu - static_cast<std::uint32_t>(l));
        // Plain ascending indices, 64 for 16 quads, shared by all the labels because each label's
        // vertices are laid out alike.
        for (std::uint16_t i = 0; i < 4 * kGlyphsALabel; ++i)
            labelIndices.push_back(i);
        // Integer division lays the meshes out in layers of 30 by 4, with 3 units between layers.
        // Mesh 599 has column 29, row 19 % 4 = 3 and layer 4, so it stands at (14, 3, -12).
        for (int i = 0; i < kMeshes; ++i)
            meshModels.push_back(Translation(i % 30 - 15, (i / 30) % 4, -(i / 120) * 3.0));
        for (int i = 0; i < kLitObjects; ++i)
            objectModels.push_back(Translation(i - 10, 3, -5));
        for (int i = 0; i < kVolumes; ++i)
            volumeModels.push_back(Translation(i - 8, 0.5, -4));
        // Entry c must stay the same colour as kColors[c], because Color takes one index for both
        // tables.
        for (int c = 0; c < kPalette; ++c)
            kColors[c].ToFloat(rgba[c]);
    }

    // count quads of side size in a row from (x, y), texture coordinates
    // over each, one colour.
    static std::vector<TVertexPCT> Quads(int count, float x, float y, float size, std::uint32_t color)
    {
        std::vector<TVertexPCT> v;
        for (int q = 0; q < count; ++q) {
            const float left = x + static_cast<float>(q) * size;
            v.push_back({left, y, 0, color, 0, 0});
            v.push_back({left + size, y, 0, color, 1, 0});
            v.push_back({left + size, y + size, 0, color, 1, 1});
            v.push_back({left, y + size, 0, color, 0, 1});
        }
        return v;
    }
};

// Built on first use and then shared by the ways. RealisticFrame calls this before its loops, so
// the building is not timed.
const Geometry& TheGeometry()
{
    static const Geometry geometry;
    return geometry;
}

// The frame, as a host writes it, over a way W that gives the operations.
// W::Color(index, lit) is SetColor; lit tells the raw way which calls the
// colour takes, which a program knows where it sets it.
template <typename W>
void Frame(W& t, const Geometry& g)
{
    // The camera and the lit opaque pass.
    t.LoadMatrix(MATRIX_PROJECTION, kProjection.data());
    // Loaded, not multiplied, so a frame starts from the same camera whatever the one before left
    // in the matrices.
    t.LoadMatrix(MATRIX_MODELVIEW, kView.data());
    t.EnableCulling(true);
    t.SetRenderState(RS_BLEND, false);
    t.EnableLighting(true);
    t.SetLight(0.2f, 0.8f, 0.3f, 0.5f);
    for (int i = 0; i < kMeshes; ++i) {
        // The push and the pop bracket the mesh's translation; without them the translations would
        // pile up from mesh to mesh.
        t.PushMatrix(MATRIX_MODELVIEW);
        t.MultMatrix(MATRIX_MODELVIEW, g.meshModels[i].data());
        // Has to come before the vertex buffer and the textures: the raw way's SetVertexBuffer
        // looks at the declaration to choose its arrays, and its SetDeclaration resets arrays and
        // texture units.
        t.SetDeclaration(t.meshDeclaration);
        t.SetVertexBuffer(0, t.vertexBuffers[i], kStride, 0, 0);
        t.SetIndexBuffer(t.indexBuffers[i], 2);
        t.SetTexture(0, t.surfaces[i % kSurfaceTextures]);
        // 150 of the 600 meshes get the second stage, which multiplies the detail texture with the
        // result of stage 0. As kDetailEvery equals kSurfaceTextures, those meshes all have
        // surface 0 below it.
        if (i % kDetailEvery == 0) {
            t.SetTexture(1, t.detail);
            t.SetTextureCombine(1, COMBINE_COLOR_MODULATE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PREVIOUS, CColor::Black);
        }
        // The second argument must agree with EnableLighting above, because the raw way sends a
        // material for a lit colour and a plain glColor for an unlit one.
        t.Color(i % 6, true);
        t.DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 12);
        t.PopMatrix(MATRIX_MODELVIEW);
    }

    // Lit objects the host keeps in its own memory.
    t.SetTexture(0, t.none);
    for (int i = 0; i < kLitObjects; ++i) {
        t.PushMatrix(MATRIX_MODELVIEW);
        t.MultMatrix(MATRIX_MODELVIEW, g.objectModels[i].data());
        t.Color(i % 6, true);
        t.DrawPositionsNormals(PT_TRIANGLE_LIST, g.litObject);
        t.PopMatrix(MATRIX_MODELVIEW);
    }
    // No matrix is pushed here, so these cubes and the array objects after them are drawn under
    // the camera matrix alone, on the same spot each time.
    for (int i = 0; i < kIndexedObjects; ++i)
        t.DrawIndexedPositionsNormals(PT_TRIANGLE_LIST, g.cubeIndices.data(),
                                      static_cast<std::uint32_t>(g.cubeIndices.size() * 2), g.cubePN);
    for (int i = 0; i < kArrayObjects; ++i)
        t.DrawPositionsNormalsArrays(PT_TRIANGLE_LIST, g.arrayObject);
    // From here on the colours are set with lit false.
    t.EnableLighting(false);

    // Decals, blended, pulled towards the eye by a polygon offset.
    t.SetTexture(0, t.decal);
    t.SetRenderState(RS_BLEND, true);
    t.SetBlendFunc(BF_SRC_ALPHA, BF_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still tested against the depth buffer but leave it as it is, so one
    // decal does not hide another.
    t.SetDepthReadOnly(true);
    // Negative factors lower the depth value used in the test, so a decal wins against the surface
    // it lies on.
    t.SetPolygonOffsetFactors(-1.0f, -1.0f);
    for (int d = 0; d < kDecals; ++d) {
        t.Color(d % 6, false);
        t.DrawPositionsTexCoords(PT_QUAD_LIST, g.decals[d]);
    }
    // Back to zero, or the shadow volumes below would be shifted as well.
    t.SetPolygonOffsetFactors(0.0f, 0.0f);
    t.SetDepthReadOnly(false);

    // Stencil shadows: each volume's front faces count up, its back faces
    // down, then the screen is darkened through the resolve's stencil test.
    t.SetTexture(0, t.none);
    t.SetRenderState(RS_BLEND, false);
    t.EnableStencilTest(true);
    t.FrontVolumeDepth();
    // The volumes are cubes from the first 16 mesh buffers, read through a declaration with
    // positions alone. The stride stays 32, which steps over the normals and texture coordinates
    // lying between the positions.
    for (int v = 0; v < kVolumes; ++v) {
        t.PushMatrix(MATRIX_MODELVIEW);
        t.MultMatrix(MATRIX_MODELVIEW, g.volumeModels[v].data());
        t.SetDeclaration(t.volumeDeclaration);
        t.SetVertexBuffer(0, t.vertexBuffers[v], kStride, 0, 0);
        t.SetIndexBuffer(t.indexBuffers[v], 2);
        // The buffers are bound once and drawn twice, as just the preset changes between the two
        // draws. That makes 32 draws for the 16 volumes.
        t.FrontVolumeIncrement();
        t.DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 12);
        t.FrontVolumeDecrement();
        t.DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 12);
        t.PopMatrix(MATRIX_MODELVIEW);
    }
    // Has to follow the last volume, since the quad drawn next is tested against the finished
    // counts.
    t.FrontVolumeResolve();
    // Identity on both stacks makes the quad's corners at -1 and 1 the corners of the viewport, so
    // it covers the whole of it.
    t.PushMatrix(MATRIX_PROJECTION);
    t.LoadMatrix(MATRIX_PROJECTION, kIdentity.data());
    t.PushMatrix(MATRIX_MODELVIEW);
    t.LoadMatrix(MATRIX_MODELVIEW, kIdentity.data());
    // The blend function is still the one set for the decals. With the shadow colour's alpha of
    // 128 about half of the picture below stays.
    t.SetRenderState(RS_BLEND, true);
    t.Color(kShadowColor, false);
    t.DrawPositions(PT_QUAD_LIST, g.screenQuad);
    // Brings the camera back on both stacks; the particles are placed in its space.
    t.PopMatrix(MATRIX_MODELVIEW);
    t.PopMatrix(MATRIX_PROJECTION);
    t.EnableStencilTest(false);

    // Particles: additive points, then small textured quads.
    t.EnableDepthTest(true);
    t.SetDepthReadOnly(true);
    // Adds the particle's colour to the picture. A sum does not depend on the order, so the
    // particles need no sorting.
    t.SetBlendFunc(BF_ONE, BF_ONE);
    t.SetPointSize(3.0f);
    for (int e = 0; e < kPointEmitters; ++e) {
        t.Color(e % 6, false);
        t.DrawPositions(PT_POINT_LIST, g.points[e]);
    }
    // The point size is global state and goes back to OpenGL's default after the last emitter.
    t.SetPointSize(1.0f);
    t.SetTexture(0, t.particle);
    for (int e = 0; e < kSpriteEmitters; ++e) {
        // Starts at 4 because the last point emitter used colour 3; the sprites then take 4, 5, 0,
        // 1 and so on, and no colour follows itself.
        t.Color((e + 4) % 6, false);
        t.DrawPositionsTexCoords(PT_QUAD_LIST, g.sprites[e]);
    }
    t.SetDepthReadOnly(false);

    // Text on top, in screen coordinates: the font's alpha times the
    // colour's, then labels from the host's coloured records.
    t.EnableDepthTest(false);
    // Replaces the additive function of the particles; glyphs have to cover what is behind them.
    t.SetBlendFunc(BF_SRC_ALPHA, BF_ONE_MINUS_SRC_ALPHA);
    t.PushMatrix(MATRIX_PROJECTION);
    t.LoadMatrix(MATRIX_PROJECTION, kOrtho.data());
    t.PushMatrix(MATRIX_MODELVIEW);
    t.LoadMatrix(MATRIX_MODELVIEW, kIdentity.data());
    t.SetTexture(0, t.font);
    // A stage combines colour and alpha separately, so it takes two calls: the glyph's colour is
    // the texture times the current colour.
    t.SetTextureCombine(0, COMBINE_COLOR_MODULATE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PRIMARY, CColor::Black);
    // The alpha is the texture's times a constant of 200 / 255, about 0.78, so the text is
    // slightly transparent whatever the alpha of the current colour.
    t.SetTextureCombine(0, COMBINE_ALPHA_MODULATE, COMBINE_ARG_TEXTURE, COMBINE_ARG_CONSTANT,
                        CColor(255, 255, 255, 200));
    for (int l = 0; l < kTextLines; ++l) {
        t.Color(l % 6, false);
        t.DrawPositionsTexCoords(PT_QUAD_LIST, g.lines[l]);
    }
    // The count passed is one more than the number of quads: RawWay::DrawIndexedUserVertices draws
    // 4 * (17 - 1) = 64 indices, which is the length of labelIndices.
    for (int l = 0; l < kLabels; ++l)
        t.DrawIndexedUserVertices(PT_QUAD_LIST, g.labelIndices.data(), kGlyphsALabel + 1, g.labels[l].data());
    // Stage 0 back to texture times primary colour, as the host leaves it.
    t.SetTextureCombine(0, COMBINE_ALPHA_MODULATE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PRIMARY, CColor::Black);
    t.PopMatrix(MATRIX_MODELVIEW);
    t.PopMatrix(MATRIX_PROJECTION);
    // Ends the use of the mesh buffers. In the raw way this also resets the arrays that the labels
    // left enabled.
    t.SetDeclaration(t.noDeclaration);
    t.SetRenderState(RS_BLEND, false);
    t.EnableCulling(false);
    // Part of the timed frame: the iteration ends when the drawing has completed, not when the
    // calls have returned.
    glFinish();
}

// A small texture filled with a pattern.
constexpr int kTextureSide = 16;
// 16 x 16 pixels of 4 bytes, 1024 in all. Byte i is i * 7 + seed * 31 modulo 256, so byte 40 for
// seed 1 is 311 - 256 = 55. The plug-in's and the raw textures are filled from the same seeds and
// hold the same bytes.
std::vector<std::uint8_t> TexturePixels(int seed)
{
    std::vector<std::uint8_t> pixels(kTextureSide * kTextureSide * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(seed) * 31);
    return pixels;
}

// Through IRenderer, as the host calls it.
struct PluginWay {
    using Texture = ITextureBase*;
    // RealisticFrame passes this pointer through Launder before each frame; the operations below
    // go through it, while the constructor uses R() directly.
    IRenderer* r = nullptr;
    // Frame reads the declarations, buffers and textures by these member names, so the three ways
    // must keep them alike even though their types differ.
    IDeclaration* meshDeclaration = nullptr;
    IDeclaration* volumeDeclaration = nullptr;
    // Stays null: passing it to SetDeclaration is how Frame ends its buffered drawing.
    IDeclaration* noDeclaration = nullptr;
    std::vector<IBufferBase*> vertexBuffers, indexBuffers;
    // Owns the textures. The named members below point at the same objects and are not deleted on
    // their own.
    std::vector<ITextureBase*> textures;
    Texture surfaces[kSurfaceTextures] = {};
    Texture detail = nullptr, decal = nullptr, particle = nullptr, font = nullptr, none = nullptr;
    // Tells whether the constructor got everything; Frame must not run when it is false, as some
    // buffers or textures would be missing.
    bool ok = true;

    PluginWay()
    {
        const Geometry& g = TheGeometry();
        meshDeclaration = R().CreateDeclaration(kMeshElements, 3);
        volumeDeclaration = R().CreateDeclaration(kVolumeElements, 1);
        ok = meshDeclaration != nullptr && volumeDeclaration != nullptr;
        // Stops at the first mesh that fails, because ok is part of the condition. A buffer goes
        // into its vector before it is filled, so the destructor also finds the half of a pair
        // whose other half could not be made.
        for (int i = 0; i < kMeshes && ok; ++i) {
            IBufferBase* vb = R().CreateVertexBuffer(24, kStride, 0);
            IBufferBase* ib = R().CreateIndexBuffer(36, 2, 0);
            if (vb != nullptr)
                vertexBuffers.push_back(vb);
            if (ib != nullptr)
                indexBuffers.push_back(ib);
            // The null checks stand first: the fills after them are evaluated only when both
            // buffers exist.
            ok = vb != nullptr && ib != nullptr && Fill(vb, g.cubeVertices.data(), g.cubeVertices.size() * kStride) &&
                 Fill(ib, g.cubeIndices.data(), g.cubeIndices.size() * 2);
        }
        // Four surfaces and the four single textures, eight in all; skipped altogether if a buffer
        // failed.
        for (int i = 0; i < kSurfaceTextures + 4 && ok; ++i) {
            ITextureBase* texture = R().CreateTexture(CVector2<int>(kTextureSide, kTextureSide), PXF_A8R8G8B8, 0);
            ok = texture != nullptr;
            if (!ok)
                break;
            textures.push_back(texture);
            const std::vector<std::uint8_t> pixels = TexturePixels(i);
            // One copy of the whole image, which relies on the texture's memory holding its rows
            // without gaps, 64 bytes each. Update follows with the full rectangle, as the copy
            // alone only changes that memory.
            std::memcpy(texture->GetData().GetData(), pixels.data(), pixels.size());
            texture->Update(CRectangle(0, 0, kTextureSide, kTextureSide));
        }
        // The order matches that of RawWay and FloorWay, so a name means the same pattern in each
        // way: textures[4] is the detail texture.
        if (ok) {
            for (int i = 0; i < kSurfaceTextures; ++i)
                surfaces[i] = textures[i];
            detail = textures[kSurfaceTextures];
            decal = textures[kSurfaceTextures + 1];
            particle = textures[kSurfaceTextures + 2];
            font = textures[kSurfaceTextures + 3];
        }
        r = &R();
    }
    // Deletes through the vectors alone, which hold what was really made, even after a constructor
    // that stopped early.
    ~PluginWay()
    {
        for (IBufferBase* b : vertexBuffers)
            delete b;
        for (IBufferBase* b : indexBuffers)
            delete b;
        for (ITextureBase* texture : textures)
            delete texture;
        delete meshDeclaration;
        delete volumeDeclaration;
    }
    // Returns false without touching the data when the lock gives no memory. The unlock belongs to
    // a successful lock and comes after the copy.
    static bool Fill(IBufferBase* buffer, const void* data, std::size_t bytes)
    {
        void* p = buffer->Lock(0, static_cast<std::uint32_t>(bytes), LOCK_WRITE_ONLY);
        if (p == nullptr)
            return false;
        std::memcpy(p, data, bytes);
        buffer->Unlock();
        return true;
    }

    // The forwarders from here on keep no state and change no argument, so what the frame costs in
    // this way is what IRenderer does with the calls.
    void LoadMatrix(TMatrixKind kind, const double* m) { r->LoadMatrix(kind, m); }
    void MultMatrix(TMatrixKind kind, const double* m) { r->MultMatrix(kind, m); }
    void PushMatrix(TMatrixKind kind) { r->PushMatrix(kind); }
    void PopMatrix(TMatrixKind kind) { r->PopMatrix(kind); }
    void EnableCulling(bool on) { r->EnableCulling(on); }
    void EnableDepthTest(bool on) { r->EnableDepthTest(on); }
    void EnableStencilTest(bool on) { r->EnableStencilTest(on); }
    void EnableLighting(bool on) { r->EnableLighting(on); }
    void SetLight(float a, float d, float x, float y) { r->SetLight(a, d, x, y); }
    void SetRenderState(TRenderState s, bool v) { r->SetRenderState(s, v); }
    void SetBlendFunc(TBlendFactor s, TBlendFactor d) { r->SetBlendFunc(s, d); }
    void SetDepthReadOnly(bool on) { r->SetDepthReadOnly(on); }
    void SetPolygonOffsetFactors(float f, float u) { r->SetPolygonOffsetFactors(f, u); }
    void SetPointSize(float s) { r->SetPointSize(s); }
    void FrontVolumeDepth() { r->FrontVolumeDepth(); }
    void FrontVolumeIncrement() { r->FrontVolumeIncrement(); }
    void FrontVolumeDecrement() { r->FrontVolumeDecrement(); }
    void FrontVolumeResolve() { r->FrontVolumeResolve(); }
    // The lit flag is dropped: SetColor is the same call whether lighting is on or off.
    void Color(int c, bool) { r->SetColor(kColors[c]); }
    void SetDeclaration(IDeclaration* d) { r->SetDeclaration(d); }
    void SetVertexBuffer(std::uint32_t s, IBufferBase* b, std::uint32_t stride, std::uint32_t first, std::uint32_t x)
    {
        r->SetVertexBuffer(s, b, stride, first, x);
    }
    void SetIndexBuffer(IBufferBase* b, std::uint32_t size) { r->SetIndexBuffer(b, size); }
    void DrawIndexedPrimitives(TPrimitiveType type, std::uint32_t first, std::uint32_t count)
    {
        r->DrawIndexedPrimitives(type, first, count);
    }
    void SetTexture(int stage, Texture texture) { r->SetTexture(stage, texture); }
    void SetTextureCombine(int stage, TCombineOp op, TCombineArg a, TCombineArg b, const CColor& c)
    {
        r->SetTextureCombine(stage, op, a, b, c);
    }
    void DrawPositionsNormals(TPrimitiveType type, const std::vector<TVertexPN>& v) { r->DrawPositionsNormals(type, v); }
    void DrawPositions(TPrimitiveType type, const std::vector<TVertexP>& v) { r->DrawPositions(type, v); }
    void DrawPositionsTexCoords(TPrimitiveType type, const std::vector<TVertexPCT>& v)
    {
        r->DrawPositionsTexCoords(type, v);
    }
    // The length of the index array is in bytes here, whereas DrawIndexedUserVertices takes a
    // count.
    void DrawIndexedPositionsNormals(TPrimitiveType type, const std::uint16_t* i, std::uint32_t bytes,
                                     const std::vector<TVertexPN>& v)
    {
        r->DrawIndexedPositionsNormals(type, i, bytes, v);
    }
    void DrawPositionsNormalsArrays(TPrimitiveType type, const std::vector<TVertexPN>& v)
    {
        r->DrawPositionsNormalsArrays(type, v);
    }
    void DrawIndexedUserVertices(TPrimitiveType type, const std::uint16_t* i, std::uint32_t count, const TVertexPCT* v)
    {
        r->DrawIndexedUserVertices(type, i, count, v);
    }
};

// The resources as raw OpenGL objects, shared by the raw way and the floor.
struct RawResources {
    // Given their full length before the constructor body runs, since GenBuffers writes the names
    // into them.
    std::vector<GLuint> vertexBuffers = std::vector<GLuint>(kMeshes);
    std::vector<GLuint> indexBuffers = std::vector<GLuint>(kMeshes);
    GLuint textures[kSurfaceTextures + 4] = {};
    FloorDeclaration mesh, volume;

    RawResources()
    {
        const Geometry& g = TheGeometry();
        gl.GenBuffers(kMeshes, vertexBuffers.data());
        gl.GenBuffers(kMeshes, indexBuffers.data());
        for (int i = 0; i < kMeshes; ++i) {
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, vertexBuffers[i]);
            gl.BufferData(GL_ARRAY_BUFFER_ARB, g.cubeVertices.size() * kStride, g.cubeVertices.data(),
                          GL_STATIC_DRAW_ARB);
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffers[i]);
            gl.BufferData(GL_ELEMENT_ARRAY_BUFFER_ARB, g.cubeIndices.size() * 2, g.cubeIndices.data(),
                          GL_STATIC_DRAW_ARB);
        }
        // Unbound again, because RawWay starts out assuming that no buffer is bound, and a bound
        // one would turn client pointers into offsets.
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        glGenTextures(kSurfaceTextures + 4, textures);
        for (int i = 0; i < kSurfaceTextures + 4; ++i) {
            const std::vector<std::uint8_t> pixels = TexturePixels(i);
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // The default filter for shrinking needs mipmaps. These textures have level 0 alone
            // and would count as incomplete, and so not be applied, without this line.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // A row is 64 bytes, a multiple of every unpack alignment OpenGL allows, so no padding
            // is expected between the rows.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSide, kTextureSide, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         pixels.data());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        // The third number is the byte offset in MeshVertex.
        mesh.streams[0] = {{DECL_USAGE_POSITION, DECL_TYPE_FLOAT3, 0},
                           {DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3, 12},
                           {DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2, 24}};
        // Describes the same buffers as mesh, but names the position alone.
        volume.streams[0] = {{DECL_USAGE_POSITION, DECL_TYPE_FLOAT3, 0}};
    }
    ~RawResources()
    {
        gl.DeleteBuffers(kMeshes, vertexBuffers.data());
        gl.DeleteBuffers(kMeshes, indexBuffers.data());
        glDeleteTextures(kSurfaceTextures + 4, textures);
    }
};

// The raw calls, written as a program that knows its frame writes them: the
// enumerations are OpenGL's, the colours converted once, the host's arrays
// for the client-array objects prepared once. It keeps the two buffer
// bindings it made, to clear them for the draws from its memory and put them
// back after, as the renderer's contract does.
struct RawWay : RawResources {
    using Texture = GLuint;
    // Stands in for declaration objects: the raw way only has to know which arrays to switch on.
    enum Decl { kNone, kMesh, kVolume };
    const Geometry& g = TheGeometry();
    Decl meshDeclaration = kMesh, volumeDeclaration = kVolume, noDeclaration = kNone;
    // Written by SetDeclaration and read by the next SetVertexBuffer.
    Decl current = kNone;
    Texture surfaces[kSurfaceTextures] = {};
    Texture detail = 0, decal = 0, particle = 0, font = 0, none = 0;
    // The buffers last bound by SetVertexBuffer and SetIndexBuffer, 0 before the first. The draws
    // from client memory use them to decide whether to unbind and what to put back, so a bind
    // elsewhere in this struct has to keep them true.
    GLuint arrayBound = 0, elementBound = 0;

    // The base class has made the textures by now, so their names can be copied.
    RawWay()
    {
        for (int i = 0; i < kSurfaceTextures; ++i)
            surfaces[i] = textures[i];
        detail = textures[kSurfaceTextures];
        decal = textures[kSurfaceTextures + 1];
        particle = textures[kSurfaceTextures + 2];
        font = textures[kSurfaceTextures + 3];
    }

    // Knows two matrix stacks; any kind other than the projection is taken as the modelview.
    static GLenum Mode(TMatrixKind kind) { return kind == MATRIX_PROJECTION ? GL_PROJECTION : GL_MODELVIEW; }
    void LoadMatrix(TMatrixKind kind, const double* m) { raw::LoadMatrix(Mode(kind), -1, m); }
    void MultMatrix(TMatrixKind kind, const double* m) { raw::MultMatrix(Mode(kind), -1, m); }
    void PushMatrix(TMatrixKind kind) { raw::PushMatrix(Mode(kind), -1); }
    void PopMatrix(TMatrixKind kind) { raw::PopMatrix(Mode(kind), -1); }
    void EnableCulling(bool on) { raw::Switch(GL_CULL_FACE, on); }
    void EnableDepthTest(bool on) { raw::Switch(GL_DEPTH_TEST, on); }
    void EnableStencilTest(bool on) { raw::Switch(GL_STENCIL_TEST, on); }
    void EnableLighting(bool on)
    {
        if (on)
            raw::LightingOn();
        else
            raw::LightingOff();
    }
    void SetLight(float a, float d, float x, float y) { raw::Light(a, d, x, y); }
    // Ignores which state is named and switches blending, which suits Frame because it passes
    // nothing but RS_BLEND.
    void SetRenderState(TRenderState, bool on) { raw::Switch(GL_BLEND, on); }
    // Covers the three factors Frame uses; whatever is not one of the first two becomes
    // GL_ONE_MINUS_SRC_ALPHA.
    static GLenum Factor(TBlendFactor f)
    {
        return f == BF_ONE ? GL_ONE : f == BF_SRC_ALPHA ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    }
    void SetBlendFunc(TBlendFactor s, TBlendFactor d) { glBlendFunc(Factor(s), Factor(d)); }
    // The sense is turned round: read-only true means a depth mask of GL_FALSE.
    void SetDepthReadOnly(bool on) { glDepthMask(on ? GL_FALSE : GL_TRUE); }
    void SetPolygonOffsetFactors(float f, float u) { raw::OffsetOn(f, u); }
    void SetPointSize(float s) { glPointSize(s); }
    void FrontVolumeDepth() { raw::VolumeDepth(GL_BACK); }
    void FrontVolumeIncrement() { raw::VolumeIncrement(); }
    void FrontVolumeDecrement() { raw::VolumeDecrement(); }
    void FrontVolumeResolve() { raw::VolumeResolve(GL_EQUAL, GL_BACK); }
    // Under lighting OpenGL takes a surface's colour from its material and, unless told otherwise,
    // not from glColor, so the caller has to say which one applies.
    void Color(int c, bool lit)
    {
        if (lit)
            raw::Material(g.rgba[c]);
        else
            glColor4f(g.rgba[c][0], g.rgba[c][1], g.rgba[c][2], g.rgba[c][3]);
    }
    // The reset clears what the previous declaration switched on, so SetVertexBuffer only needs to
    // enable arrays. It also touches the texture units, so textures are set after it.
    void SetDeclaration(Decl d)
    {
        raw::ResetArraysAndUnits();
        current = d;
    }
    // The bind must precede the pointer calls, which remember the buffer bound at that moment. The
    // stream and the last two arguments are ignored; Frame passes 0 for them.
    void SetVertexBuffer(std::uint32_t, GLuint buffer, std::uint32_t stride, std::uint32_t, std::uint32_t)
    {
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, buffer);
        arrayBound = buffer;
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, static_cast<GLsizei>(stride), raw::Offset(0));
        // For a shadow volume just the position array is enabled, so normals and texture
        // coordinates are not read.
        if (current == kMesh) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, static_cast<GLsizei>(stride), raw::Offset(12));
            raw::TexCoordArray(2, GL_FLOAT, static_cast<GLsizei>(stride), 24);
        }
    }
    void SetIndexBuffer(GLuint buffer, std::uint32_t)
    {
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, buffer);
        elementBound = buffer;
    }
    // count is a number of triangles, so 12 becomes 36 indices. The type and the first index are
    // ignored, as Frame draws triangle lists from index 0.
    void DrawIndexedPrimitives(TPrimitiveType, std::uint32_t, std::uint32_t count)
    {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * count), GL_UNSIGNED_SHORT, raw::Offset(0));
    }
    // The unit is selected first, because the enable and the bind act on the active unit. That
    // unit stays active afterwards.
    void SetTexture(int stage, Texture texture)
    {
        gl.ActiveTexture(GL_TEXTURE0_ARB + static_cast<GLenum>(stage));
        // Name 0 means no texture: the unit is switched off, so drawing takes the plain colour.
        if (texture != 0) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, texture);
        } else {
            glDisable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    }
    // Writes out the one shape Frame asks for: a product whose first factor is the texture. op
    // merely decides between the colour half and the alpha half of the stage, and the other half
    // keeps its settings.
    void SetTextureCombine(int stage, TCombineOp op, TCombineArg, TCombineArg b, const CColor&)
    {
        const bool alpha = op == COMBINE_ALPHA_MODULATE;
        gl.ActiveTexture(GL_TEXTURE0_ARB + static_cast<GLenum>(stage));
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA_ARB : GL_COMBINE_RGB_ARB, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SOURCE0_ALPHA_ARB : GL_SOURCE0_RGB_ARB, GL_TEXTURE);
        // Only the second factor varies: the previous stage for the detail texture, the constant
        // for the text's alpha, else the primary colour.
        glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SOURCE1_ALPHA_ARB : GL_SOURCE1_RGB_ARB,
                  b == COMBINE_ARG_PREVIOUS ? GL_PREVIOUS_ARB
                                            : b == COMBINE_ARG_CONSTANT ? GL_CONSTANT_ARB : GL_PRIMARY_COLOR_ARB);
        // The operand says which part of a source is used: its alpha for the alpha half, its
        // colour for the other.
        glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND0_ALPHA_ARB : GL_OPERAND0_RGB_ARB,
                  alpha ? GL_SRC_ALPHA : GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND1_ALPHA_ARB : GL_OPERAND1_RGB_ARB,
                  alpha ? GL_SRC_ALPHA : GL_SRC_COLOR);
        if (b == COMBINE_ARG_CONSTANT) {
            // The colour argument is ignored, so this must be kept equal to the constant Frame
            // passes, (255, 255, 255, 200).
            static const GLfloat kConstant[4] = {1.0f, 1.0f, 1.0f, 200 / 255.0f};
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, kConstant);
        }
    }
    // Maps the quad and point lists; any other type is drawn as triangles.
    static GLenum Primitive(TPrimitiveType type)
    {
        return type == PT_QUAD_LIST ? GL_QUADS : type == PT_POINT_LIST ? GL_POINTS : GL_TRIANGLES;
    }
    void DrawPositionsNormals(TPrimitiveType type, const std::vector<TVertexPN>& vertices)
    {
        glBegin(Primitive(type));
        for (const TVertexPN& v : vertices) {
            // The normal goes first, since glVertex3f emits the vertex with the normal current at
            // that time.
            glNormal3f(v.nx, v.ny, v.nz);
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
    void DrawPositions(TPrimitiveType type, const std::vector<TVertexP>& vertices)
    {
        glBegin(Primitive(type));
        for (const TVertexP& v : vertices)
            glVertex3f(v.x, v.y, v.z);
        glEnd();
    }
    // The colour in the records is not sent; the one set by Color applies to the whole draw.
    void DrawPositionsTexCoords(TPrimitiveType type, const std::vector<TVertexPCT>& vertices)
    {
        glBegin(Primitive(type));
        for (const TVertexPCT& v : vertices) {
            glTexCoord2f(v.u, v.v);
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
    void DrawIndexedPositionsNormals(TPrimitiveType type, const std::uint16_t* indices, std::uint32_t bytes,
                                     const std::vector<TVertexPN>& vertices)
    {
        glBegin(Primitive(type));
        // Two bytes to an index, so the 72 bytes Frame passes are 36 vertices. Indices and
        // vertices are read by the program itself, so the bound buffers play no part.
        for (std::uint32_t i = 0; i < bytes / 2; ++i) {
            const TVertexPN& v = vertices[indices[i]];
            glNormal3f(v.nx, v.ny, v.nz);
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
    // Takes just the count from vertices; the data come from the arrays prepared in Geometry. It
    // is therefore right for g.arrayObject alone, whose 120 vertices those arrays hold.
    void DrawPositionsNormalsArrays(TPrimitiveType type, const std::vector<TVertexPN>& vertices)
    {
        // With an array buffer bound the two pointers below would be read as offsets into it.
        if (arrayBound != 0)
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        // An array still enabled from an earlier draw would be read too, with a pointer that does
        // not belong to this one.
        glDisableClientState(GL_COLOR_ARRAY);
        // The client unit may be another than 0 (a host's): select it.
        gl.ClientActiveTexture(GL_TEXTURE0_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, g.arrayNormals.data());
        glVertexPointer(3, GL_FLOAT, 0, g.arrayPositions.data());
        glDrawArrays(Primitive(type), 0, static_cast<GLsizei>(vertices.size()));
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        // Puts the tracked binding back, so arrayBound stays true for the next draw.
        if (arrayBound != 0)
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, arrayBound);
    }
    void DrawIndexedUserVertices(TPrimitiveType type, const std::uint16_t* indices, std::uint32_t count,
                                 const TVertexPCT* vertices)
    {
        if (arrayBound != 0)
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        // The same holds for the indices: with an element buffer bound, glDrawElements would take
        // their address as an offset.
        if (elementBound != 0)
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        glDisableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        // The records are interleaved, so the three pointers start at different fields of the
        // first record and share the stride of a whole one.
        glVertexPointer(3, GL_FLOAT, sizeof(TVertexPCT), &vertices->x);
        glEnableClientState(GL_COLOR_ARRAY);
        // Reads the four bytes of the colour in the order in which they lie in memory.
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TVertexPCT), &vertices->color);
        glEnable(GL_TEXTURE_2D);
        gl.ClientActiveTexture(GL_TEXTURE0_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(TVertexPCT), &vertices->u);
        // The inverse of the count Frame passes: 17 means 16 quads, hence 64 indices.
        glDrawElements(Primitive(type), static_cast<GLsizei>(4 * (count - 1)), GL_UNSIGNED_SHORT, indices);
        if (arrayBound != 0)
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, arrayBound);
        if (elementBound != 0)
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, elementBound);
    }
};

// Through the floor: the same operations behind its virtual calls.
struct FloorWay : RawResources {
    using Texture = std::uint32_t;
    IFloor* f = nullptr;
    // These point into the object's own base class, so a FloorWay must not be copied or moved: the
    // pointers would still lead to the first object.
    const FloorDeclaration* meshDeclaration = &mesh;
    const FloorDeclaration* volumeDeclaration = &volume;
    const FloorDeclaration* noDeclaration = nullptr;
    Texture surfaces[kSurfaceTextures] = {};
    Texture detail = 0, decal = 0, particle = 0, font = 0, none = 0;

    // Hands out the textures in the same order as RawWay does, so both draw with the same
    // patterns.
    FloorWay()
    {
        for (int i = 0; i < kSurfaceTextures; ++i)
            surfaces[i] = textures[i];
        detail = textures[kSurfaceTextures];
        decal = textures[kSurfaceTextures + 1];
        particle = textures[kSurfaceTextures + 2];
        font = textures[kSurfaceTextures + 3];
        f = Floor();
    }

    // Plain forwarders, like those of PluginWay, but the buffers and textures they pass are OpenGL
    // names instead of objects.
    void LoadMatrix(TMatrixKind kind, const double* m) { f->LoadMatrix(kind, m); }
    void MultMatrix(TMatrixKind kind, const double* m) { f->MultMatrix(kind, m); }
    void PushMatrix(TMatrixKind kind) { f->PushMatrix(kind); }
    void PopMatrix(TMatrixKind kind) { f->PopMatrix(kind); }
    void EnableCulling(bool on) { f->EnableCulling(on); }
    void EnableDepthTest(bool on) { f->EnableDepthTest(on); }
    void EnableStencilTest(bool on) { f->EnableStencilTest(on); }
    void EnableLighting(bool on) { f->EnableLighting(on); }
    void SetLight(float a, float d, float x, float y) { f->SetLight(a, d, x, y); }
    void SetRenderState(TRenderState s, bool v) { f->SetRenderState(s, v); }
    void SetBlendFunc(TBlendFactor s, TBlendFactor d) { f->SetBlendFunc(s, d); }
    void SetDepthReadOnly(bool on) { f->SetDepthReadOnly(on); }
    void SetPolygonOffsetFactors(float a, float u) { f->SetPolygonOffsetFactors(a, u); }
    void SetPointSize(float s) { f->SetPointSize(s); }
    void FrontVolumeDepth() { f->FrontVolumeDepth(); }
    void FrontVolumeIncrement() { f->FrontVolumeIncrement(); }
    void FrontVolumeDecrement() { f->FrontVolumeDecrement(); }
    void FrontVolumeResolve() { f->FrontVolumeResolve(); }
    // Takes the CColor table and drops lit, as the plug-in's way does, so both get the same colour
    // objects.
    void Color(int c, bool) { f->SetColor(kColors[c]); }
    void SetDeclaration(const FloorDeclaration* d) { f->SetDeclaration(d); }
    void SetVertexBuffer(std::uint32_t s, GLuint b, std::uint32_t stride, std::uint32_t first, std::uint32_t x)
    {
        f->SetVertexBuffer(s, b, stride, first, x);
    }
    void SetIndexBuffer(GLuint b, std::uint32_t size) { f->SetIndexBuffer(b, size); }
    void DrawIndexedPrimitives(TPrimitiveType type, std::uint32_t first, std::uint32_t count)
    {
        f->DrawIndexedPrimitives(type, first, count);
    }
    void SetTexture(int stage, Texture texture) { f->SetTexture(stage, texture); }
    void SetTextureCombine(int stage, TCombineOp op, TCombineArg a, TCombineArg b, const CColor& c)
    {
        f->SetTextureCombine(stage, op, a, b, c);
    }
    void DrawPositionsNormals(TPrimitiveType type, const std::vector<TVertexPN>& v) { f->DrawPositionsNormals(type, v); }
    void DrawPositions(TPrimitiveType type, const std::vector<TVertexP>& v) { f->DrawPositions(type, v); }
    void DrawPositionsTexCoords(TPrimitiveType type, const std::vector<TVertexPCT>& v)
    {
        f->DrawPositionsTexCoords(type, v);
    }
    void DrawIndexedPositionsNormals(TPrimitiveType type, const std::uint16_t* i, std::uint32_t bytes,
                                     const std::vector<TVertexPN>& v)
    {
        f->DrawIndexedPositionsNormals(type, i, bytes, v);
    }
    void DrawPositionsNormalsArrays(TPrimitiveType type, const std::vector<TVertexPN>& v)
    {
        f->DrawPositionsNormalsArrays(type, v);
    }
    void DrawIndexedUserVertices(TPrimitiveType type, const std::uint16_t* i, std::uint32_t count, const TVertexPCT* v)
    {
        f->DrawIndexedUserVertices(type, i, count, v);
    }
};

// Sets up one way outside the timed loop, runs Frame once an iteration and counts the frames
// itself.
void RealisticFrame(benchmark::State& state, Way way)
{
    ResetState();
    const Geometry& g = TheGeometry();
    std::int64_t frames = 0;
    switch (way) {
    case Way::Plugin: {
        PluginWay w;
        // The way's destructor still runs on this return and frees what had been made.
        if (!w.ok) {
            state.SkipWithError("the plug-in gave no buffers, declarations or textures");
            return;
        }
        // Lets the uploads of the constructor complete first, so the first timed frame does not
        // wait for them.
        glFinish();
        for (auto _ : state) {
            // Replaced before each frame, so that the calls inside Frame go through the laundered
            // pointer.
            w.r = Launder(w.r);
            Frame(w, g);
            ++frames;
        }
        break;
    }
    case Way::Raw: {
        RawWay w;
        glFinish();
        for (auto _ : state) {
            Frame(w, g);
            ++frames;
        }
        break;
    }
    case Way::Floor: {
        FloorWay w;
        // The constructor bound buffers and textures with direct OpenGL calls, of which the floor
        // was not told, so what it remembers is dropped before the first frame.
        w.f->ResetCaches();
        glFinish();
        for (auto _ : state) {
            w.f = Launder(w.f);
            Frame(w, g);
            ++frames;
        }
        break;
    }
    }
    // By now the way's objects are gone: w was destroyed at the end of its case.
    ResetState();
    // One item is a whole frame, so the reported rate is frames per second.
    state.SetItemsProcessed(frames);
}

} // namespace

// Registers the same function once for each way; the way travels as its extra argument.
void RegisterFrameBenchmarks()
{
    for (Way way : {Way::Plugin, Way::Raw, Way::Floor})
        Timed(benchmark::RegisterBenchmark(BenchName("realistic_frame", way).c_str(), RealisticFrame, way));
}

} // namespace velk_bench
