// The host guide's shadow recipe, both families, as a host writes it: a lit
// ground quad and a square plate above it casting a stencil shadow. Frame 1
// uses the front-volume presets (ambient pass, count the volume, relight
// where the count is even); frame 2 the back-volume presets (full pass,
// count the volume, darken where the count is odd). Each frame is captured
// (shadow_front.bmp, shadow_back.bmp) and checked at three pixels: the
// shadow, the lit ground and the plate.
//
//   shadow_host [PLUGIN]
//
// Exit status 0 when every pixel is what the lighting equation predicts.
// Unattended: the message boxes of Shutdown go to stdout through
// SetMessageBoxHandler instead of waiting for a user on Windows.
#include "host/Corvale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

using namespace CorvaleNS;

namespace {

const char* const kPlugin =
#if defined(_WIN32)
    "VelkOpenGL.dll";   // LoadLibrary looks beside the program first
#else
    "libVelkOpenGL.so";   // found beside the program (velkopengl_deploy)
#endif

const int kWidth = 160, kHeight = 120;
const double kPi = 3.14159265358979323846;

struct Vec3 {
    double x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 Normalized(Vec3 a) { return a * (1.0 / std::sqrt(Dot(a, a))); }

// The view: the world tilted by 50 degrees about x, so the ground (y = 0)
// faces the viewer from above; an orthographic projection of +-1.3 across
// and +-10 deep. Matrices are column-major, as the renderer takes them.
const double kTilt = 50 * kPi / 180;
const double kC = std::cos(kTilt), kS = std::sin(kTilt);
const double kView[16] = {1, 0, 0, 0, 0, kC, kS, 0, 0, -kS, kC, 0, 0, 0, 0, 1};
const double kProjection[16] = {1 / 1.3, 0, 0, 0, 0, 1 / 1.3, 0, 0, 0, 0, -0.1, 0, 0, 0, 0, 1};
const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Vec3 ToEye(Vec3 w) { return {w.x, kC * w.y - kS * w.z, kS * w.y + kC * w.z}; }
Vec3 ToWorld(Vec3 e) { return {e.x, kC * e.y + kS * e.z, -kS * e.y + kC * e.z}; }

// SetLight(ambient, diffuse, x, y): intensities 0 to 1, and (x, y, 1) the
// direction towards the light, in the eye space of the model-view current at
// the call (identity here).
const float kAmbient = 0.3f, kDiffuse = 0.6f, kLightX = 0.3f, kLightY = 0.6f;
const Vec3 kToLightWorld = ToWorld(Normalized({kLightX, kLightY, 1}));

const double kPlateHeight = 0.5, kPlateHalf = 0.25;
const CColor kGround(200, 180, 140, 255), kPlate(60, 120, 220, 255);

// Triangles wound counter-clockwise seen from the side normal points to.
void AddTriangle(std::vector<TVertexPN>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 normal)
{
    if (Dot(Cross(b - a, c - a), normal) < 0)
        std::swap(b, c);
    for (Vec3 p : {a, b, c})
        out.push_back({float(p.x), float(p.y), float(p.z), float(normal.x), float(normal.y), float(normal.z)});
}

void AddQuad(std::vector<TVertexPN>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal)
{
    AddTriangle(out, a, b, c, normal);
    AddTriangle(out, a, c, d, normal);
}

std::vector<TVertexPN> Ground()
{
    std::vector<TVertexPN> v;
    AddQuad(v, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}, {0, 1, 0});
    return v;
}

std::vector<TVertexPN> Plate()
{
    const double h = kPlateHeight, s = kPlateHalf;
    std::vector<TVertexPN> v;
    AddQuad(v, {-s, h, s}, {s, h, s}, {s, h, -s}, {-s, h, -s}, {0, 1, 0});
    return v;
}

// The plate's shadow volume: the plate swept away from the light until below
// the ground, a closed parallelepiped with its faces wound outwards. It
// starts just under the plate, so that the plate does not shadow itself.
std::vector<TVertexP> ShadowVolume()
{
    const double h = kPlateHeight - 0.01, s = kPlateHalf;
    const Vec3 top[4] = {{-s, h, -s}, {s, h, -s}, {s, h, s}, {-s, h, s}};
    const Vec3 sweep = kToLightWorld * -((h + 0.5) / kToLightWorld.y);
    Vec3 bottom[4];
    Vec3 centre{0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        bottom[i] = top[i] + sweep;
        centre = centre + (top[i] + bottom[i]) * 0.125;
    }
    std::vector<TVertexPN> faces;
    auto face = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        const Vec3 mid = (a + b + c + d) * 0.25;
        Vec3 n = Cross(b - a, c - a);
        if (Dot(n, mid - centre) < 0)
            n = n * -1;
        AddQuad(faces, a, b, c, d, n);
    };
    face(top[0], top[1], top[2], top[3]);
    face(bottom[0], bottom[1], bottom[2], bottom[3]);
    for (int i = 0; i < 4; ++i)
        face(top[i], top[(i + 1) % 4], bottom[(i + 1) % 4], bottom[i]);
    std::vector<TVertexP> out;
    for (const TVertexPN& p : faces)
        out.push_back({p.x, p.y, p.z});
    return out;
}

