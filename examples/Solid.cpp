/*
 * Builds convex solids, turns them into triangle lists, derives their shadow volumes and draws
 * those volumes through the stencil. The solids rest on one convention: corners run
 * counter-clockwise seen from outside, and the normals, the lit test and the search for shared
 * edges all follow from it. The list ShadowVolume returns suits DrawShadowBack and the triangle
 * version of OutsideDistance, which both depend on its outward winding.
 */
#include "examples/Solid.h"
#include "examples/Scene.h"

#include <algorithm>
#include <cmath>

namespace velk_sample {

using namespace CorvaleNS;

namespace {

// The first three corners must not lie on one line, or the cross product has no direction. For the
// +z face of a box the edges (2x, 0, 0) and (2x, 2y, 0) give (0, 0, 4xy), which points outwards.
Vec3 faceNormal(const std::vector<Vec3>& corners)
{
    return Normalize(Cross(corners[1] - corners[0], corners[2] - corners[0]));
}

Face makeFace(std::vector<Vec3> corners)
{
    Face face;
    face.normal = faceNormal(corners);
    face.corners = std::move(corners);
    return face;
}

bool samePoint(Vec3 a, Vec3 b)
{
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}

TVertexP toP(Vec3 v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

} // namespace

Solid Box(Vec3 h)
{
    // Corners 0 to 3 lie at -z and 4 to 7 at +z. Neighbouring faces run along their shared edge in
    // opposite directions, as ShadowVolume needs.
    const Vec3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                       {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    Solid s;
    s.faces = {makeFace({p[4], p[5], p[6], p[7]}),   // +z
               makeFace({p[1], p[0], p[3], p[2]}),   // -z
               makeFace({p[5], p[1], p[2], p[6]}),   // +x
               makeFace({p[0], p[4], p[7], p[3]}),   // -x
               makeFace({p[7], p[6], p[2], p[3]}),   // +y
               makeFace({p[0], p[1], p[5], p[4]})};  // -y
    return s;
}

Solid Pyramid(double b, double height)
{
    const Vec3 apex{0, height, 0};
    const Vec3 c[4] = {{-b, 0, b}, {b, 0, b}, {b, 0, -b}, {-b, 0, -b}};
    Solid s;
    for (int i = 0; i < 4; ++i)
        s.faces.push_back(makeFace({c[i], c[(i + 1) % 4], apex}));
    // The base is listed backwards so that its normal points down.
    s.faces.push_back(makeFace({c[3], c[2], c[1], c[0]}));
    return s;
}

Solid Transformed(const Solid& solid, const Mat4& transform)
{
    Solid result;
    for (const Face& face : solid.faces) {
        std::vector<Vec3> corners;
        for (Vec3 v : face.corners)
            corners.push_back(TransformPoint(transform, v));
        // The normal is worked out afresh from the moved corners, so it stays perpendicular under
        // uneven scaling, but a mirroring transform would turn it inwards.
        result.faces.push_back(makeFace(std::move(corners)));
    }
    return result;
}

std::vector<TVertexPN> Triangles(const Solid& solid)
{
    std::vector<TVertexPN> out;
    // Each face becomes a fan around its first corner: 0 1 2 and 0 2 3 for a quad, so a box yields
    // 36 vertices.
    for (const Face& face : solid.faces)
        for (std::size_t i = 1; i + 1 < face.corners.size(); ++i)
            for (Vec3 v : {face.corners[0], face.corners[i], face.corners[i + 1]})
                out.push_back({static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z),
                               static_cast<float>(face.normal.x), static_cast<float>(face.normal.y),
                               static_cast<float>(face.normal.z)});
    return out;
}

std::vector<TVertexP> ShadowVolume(const Solid& solid, Vec3 toLight, double length)
{
    const Vec3 away = Normalize(toLight) * -1.0;
    const Vec3 start = away * 0.1, end = away * length;
    std::vector<std::vector<Vec3>> polygons;
    std::vector<bool> lit;
    // A face edge-on to the light gives 0 and counts as unlit.
    for (const Face& face : solid.faces)
        lit.push_back(Dot(face.normal, toLight) > 0);

    for (std::size_t f = 0; f < solid.faces.size(); ++f) {
        const Face& face = solid.faces[f];
        std::vector<Vec3> cap;
        for (Vec3 v : face.corners)
            cap.push_back(v + (lit[f] ? start : end));
        polygons.push_back(cap);
        if (!lit[f])
            continue;
        // Each edge this lit face shares with an unlit one is on the silhouette.
        const std::size_t n = face.corners.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Vec3 a = face.corners[i], b = face.corners[(i + 1) % n];
            for (std::size_t g = 0; g < solid.faces.size(); ++g) {
                if (lit[g])
                    continue;
                const std::vector<Vec3>& other = solid.faces[g].corners;
                const std::size_t m = other.size();
                // The neighbour holds the same edge reversed, so b is looked for before a. A box
                // lit on three faces has six such edges: with the six caps that makes 12 quads, or
                // 72 vertices.
                for (std::size_t j = 0; j < m; ++j)
                    if (samePoint(other[j], b) && samePoint(other[(j + 1) % m], a))
                        polygons.push_back({b + start, a + start, a + end, b + end});
            }
        }
    }

