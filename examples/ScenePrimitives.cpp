// The eight primitive types, one cell each, four cells a row from the top
// left, through every way of drawing: buffered arrays and 16- and 32-bit
// indices through a declaration, the glBegin operations with and without
// indices, user-memory vertices and the client-array copy. Lines come thick
// and stippled, points large, the quads flat shaded.
#include "examples/Scene.h"

#include <cmath>
#include <cstring>

namespace velk_sample {

using namespace CorvaleNS;

namespace {

#pragma pack(push, 1)
struct ColouredVertex {
    float x, y, z;
    std::uint32_t colour;   // bytes red, green, blue, alpha (IRenderer::ConvertColor)
};
#pragma pack(pop)

const TDeclarationElement kLayout[] = {
    {0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3},
    {0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4},
};

const Rgba kTriangles{230, 60, 50, 255};
const Rgba kStrip{60, 200, 90, 255};
const Rgba kFan{250, 160, 30, 255};
const Rgba kLines{240, 240, 240, 255};
const Rgba kPoints{255, 230, 60, 255};
const Rgba kLoop{90, 200, 255, 255};
const Rgba kQuadLast{40, 140, 250, 255};   // the colour flat shading takes for a quad
const Rgba kClear{18, 22, 30, 255};

CColor colour(Rgba c) { return CColor(c.r, c.g, c.b, c.a); }

class PrimitiveScene : public Scene {
public:
    PrimitiveScene(IRenderer& r, int width, int height) : m_r(r), m_width(width), m_height(height)
    {
        m_white.reset(MakeTexture(r, RgbaImage(4, 4, {255, 255, 255, 255}), PXF_A8R8G8B8, false));
        buildBuffers();
    }

    void Draw(float) override
    {
        IRenderer& r = m_r;
        BeginFlatFrame(r, kClear.r, kClear.g, kClear.b, false, m_width, m_height);
        r.EnableSmoothShading(true);

        // Cell 0: a triangle list from the vertex buffer, cell 7: quads from it, flat shaded.
        r.SetDeclaration(m_layout.get());
        r.SetVertexBuffer(0, m_vertices.get(), sizeof(ColouredVertex), 0, 0);
        r.DrawPrimitives(PT_TRIANGLE_LIST, 0, 2);
        r.EnableSmoothShading(false);
        r.DrawPrimitives(PT_QUAD_LIST, 6, 2);
        r.EnableSmoothShading(true);
        // Cell 1: a strip through 32-bit indices.
        r.SetIndexBuffer(m_indices.get(), 4);
        r.DrawIndexedPrimitives(PT_TRIANGLE_STRIP, 0, 6);
        r.SetDeclaration(nullptr);

        // Cell 2: a fan from user memory, through a white texture.
        r.SetTexture(0, m_white.get());
        r.DrawIndexedUserVertices(PT_TRIANGLE_FAN, m_fanIndices.data(),
                                  static_cast<std::uint32_t>(m_fanIndices.size()), m_fan.data());
        r.SetDeclaration(nullptr);
        r.SetTexture(0, nullptr);

        // Cell 3: thick separate lines.
        r.SetColor(colour(kLines));
        r.SetLineWidth(3.0f);
        r.DrawPositions(PT_LINE_LIST, lineList());
        r.SetLineWidth(1.0f);

        // Cell 4: a stippled strip (normals are not sent for lines).
        r.SetColor(CColor(250, 120, 200, 255));
        r.SetLineStipple(true, 3, 0xAAAA);
        r.DrawPositionsNormals(PT_LINE_STRIP, lineStrip());
        r.SetLineStipple(false, 1, 0xFFFF);

        // Cell 5: large points through an index list.
        r.SetColor(colour(kPoints));
        r.SetPointSize(7.0f);
        const std::vector<TVertexPCT> points = pointSet();
        std::vector<std::uint16_t> order = {4, 3, 2, 1, 0};
        r.DrawIndexedPositionsTexCoords(PT_POINT_LIST, order.data(), static_cast<std::uint32_t>(order.size() * 2), points);
        r.SetPointSize(1.0f);

        // Cell 6: a loop through the client-array copy.
        r.SetColor(colour(kLoop));
        r.DrawPositionsNormalsArrays(PT_LINE_LOOP, loop());

        r.EnableDepthTest(true);
    }

