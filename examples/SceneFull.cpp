// The full scene: a room whose floor and walls come from vertex and index
// buffers through a declaration, textured with mipmapped S3TC textures and a
// light map on the second stage; a lit box that casts a stencil shadow; a
// pane of glass blended over it; the box's edges as a wireframe overlay; and
// lines and points drawn with the immediate operations.
#include "examples/Scene.h"
#include "examples/Solid.h"

#include <cmath>
#include <cstring>

namespace velk_sample {

using namespace CorvaleNS;

namespace {

#pragma pack(push, 1)
struct RoomVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
#pragma pack(pop)
static_assert(sizeof(RoomVertex) == 32, "the declaration's stride");

const TDeclarationElement kRoomLayout[] = {
    {0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3},
    {0, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3},
    {0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2},
};

// The room: floor, back wall, left wall, right wall; texture repeats baked
// into the coordinates would need wrapping, which the renderer clamps, so
// each surface shows its texture once.
struct Quad {
    Vec3 origin, right, up;   // corners origin, +right, +right+up, +up
    Vec3 normal;
};
const Quad kRoom[] = {
    {{-5, 0, 3}, {10, 0, 0}, {0, 0, -8}, {0, 1, 0}},     // floor
    {{-5, 0, -5}, {10, 0, 0}, {0, 4, 0}, {0, 0, 1}},     // back wall
    {{-5, 0, 3}, {0, 0, -8}, {0, 4, 0}, {1, 0, 0}},      // left wall
    {{5, 0, -5}, {0, 0, 8}, {0, 4, 0}, {-1, 0, 0}},      // right wall
};

const Vec3 kToLight{-1.1, 1.7, 1.0};            // SetLight's (x, y, 1) in world space
const Vec3 kBoxCentre{0.7, 1.35, -0.6};
const Vec3 kEye{0.5, 4.4, 8.2};
const Vec3 kTarget{0.0, 0.9, -0.8};
const Vec3 kLamps[] = {{-4, 3.7, -4.95}, {-3, 3.7, -4.95}, {-2, 3.7, -4.95}, {-1, 3.7, -4.95}, {0, 3.7, -4.95},
                       {1, 3.7, -4.95},  {2, 3.7, -4.95},  {3, 3.7, -4.95},  {4, 3.7, -4.95}};
const Rgba kLampColour{255, 240, 150, 255};
const double kOrbit = 2.3;                       // radius of the circle drawn round the box

class FullScene : public Scene {
public:
    FullScene(IRenderer& r, int width, int height) : m_r(r), m_width(width), m_height(height)
    {
        m_projection = Perspective(55, static_cast<double>(width) / height, 0.5, 60);
        m_view = LookAt(kEye, kTarget, {0, 1, 0});

        m_floor.reset(MakeTexture(r, Checker(128, 8, {214, 200, 170, 255}, {120, 96, 72, 255}), PXF_DXTC1, true));
        m_wall.reset(MakeTexture(r, Bricks(128, {170, 74, 52, 255}, {196, 190, 180, 255}), PXF_DXTC5, true));
        m_lightMap.reset(MakeTexture(r, Palette(4, 8, {{255, 236, 200, 255}, {200, 220, 255, 255},
                                                       {255, 255, 255, 255}, {160, 160, 160, 255}}),
                                     PXF_DXTC3, true));
        m_glass.reset(MakeTexture(r, Glow(64, {255, 255, 255, 220}), PXF_A8R8G8B8, true));

        buildRoom();
    }

    void Draw(float phase) override
    {
        IRenderer& r = m_r;
        r.SetClearColor(28, 32, 44, 255);
        r.Clear();
        r.EnableCulling(false);
        r.EnableStencilTest(false);
        r.SetRenderState(RS_BLEND, false);
        r.SetDepthReadOnly(false);
        r.EnableSmoothShading(true);
        r.EnableDepthTest(true);
        r.LoadMatrix(MATRIX_PROJECTION, m_projection.data());
        r.LoadMatrix(MATRIX_MODELVIEW, m_view.data());

        // Light 0 in world space: SetLight's direction goes through the
        // model-view matrix current at the call.
        r.EnableLighting(true);
        r.SetLight(0.32f, 0.8f, static_cast<float>(kToLight.x), static_cast<float>(kToLight.y));

        drawRoom();
        const Solid box = boxAt(phase);
        drawBox(box);
        DrawShadowBack(r, ShadowVolume(box, kToLight, 30), m_width, m_height, CColor(0, 0, 0, 150));
        drawWireframe(box);
        drawGlass();
        drawLinesAndPoints();
    }