// The ground, then the plate: back to front, so that a pass without the
// depth test draws them right too.
void DrawScene(IRenderer& r, float ambient, float diffuse, bool depthTest)
{
    r.EnableLighting(true);   // also switches the depth test on
    r.EnableDepthTest(depthTest);
    r.LoadMatrix(MATRIX_MODELVIEW, kIdentity);
    r.SetLight(ambient, diffuse, kLightX, kLightY);
    r.LoadMatrix(MATRIX_MODELVIEW, kView);
    r.SetColor(kGround);
    r.DrawPositionsNormals(PT_TRIANGLE_LIST, Ground());
    r.SetColor(kPlate);
    r.DrawPositionsNormals(PT_TRIANGLE_LIST, Plate());
}

// The front family: what the shadow leaves is drawn first (ambient only);
// the lit pass then draws only where the count is even.
void DrawFrontFamily(IRenderer& r)
{
    r.Clear();   // colour, depth and stencil (to 0)
    DrawScene(r, kAmbient, 0.0f, true);            // 1. ambient pass, lays the depth

    r.EnableLighting(false);
    r.FrontVolumeDepth();                          // 2. depth test on (less), colour off
    r.EnableCulling(true);                         //    the presets choose the face, this culls
    const std::vector<TVertexP> volume = ShadowVolume();
    r.FrontVolumeIncrement();                      // 3. front faces count up...
    r.DrawPositions(PT_TRIANGLE_LIST, volume);
    r.FrontVolumeDecrement();                      //    ...back faces down
    r.DrawPositions(PT_TRIANGLE_LIST, volume);

    r.FrontVolumeResolve();                        // 4. colour back, even counts pass,
    DrawScene(r, kAmbient, kDiffuse, false);       //    the lit pass with the depth test off

    r.EnableStencilTest(false);                    // 5. what the resolve left
    r.EnableCulling(false);
    r.EnableDepthTest(true);
    r.EnableLighting(false);
}