    std::vector<ColourProbe> ColourProbes() const override
    {
        std::vector<ColourProbe> p;
        auto probe = [&](const char* what, int cell, double u, double v, Rgba c, int tolerance) {
            const Vec3 at = place(cell, u, v);
            p.push_back({what, static_cast<int>(std::floor(at.x)), m_height - 1 - static_cast<int>(std::floor(at.y)),
                         c, tolerance});
        };
        probe("triangle list", 0, 0.3, 0.3, kTriangles, 2);
        probe("triangle strip through 32-bit indices", 1, 0.5, 0.5, kStrip, 2);
        probe("triangle fan from user memory", 2, 0.5, 0.45, kFan, 2);
        probe("thick line", 3, 0.5, lineRow(3, 0.5), kLines, 2);
        probe("large point", 5, 0.5, 0.5, kPoints, 2);
        probe("line loop", 6, 0.5, lineRow(6, 0.2), kLoop, 2);
        probe("flat-shaded quad takes its last vertex's colour", 7, 0.3, 0.5, kQuadLast, 2);
        probe("nothing drawn between the cells", 0, -0.1, 0.5, kClear, 0);
        return p;
    }

private:
    // A point of a cell in unit coordinates (v up), in window pixels.
    Vec3 place(int cell, double u, double v) const
    {
        const double w = m_width / 4.0, h = m_height / 2.0;
        const double margin = 0.12;
        const int column = cell % 4, row = cell / 4;
        const double x0 = column * w, y0 = m_height - (row + 1) * h;
        return {x0 + w * (margin + (1 - 2 * margin) * u), y0 + h * (margin + (1 - 2 * margin) * v), 0};
    }

    // The v of a pixel row's centre near `v`, so that a line there covers
    // whole rows whatever the rasterizer's rounding.
    double lineRow(int cell, double v) const
    {
        const double h = m_height / 2.0, margin = 0.12;
        const double y = place(cell, 0, v).y;
        const double centre = std::floor(y) + 0.5;
        const double y0 = m_height - (cell / 4 + 1) * h;
        return ((centre - y0) / h - margin) / (1 - 2 * margin);
    }

    TVertexP at(int cell, double u, double v) const
    {
        const Vec3 p = place(cell, u, v);
        return {static_cast<float>(p.x), static_cast<float>(p.y), 0};
    }

    ColouredVertex coloured(int cell, double u, double v, Rgba c) const
    {
        const TVertexP p = at(cell, u, v);
        return {p.x, p.y, p.z, m_r.ConvertColor(colour(c))};
    }