    // In the last frame, the middle of a floor tile deep in the box's shadow
    // against the middle of a lit tile of the same colour, both in full view:
    // without the shadow the two would be alike.
    std::vector<ContrastProbe> ContrastProbes() const override
    {
        const Solid box = boxAt(1.0f);
        const std::vector<TVertexP> volume = ShadowVolume(box, kToLight, 30);
        struct Tile {
            Vec3 centre;
            int parity;
        };
        std::vector<Tile> tiles;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                // The floor's texture runs along x over 10 units and along -z over 8.
                const Vec3 centre{-5 + 10 * (column + 0.5) / 8, 0, 3 - 8 * (1 - (row + 0.5) / 8)};
                // In view, away from the glass and from the orbit drawn on the floor.
                const double fromOrbit = std::fabs(std::hypot(centre.x - kBoxCentre.x, centre.z - kBoxCentre.z) - kOrbit);
                if (!Crosses(box, kEye, centre) && !Crosses(m_pyramid, kEye, centre) && centre.x < 1.9 && fromOrbit > 0.35)
                    tiles.push_back({centre, (row + column) % 2});
            }
        const Tile* dark = nullptr;
        for (const Tile& t : tiles)
            if (OutsideDistance(volume, t.centre) < -0.3 &&
                (dark == nullptr || OutsideDistance(volume, t.centre) < OutsideDistance(volume, dark->centre)))
                dark = &t;
        const Tile* light = nullptr;
        if (dark != nullptr)
            for (const Tile& t : tiles) {
                const double d = Dot(t.centre - dark->centre, t.centre - dark->centre);
                if (t.parity == dark->parity && OutsideDistance(volume, t.centre) > 0.8 &&
                    (light == nullptr || d < Dot(light->centre - dark->centre, light->centre - dark->centre)))
                    light = &t;
            }
        const Mat4 pv = m_projection * m_view;
        // Without such tiles the probe compares a point with itself, and fails.
        const PixelPoint a = Project(pv, dark ? dark->centre : Vec3{}, m_width, m_height);
        const PixelPoint b = light ? Project(pv, light->centre, m_width, m_height) : a;
        return {{"a floor tile in the box's shadow against a lit tile of its colour", a.x, a.y, b.x, b.y, 40}};
    }

    std::vector<ColourProbe> ColourProbes() const override
    {
        // The middle lamp: a point, unlit and untextured, in its own colour.
        const PixelPoint lamp = Project(m_projection * m_view, kLamps[4], m_width, m_height);
        return {{"a lamp point on the back wall", lamp.x, lamp.y, kLampColour, 2}};
    }

private:
    Solid boxAt(float phase) const
    {
        const double angle = std::fmod(335.0 + 360.0 * phase, 360.0);
        const Mat4 model = Translation(kBoxCentre) * Rotation(angle, {0, 1, 0}) * Rotation(18, {1, 0, 1});
        return Transformed(Box({0.6, 0.6, 0.6}), model);
    }