    // Orient every triangle outwards from the volume's centre (the volume is
    // convex), whatever the winding the construction gave it.
    Vec3 centre;
    int count = 0;
    for (const auto& polygon : polygons)
        for (Vec3 v : polygon) {
            centre = centre + v;
            ++count;
        }
    centre = centre * (1.0 / count);
    std::vector<TVertexP> out;
    for (const auto& polygon : polygons)
        for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
            Vec3 a = polygon[0], b = polygon[i], c = polygon[i + 1];
            const Vec3 middle = (a + b + c) * (1.0 / 3.0);
            // A negative dot product means the triangle's normal faces the centre, and swapping
            // two corners reverses it. The culled passes in DrawShadowBack tell front from back by
            // this winding.
            if (Dot(Cross(b - a, c - a), middle - centre) < 0)
                std::swap(b, c);
            out.push_back(toP(a));
            out.push_back(toP(b));
            out.push_back(toP(c));
        }
    return out;
}

double OutsideDistance(const Solid& solid, Vec3 p)
{
    // For a cube of half size 1, the point (3, 0, 0) gives 2. Past an edge the result is less than
    // the true distance: (2, 2, 0) gives 1.
    double outside = -1e30;
    for (const Face& face : solid.faces)
        outside = std::max(outside, Dot(face.normal, p - face.corners[0]));
    return outside;
}

double OutsideDistance(const std::vector<TVertexP>& triangles, Vec3 p)
{
    double outside = -1e30;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const Vec3 a{triangles[i].x, triangles[i].y, triangles[i].z};
        const Vec3 b{triangles[i + 1].x, triangles[i + 1].y, triangles[i + 1].z};
        const Vec3 c{triangles[i + 2].x, triangles[i + 2].y, triangles[i + 2].z};
        const Vec3 n = Normalize(Cross(b - a, c - a));
        outside = std::max(outside, Dot(n, p - a));
    }
    return outside;
}

bool Crosses(const Solid& solid, Vec3 a, Vec3 b)
{
    // Takes 201 samples, both ends included, so on a segment 10 long they lie 0.05 apart. Touching
    // the surface gives 0 and does not count.
    for (int i = 0; i <= 200; ++i)
        if (OutsideDistance(solid, a + (b - a) * (i / 200.0)) < 0)
            return true;
    return false;
}

void DrawShadowBack(IRenderer& r, const std::vector<TVertexP>& volume, int width, int height, CColor shade)
{
    r.EnableLighting(false);
    r.SetTexture(1, nullptr);
    r.SetTexture(0, nullptr);
    r.BackVolumeDepth();
    r.EnableCulling(true);
    r.BackVolumeIncrement();
    r.DrawPositions(PT_TRIANGLE_LIST, volume);
    r.BackVolumeDecrement();
    r.DrawPositions(PT_TRIANGLE_LIST, volume);
    r.BackVolumeResolve();
    r.EnableCulling(false);

    r.SetRenderState(RS_BLEND, true);
    r.SetBlendFunc(BF_SRC_ALPHA, BF_ONE_MINUS_SRC_ALPHA);
    r.SetColor(shade);
    // UsePixelSpace overwrites both matrices, so the caller's own are kept on the stacks until the
    // rectangle is drawn.
    r.PushMatrix(MATRIX_PROJECTION);
    r.PushMatrix(MATRIX_MODELVIEW);
    UsePixelSpace(r, width, height);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    r.DrawPositions(PT_QUAD_LIST, {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}});
    r.PopMatrix(MATRIX_MODELVIEW);
    r.PopMatrix(MATRIX_PROJECTION);

    r.EnableStencilTest(false);
    r.EnableDepthTest(true);
}

} // namespace velk_sample