    void buildBuffers()
    {
        const Rgba dim{14, 46, 84, 255};
        const std::vector<ColouredVertex> vertices = {
            // two triangles, cell 0
            coloured(0, 0, 0, kTriangles), coloured(0, 1, 0, kTriangles), coloured(0, 0, 1, kTriangles),
            coloured(0, 1, 0.2, kTriangles), coloured(0, 1, 1, kTriangles), coloured(0, 0.2, 1, kTriangles),
            // two quads, cell 7: only the last corner has the colour flat shading uses
            coloured(7, 0, 0, dim), coloured(7, 0.45, 0, dim), coloured(7, 0.45, 1, dim), coloured(7, 0, 1, kQuadLast),
            coloured(7, 0.55, 0, dim), coloured(7, 1, 0, dim), coloured(7, 1, 1, dim), coloured(7, 0.55, 1, kQuadLast),
            // a strip, cell 1, reached through the index buffer
            coloured(1, 0, 0, kStrip), coloured(1, 0, 1, kStrip), coloured(1, 0.33, 0.1, kStrip),
            coloured(1, 0.33, 0.9, kStrip), coloured(1, 0.66, 0.1, kStrip), coloured(1, 0.66, 0.9, kStrip),
            coloured(1, 1, 0, kStrip), coloured(1, 1, 1, kStrip),
        };
        const std::vector<std::uint32_t> indices = {14, 15, 16, 17, 18, 19, 20, 21};
        m_layout.reset(m_r.CreateDeclaration(kLayout, 2));
        const auto vertexBytes = static_cast<std::uint32_t>(vertices.size() * sizeof(ColouredVertex));
        m_vertices.reset(m_r.CreateVertexBuffer(static_cast<std::uint32_t>(vertices.size()), sizeof(ColouredVertex), 0));
        if (void* p = m_vertices->Lock(0, vertexBytes, LOCK_WRITE_ONLY)) {
            std::memcpy(p, vertices.data(), vertexBytes);
            m_vertices->Unlock();
        }
        const auto indexBytes = static_cast<std::uint32_t>(indices.size() * sizeof(std::uint32_t));
        m_indices.reset(m_r.CreateIndexBuffer(static_cast<std::uint32_t>(indices.size()), sizeof(std::uint32_t), 0));
        if (void* p = m_indices->Lock(0, indexBytes, LOCK_WRITE_ONLY)) {
            std::memcpy(p, indices.data(), indexBytes);
            m_indices->Unlock();
        }

        // The fan: a centre and eight points on a circle.
        const std::uint32_t fill = m_r.ConvertColor(colour(kFan));
        const TVertexP centre = at(2, 0.5, 0.5);
        m_fan.push_back({centre.x, centre.y, 0, fill, 0.5f, 0.5f});
        for (int i = 0; i <= 8; ++i) {
            const double a = 2 * kPi * i / 8;
            const TVertexP q = at(2, 0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a));
            m_fan.push_back({q.x, q.y, 0, fill, 0.5f, 0.5f});
        }
        for (std::size_t i = 0; i < m_fan.size(); ++i)
            m_fanIndices.push_back(static_cast<std::uint16_t>(i));
    }

    std::vector<TVertexP> lineList() const
    {
        return {at(3, 0, lineRow(3, 0.5)), at(3, 1, lineRow(3, 0.5)), at(3, 0.1, 0), at(3, 0.9, 0.3),
                at(3, 0.1, 1), at(3, 0.9, 0.7)};
    }

    std::vector<TVertexPN> lineStrip() const
    {
        std::vector<TVertexPN> strip;
        for (int i = 0; i <= 6; ++i) {
            const TVertexP p = at(4, i / 6.0, (i % 2) ? 0.9 : 0.1);
            strip.push_back({p.x, p.y, 0, 0, 0, 1});
        }
        return strip;
    }

    std::vector<TVertexPCT> pointSet() const
    {
        std::vector<TVertexPCT> points;
        const double spots[5][2] = {{0.5, 0.5}, {0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
        for (const auto& s : spots) {
            const TVertexP p = at(5, s[0], s[1]);
            points.push_back({std::floor(p.x) + 0.5f, std::floor(p.y) + 0.5f, 0, 0, 0, 0});
        }
        return points;
    }

    std::vector<TVertexPN> loop() const
    {
        const double bottom = lineRow(6, 0.2), top = lineRow(6, 0.8);
        std::vector<TVertexPN> corners;
        for (const auto& c : {std::pair<double, double>{0.1, bottom}, {0.9, bottom}, {0.9, top}, {0.5, 1.0}, {0.1, top}}) {
            const TVertexP p = at(6, c.first, c.second);
            corners.push_back({p.x, p.y, 0, 0, 0, 1});
        }
        return corners;
    }

    IRenderer& m_r;
    int m_width;
    int m_height;
    TexturePtr m_white;
    BufferPtr m_vertices, m_indices;
    DeclarationPtr m_layout;
    std::vector<TVertexPCT> m_fan;
    std::vector<std::uint16_t> m_fanIndices;
};

} // namespace

std::unique_ptr<Scene> MakePrimitiveScene(IRenderer& renderer, int width, int height)
{
    return std::make_unique<PrimitiveScene>(renderer, width, height);
}

} // namespace velk_sample