    void buildRoom()
    {
        std::vector<RoomVertex> vertices;
        std::vector<std::uint16_t> indices;
        for (const Quad& q : kRoom) {
            const auto base = static_cast<std::uint16_t>(vertices.size());
            const Vec3 corners[4] = {q.origin, q.origin + q.right, q.origin + q.right + q.up, q.origin + q.up};
            const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            for (int i = 0; i < 4; ++i)
                vertices.push_back({static_cast<float>(corners[i].x), static_cast<float>(corners[i].y),
                                    static_cast<float>(corners[i].z), static_cast<float>(q.normal.x),
                                    static_cast<float>(q.normal.y), static_cast<float>(q.normal.z), uv[i][0],
                                    uv[i][1]});
            for (std::uint16_t i : {0, 1, 2, 0, 2, 3})
                indices.push_back(static_cast<std::uint16_t>(base + i));
        }
        const auto vertexBytes = static_cast<std::uint32_t>(vertices.size() * sizeof(RoomVertex));
        m_vertices.reset(m_r.CreateVertexBuffer(static_cast<std::uint32_t>(vertices.size()), sizeof(RoomVertex), 0));
        if (void* p = m_vertices->Lock(0, vertexBytes, LOCK_WRITE_ONLY)) {
            std::memcpy(p, vertices.data(), vertexBytes);
            m_vertices->Unlock();
        }
        const auto indexBytes = static_cast<std::uint32_t>(indices.size() * sizeof(std::uint16_t));
        m_indices.reset(m_r.CreateIndexBuffer(static_cast<std::uint32_t>(indices.size()), sizeof(std::uint16_t), 0));
        if (void* p = m_indices->Lock(0, indexBytes, LOCK_WRITE_ONLY)) {
            std::memcpy(p, indices.data(), indexBytes);
            m_indices->Unlock();
        }
        m_layout.reset(m_r.CreateDeclaration(kRoomLayout, 3));
    }

    // The light map reaches the second stage without coordinates of its own
    // (every texture-coordinate usage feeds stage 0), so its texture matrix
    // picks the one texel the stage reads: a cell of the palette.
    void pickLightMapCell(int column, int row)
    {
        const Mat4 cell = Translation({(column + 0.5) / 4.0, (row + 0.5) / 4.0, 0});
        m_r.LoadMatrix(MATRIX_TEXTURE1, cell.data());
        m_r.LoadMatrix(MATRIX_MODELVIEW, m_view.data());
    }

    void drawRoom()
    {
        IRenderer& r = m_r;
        r.SetColor(CColor(255, 255, 255, 255));
        r.SetDeclaration(m_layout.get());
        r.SetVertexBuffer(0, m_vertices.get(), sizeof(RoomVertex), 0, 0);
        r.SetIndexBuffer(m_indices.get(), 2);
        r.SetTextureCombine(1, COMBINE_COLOR_MODULATE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PREVIOUS, CColor(0xffffffffu));
        r.SetTexture(1, m_lightMap.get());

        pickLightMapCell(0, 0);                 // warm light on the floor
        r.SetTexture(0, m_floor.get());
        r.DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 2);

        pickLightMapCell(1, 0);                 // cool light on the walls
        r.SetTexture(0, m_wall.get());
        r.DrawIndexedPrimitives(PT_TRIANGLE_LIST, 6, 6);

        r.SetTexture(1, nullptr);
        r.SetTexture(0, nullptr);
        // Later draws read the host's memory again, not the room's buffers.
        r.SetDeclaration(nullptr);
    }

    void drawBox(const Solid& box)
    {
        IRenderer& r = m_r;
        r.SetColor(CColor(200, 40, 36, 255));   // material, as lighting is on
        // Pushed back a little so that the wireframe drawn later wins the depth test.
        r.SetDepthBias(1.0f);
        r.DrawPositionsNormals(PT_TRIANGLE_LIST, Triangles(box));
        r.SetDepthBias(0.0f);

        r.SetColor(CColor(60, 170, 90, 255));
        r.DrawPositionsNormalsArrays(PT_TRIANGLE_LIST, Triangles(m_pyramid));
    }

