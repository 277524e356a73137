// The little 3D arithmetic the sample scenes need. Matrices are 16 doubles in
// the order IRenderer::LoadMatrix takes them: column after column, element
// 4 * c + r is row r of column c.
#pragma once

#include <array>
#include <cmath>

namespace velk_sample {

// Vector and matrix helpers for placing objects, aiming a camera and projecting the result. Points
// are column vectors, so in a product the rightmost matrix acts first: projection * view * model
// takes a point from model space to clip space. The builders return plain values and share no
// state. LookAt looks down negative z, which is what Perspective and Ortho expect.
struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector comes back unchanged instead of being divided by zero, so callers cannot count on
// unit length for it.
inline Vec3 Normalize(Vec3 a)
{
    const double length = std::sqrt(Dot(a, a));
    return length > 0 ? a * (1.0 / length) : a;
}

constexpr double kPi = 3.14159265358979323846;

// Starts as all zeros, not as the identity; Perspective relies on that. at() takes the row first
// although storage is by column, so at(0, 3), the x translation, is m[12].
struct Mat4 {
    std::array<double, 16> m{};

    static Mat4 Identity()
    {
        Mat4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    double& at(int row, int column) { return m[static_cast<std::size_t>(4 * column + row)]; }
    double at(int row, int column) const { return m[static_cast<std::size_t>(4 * column + row)]; }
    const double* data() const { return m.data(); }
};

inline Mat4 operator*(const Mat4& a, const Mat4& b)
{
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.at(row, k) * b.at(k, column);
            r.at(row, column) = sum;
        }
    return r;
}

// The point p transformed, divided by w.
inline Vec3 TransformPoint(const Mat4& a, Vec3 p)
{
    const double x = a.at(0, 0) * p.x + a.at(0, 1) * p.y + a.at(0, 2) * p.z + a.at(0, 3);
    const double y = a.at(1, 0) * p.x + a.at(1, 1) * p.y + a.at(1, 2) * p.z + a.at(1, 3);
    const double z = a.at(2, 0) * p.x + a.at(2, 1) * p.y + a.at(2, 2) * p.z + a.at(2, 3);
    // w stays 1 for translations, scalings and rotations; under Perspective it is -p.z, so a point
    // in the eye's plane must not be passed.
    const double w = a.at(3, 0) * p.x + a.at(3, 1) * p.y + a.at(3, 2) * p.z + a.at(3, 3);
    return {x / w, y / w, z / w};
}

// Leaves out column 3, so translation has no effect, and does not renormalize: a scaled matrix
// changes the length.
inline Vec3 TransformDirection(const Mat4& a, Vec3 d)
{
    return {a.at(0, 0) * d.x + a.at(0, 1) * d.y + a.at(0, 2) * d.z,
            a.at(1, 0) * d.x + a.at(1, 1) * d.y + a.at(1, 2) * d.z,
            a.at(2, 0) * d.x + a.at(2, 1) * d.y + a.at(2, 2) * d.z};
}

inline Mat4 Translation(Vec3 t)
{
    Mat4 r = Mat4::Identity();
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

inline Mat4 Scaling(Vec3 s)
{
    Mat4 r = Mat4::Identity();
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

// A rotation by `degrees` about the unit axis.
inline Mat4 Rotation(double degrees, Vec3 axis)
{
    // The axis may have any length except zero. 90 degrees about z gives c = 0 and s = 1, which
    // turns +x into +y.
    const Vec3 a = Normalize(axis);
    const double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0), t = 1 - c;
    Mat4 r = Mat4::Identity();
    r.at(0, 0) = t * a.x * a.x + c;
    r.at(0, 1) = t * a.x * a.y - s * a.z;
    r.at(0, 2) = t * a.x * a.z + s * a.y;
    r.at(1, 0) = t * a.x * a.y + s * a.z;
    r.at(1, 1) = t * a.y * a.y + c;
    r.at(1, 2) = t * a.y * a.z - s * a.x;
    r.at(2, 0) = t * a.x * a.z - s * a.y;
    r.at(2, 1) = t * a.y * a.z + s * a.x;
    r.at(2, 2) = t * a.z * a.z + c;
    return r;
}

inline Mat4 Perspective(double fovYDegrees, double aspect, double zNear, double zFar)
{
    // Dividing by 360 halves the angle as well as converting it to radians: 90 degrees gives
    // tan(45 degrees) and f = 1.
    const double f = 1.0 / std::tan(fovYDegrees * kPi / 360.0);
    Mat4 r;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // Maps z = -zNear to -1 and z = -zFar to 1 after the division by w. With 1 and 3 the terms are
    // -2 and -3, so z = -3 gives 3 / 3 = 1.
    r.at(2, 2) = (zFar + zNear) / (zNear - zFar);
    r.at(2, 3) = 2 * zFar * zNear / (zNear - zFar);
    r.at(3, 2) = -1;
    return r;
}

// Opposite bounds must differ. Swapping bottom and top flips y: with bottom 480 and top 0, y = 0
// lands at 1, the top of clip space.
inline Mat4 Ortho(double left, double right, double bottom, double top, double zNear, double zFar)
{
    Mat4 r = Mat4::Identity();
    r.at(0, 0) = 2 / (right - left);
    r.at(1, 1) = 2 / (top - bottom);
    r.at(2, 2) = -2 / (zFar - zNear);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

inline Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up)
{
    // eye and target must differ, and up must not be parallel to the view direction, or the cross
    // product vanishes. u needs no Normalize, since s and f are perpendicular unit vectors.
    const Vec3 f = Normalize(target - eye);
    const Vec3 s = Normalize(Cross(f, up));
    const Vec3 u = Cross(s, f);
    Mat4 r = Mat4::Identity();
    r.at(0, 0) = s.x; r.at(0, 1) = s.y; r.at(0, 2) = s.z;
    r.at(1, 0) = u.x; r.at(1, 1) = u.y; r.at(1, 2) = u.z;
    r.at(2, 0) = -f.x; r.at(2, 1) = -f.y; r.at(2, 2) = -f.z;
    // The translation acts first, bringing the eye to the origin before the axes are turned.
    return r * Translation(eye * -1.0);
}

} // namespace velk_sample
