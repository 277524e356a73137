// Convex solids for the lit objects, and the stencil shadow volumes they cast
// under the directional light 0.
#pragma once

#include "examples/Math.h"
#include "host/Corvale.h"

#include <vector>

namespace velk_sample {

// A polygon, corners counter-clockwise seen from outside.
struct Face {
    std::vector<Vec3> corners;
    Vec3 normal;
};

struct Solid {
    std::vector<Face> faces;
};

Solid Box(Vec3 half);
// Four triangles on a square base, apex up.
Solid Pyramid(double halfBase, double height);
Solid Transformed(const Solid& solid, const Mat4& transform);

// The faces as a triangle list with their normals (DrawPositionsNormals).
std::vector<CorvaleNS::TVertexPN> Triangles(const Solid& solid);

// The region the solid keeps from a light shining from direction `toLight`:
// the lit faces, their silhouette swept `length` away from the light, and the
// unlit faces at the far end, as a closed triangle list, every triangle
// counter-clockwise seen from outside. The volume starts a hair behind the
// lit faces so that they do not shadow themselves.
std::vector<CorvaleNS::TVertexP> ShadowVolume(const Solid& solid, Vec3 toLight, double length);

// How far p lies outside a convex solid, or a closed convex triangle list such
// as a shadow volume: the largest distance to a face's plane, negative inside.
double OutsideDistance(const Solid& solid, Vec3 p);
double OutsideDistance(const std::vector<CorvaleNS::TVertexP>& triangles, Vec3 p);

// Whether the segment from a to b passes through the solid.
bool Crosses(const Solid& solid, Vec3 a, Vec3 b);

// The shadow passes through the back-volume presets: depth kept from the lit
// pass, front faces of the volume counted up and back faces down where they
// pass the depth test, then `shade` blended over every pixel whose count is
// odd. Leaves depth test on, stencil test off, culling off.
void DrawShadowBack(CorvaleNS::IRenderer& renderer, const std::vector<CorvaleNS::TVertexP>& volume,
                    int width, int height, CorvaleNS::CColor shade);

} // namespace velk_sample