    void drawWireframe(const Solid& box)
    {
        IRenderer& r = m_r;
        r.EnableLighting(false);
        r.SetColor(CColor(255, 220, 90, 255));
        r.SetFillMode(FILL_WIREFRAME);
        r.SetLineWidth(1.5f);
        std::vector<TVertexP> outline;
        for (const Face& face : box.faces)
            for (Vec3 v : face.corners)
                outline.push_back({static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)});
        r.DrawPositions(PT_QUAD_LIST, outline);
        r.SetFillMode(FILL_SOLID);
        r.SetLineWidth(1.0f);
    }

    void drawGlass()
    {
        IRenderer& r = m_r;
        r.SetRenderState(RS_BLEND, true);
        r.SetBlendFunc(BF_SRC_ALPHA, BF_ONE_MINUS_SRC_ALPHA);
        r.SetDepthReadOnly(true);
        const std::uint32_t top = r.ConvertColor(CColor(120, 200, 255, 170));
        const std::uint32_t bottom = r.ConvertColor(CColor(60, 120, 255, 110));
        static const std::uint16_t kIndices[] = {0, 1, 2, 0, 2, 3};
        const TVertexPCT pane[] = {
            {2.2f, 0.0f, 1.4f, bottom, 0, 1},
            {3.8f, 0.0f, 0.6f, bottom, 1, 1},
            {3.8f, 2.2f, 0.6f, top, 1, 0},
            {2.2f, 2.2f, 1.4f, top, 0, 0},
        };
        r.SetTexture(1, nullptr);
        r.SetTexture(0, m_glass.get());
        // Two triangles: the count is one more than the primitives drawn.
        r.DrawIndexedUserVertices(PT_TRIANGLE_LIST, kIndices, 3, pane);
        r.SetDeclaration(nullptr);              // the client arrays off again
        // Its frame.
        std::vector<TVertexP> frame;
        for (const TVertexPCT& corner : pane)
            frame.push_back({corner.x, corner.y, corner.z});
        r.SetColor(CColor(40, 60, 90, 255));
        r.SetLineWidth(2.0f);
        r.DrawPositions(PT_LINE_LOOP, frame);
        r.SetLineWidth(1.0f);
        r.SetDepthReadOnly(false);
        r.SetRenderState(RS_BLEND, false);
    }

    void drawLinesAndPoints()
    {
        IRenderer& r = m_r;
        // The box's orbit on the floor, stippled.
        std::vector<TVertexP> orbit;
        for (int i = 0; i < 48; ++i) {
            const double a = 2 * kPi * i / 48;
            orbit.push_back({static_cast<float>(kBoxCentre.x + kOrbit * std::cos(a)), 0.02f,
                             static_cast<float>(kBoxCentre.z + kOrbit * std::sin(a))});
        }
        r.SetColor(CColor(250, 250, 250, 255));
        r.SetLineStipple(true, 2, 0xF0F0);
        r.SetLineWidth(2.0f);
        r.DrawPositions(PT_LINE_LOOP, orbit);
        r.SetLineStipple(false, 1, 0xFFFF);

        // A frame on the back wall through an index list.
        static const std::uint16_t kFrame[] = {0, 1, 1, 2, 2, 3, 3, 0};
        const std::vector<TVertexP> frame = {{-3.5f, 1.2f, -4.98f}, {-1.0f, 1.2f, -4.98f},
                                             {-1.0f, 3.0f, -4.98f}, {-3.5f, 3.0f, -4.98f}};
        r.SetColor(CColor(40, 40, 40, 255));
        r.DrawIndexedPositions(PT_LINE_LIST, kFrame, sizeof(kFrame), frame);
        r.SetLineWidth(1.0f);

        // Lamps along the top of the back wall.
        std::vector<TVertexP> lamps;
        for (Vec3 lamp : kLamps)
            lamps.push_back({static_cast<float>(lamp.x), static_cast<float>(lamp.y), static_cast<float>(lamp.z)});
        r.SetPointSize(6.0f);
        r.SetColor(CColor(kLampColour.r, kLampColour.g, kLampColour.b, 255));
        r.DrawPositions(PT_POINT_LIST, lamps);
        r.SetPointSize(1.0f);
    }

    IRenderer& m_r;
    int m_width;
    int m_height;
    Mat4 m_projection;
    Mat4 m_view;
    Solid m_pyramid = Transformed(Pyramid(0.55, 1.1), Translation({-2.4, 0, 0.6}) * Rotation(20, {0, 1, 0}));
    TexturePtr m_floor, m_wall, m_lightMap, m_glass;
    BufferPtr m_vertices, m_indices;
    DeclarationPtr m_layout;
};

} // namespace

std::unique_ptr<Scene> MakeFullScene(IRenderer& renderer, int width, int height)
{
    return std::make_unique<FullScene>(renderer, width, height);
}

} // namespace velk_sample