// The back family: the scene fully lit first; the shadow darkens where the
// count is odd.
void DrawBackFamily(IRenderer& r)
{
    r.Clear();
    DrawScene(r, kAmbient, kDiffuse, true);        // 1. full pass, lays the depth

    r.EnableLighting(false);
    r.BackVolumeDepth();                           // 2. depth test on (less), colour off
    r.EnableCulling(true);
    const std::vector<TVertexP> volume = ShadowVolume();
    r.BackVolumeIncrement();                       // 3. as the front family
    r.DrawPositions(PT_TRIANGLE_LIST, volume);
    r.BackVolumeDecrement();
    r.DrawPositions(PT_TRIANGLE_LIST, volume);

    r.BackVolumeResolve();                         // 4. colour back, odd counts pass
    r.EnableCulling(false);                        //    it culls front faces: the quad is one
    r.LoadMatrix(MATRIX_PROJECTION, kIdentity);
    r.LoadMatrix(MATRIX_MODELVIEW, kIdentity);
    r.SetColor(CColor(0, 0, 0, 128));              //    half black, blended (blending is on)
    r.DrawPositions(PT_QUAD_LIST, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    r.LoadMatrix(MATRIX_PROJECTION, kProjection);

    r.EnableStencilTest(false);                    // 5. what the resolve left
    r.EnableDepthTest(true);
}

struct Probe {
    const char* what;
    Vec3 world;
    CColor colour;
    double factor;   // of the colour, what the pixel holds
};

// The pixel that shows world point p, in GetPixel's terms (y from the top,
// the top row 1).
void PixelOf(Vec3 p, int& x, int& y)
{
    const Vec3 e = ToEye(p);
    const double ndcX = e.x * kProjection[0], ndcY = e.y * kProjection[5];
    x = static_cast<int>((ndcX + 1) / 2 * kWidth);
    const int row = static_cast<int>((ndcY + 1) / 2 * kHeight);
    y = kHeight - row;
}

int Check(IRenderer& r, const char* family, const std::vector<Probe>& probes)
{
    int wrong = 0;
    for (const Probe& p : probes) {
        int x = 0, y = 0;
        PixelOf(p.world, x, y);
        CColor seen;
        r.GetPixel(x, y, seen);
        const int expected[3] = {int(std::lround(p.colour.GetRed() * p.factor)),
                                 int(std::lround(p.colour.GetGreen() * p.factor)),
                                 int(std::lround(p.colour.GetBlue() * p.factor))};
        const int got[3] = {seen.GetRed(), seen.GetGreen(), seen.GetBlue()};
        bool close = true;
        for (int i = 0; i < 3; ++i)
            close = close && std::abs(got[i] - std::min(255, expected[i])) <= 3;
        std::printf("%s, %s at (%d, %d): %d %d %d, expected %d %d %d%s\n", family, p.what, x, y, got[0], got[1],
                    got[2], expected[0], expected[1], expected[2], close ? "" : "  WRONG");
        wrong += close ? 0 : 1;
    }
    return wrong;
}

int PrintBox(HWND, const char* text, const char* caption, UINT)
{
    char t[256], c[64];
    Cp1252ToUtf8(text, t, sizeof t);
    Cp1252ToUtf8(caption, c, sizeof c);
    std::printf("[%s] %s\n", c, t);
    return IDOK;
}

int Run(IRenderer& r)
{
    HWND window = CreateOffscreenWindow(kWidth, kHeight);
    if (window == nullptr) {
        std::fprintf(stderr, "shadow_host: no window\n");
        return 1;
    }
    HDC dc = GetDC(window);
    r.Initialize(dc, 0);
    r.SetViewport(kWidth, kHeight);
    r.SetClearColor(20, 20, 40, 255);
    r.LoadMatrix(MATRIX_PROJECTION, kProjection);

    // Lambert's term of the ground and of the plate (both face up).
    const double lit = kAmbient + kDiffuse * std::max(0.0, Dot(ToEye({0, 1, 0}), Normalized({kLightX, kLightY, 1})));
    // The plate's shadow on the ground, a point visible past the plate.
    const Vec3 shadow = Vec3{-0.2, 0, 0.05};
    const Vec3 litGround{0.6, 0, 0.6};
    const Vec3 plate{0.1, kPlateHeight, 0.1};

    int wrong = 0;
    DrawFrontFamily(r);
    r.CaptureBmp("shadow_front.bmp");
    wrong += Check(r, "front family", {{"shadow", shadow, kGround, kAmbient},
                                       {"lit ground", litGround, kGround, lit},
                                       {"plate", plate, kPlate, lit}});
    r.Present();

    DrawBackFamily(r);
    r.CaptureBmp("shadow_back.bmp");
    const double darkened = lit * (1 - 128.0 / 255.0);
    wrong += Check(r, "back family", {{"shadow", shadow, kGround, darkened},
                                      {"lit ground", litGround, kGround, lit},
                                      {"plate", plate, kPlate, lit}});
    r.Present();

    r.Shutdown();
    DestroyWindow(window);
    std::printf("%s\n", wrong == 0 ? "shadow_host: both families drawn as expected" : "shadow_host: WRONG pixels");
    return wrong == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // A host that runs without a user: Shutdown's boxes are printed, not shown.
    SetMessageBoxHandler(&PrintBox);
    const char* path = argc > 1 ? argv[1] : kPlugin;
    try {
        CPlugin plugin(path);
        IRenderer* renderer = IRenderer::Get();
        if (renderer == nullptr) {
            std::fprintf(stderr, "shadow_host: %s handed over no renderer\n", path);
            return 1;
        }
        return Run(*renderer);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "shadow_host: %s\n", e.what());
        return 1;
    }
}
