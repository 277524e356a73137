// Workloads 1 and 2: a frame's worth of state changes, and SetColor with an
// unchanged and with a changing colour. Per-call workloads: each runs through
// the plug-in, as raw calls, and through the floor.
#include "Floor.h"
#include "RawOps.h"
#include "Session.h"

namespace velk_bench {

using namespace CorvaleNS;

namespace {

// Times two kinds of small state calls in three ways: through the renderer, through the floor and
// as plain OpenGL calls. ChurnFrame is a template, so the renderer and the floor get the very same
// list of calls, while ChurnFrameRaw spells out the matching OpenGL calls by hand. StateChurn and
// SetColorBench first bring OpenGL and the floor's caches to a known start, then run the loop for
// the way they were given and report the items done. RegisterStateBenchmarks has to run before the
// library knows these workloads.
constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Column-major, as glLoadMatrixd reads it. The 0.8 and 0.6 make a rotation about x (0.64 + 0.36 =
// 1), and the last four numbers move the scene by -5 along z.
constexpr double kView[16] = {1, 0, 0, 0, 0, 0.8, -0.6, 0, 0, 0.6, 0.8, 0, 0, 0, -5, 1};
constexpr double kModel[16] = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 1, 2, 3, 1};
constexpr double kProjection[16] = {1.3, 0, 0, 0, 0, 1.7, 0, 0, 0, 0, -1.002, -1, 0, 0, -0.2, 0};
constexpr double kTexture[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0.25, 0.5, 0, 1};

// One frame of state: the switches a scene pass flips, a lit object, blended
// lines, a shadow-volume pass through every preset, offsets, the projection
// and texture matrices. It ends where the next frame's changes start again.
constexpr int kChurnOps = 55;

// Each push has its pop inside the frame, so the matrix stacks are as deep after it as before and
// the frame can repeat for as many iterations as the timer wants. A call added here needs its
// partner in ChurnFrameRaw and a new kChurnOps.
template <typename Target>
void ChurnFrame(Target& t)
{
    t.EnableDepthTest(true);
    t.SetDepthReadOnly(false);
    t.EnableCulling(true);
    t.SetRenderState(RS_BLEND, false);
    t.SetBlendFunc(BF_SRC_ALPHA, BF_ONE_MINUS_SRC_ALPHA);
    t.PushMatrix(MATRIX_MODELVIEW);
    t.LoadMatrix(MATRIX_MODELVIEW, kView);
    t.MultMatrix(MATRIX_MODELVIEW, kModel);
    t.EnableLighting(true);
    t.SetLight(0.2f, 0.8f, 0.3f, 0.5f);                    // 10
    t.EnableSmoothShading(true);
    t.SetFillMode(FILL_SOLID);
    t.SetDepthBias(0.0f);
    t.PopMatrix(MATRIX_MODELVIEW);
    t.EnableLighting(false);
    t.SetRenderState(RS_BLEND, true);
    t.SetBlendFunc(BF_ONE, BF_ONE);
    t.SetRenderState(RS_DEPTH_WRITE, false);
    t.EnableLineSmooth(true);
    t.SetLineStipple(true, 2, 0x00FF);                     // 20
    t.SetLineStipple(false, 0, 0);
    t.EnableLineSmooth(false);
    t.SetLineWidth(2.0f);
    t.SetPointSize(4.0f);
    t.SetRenderState(RS_DEPTH_WRITE, true);
    t.SetRenderState(RS_BLEND, false);
    t.EnableStencilTest(true);
    t.BeginStencilMask();
    t.ApplyStencilMask();
    t.BackVolumeDepth();                                    // 30
    t.BackVolumeIncrement();
    t.BackVolumeDecrement();
    t.BackVolumeResolve();
    t.FrontVolumeDepth();
    t.FrontVolumeIncrement();
    t.FrontVolumeDecrement();
    t.FrontVolumeResolve();
    t.DepthOverwrite();
    t.EnableStencilTest(false);
    t.SetPolygonOffset(-3.0f);                              // 40
    t.SetPolygonOffsetFactors(1.0f, 2.0f);
    t.SetPolygonOffsetUniform(0);
    t.SetFillMode(FILL_WIREFRAME);
    t.SetFillMode(FILL_OFFSET);
    t.SetFillMode(FILL_SOLID);
    t.PushMatrix(MATRIX_PROJECTION);
    t.LoadMatrix(MATRIX_PROJECTION, kProjection);
    t.PopMatrix(MATRIX_PROJECTION);
    t.LoadMatrix(MATRIX_TEXTURE1, kTexture);
    t.LoadMatrix(MATRIX_TEXTURE0, kIdentity);               // 50
    t.EnableSmoothShading(false);
    t.EnableCulling(false);
    t.SetDepthReadOnly(true);
    t.SetDepthReadOnly(false);
    t.EnableDepthTest(false);                               // 55
}

// The same frame as the OpenGL calls themselves.
void ChurnFrameRaw()
{
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    raw::PushMatrix(GL_MODELVIEW, -1);
    raw::LoadMatrix(GL_MODELVIEW, -1, kView);
    raw::MultMatrix(GL_MODELVIEW, -1, kModel);
    raw::LightingOn();
    raw::Light(0.2f, 0.8f, 0.3f, 0.5f);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPolygonOffset(0.0f, 0.0f);   // the enable went out with the first bias
    raw::PopMatrix(GL_MODELVIEW, -1);
    raw::LightingOff();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    raw::LineSmooth(true);
    raw::LineStipple(true, 2, 0x00FF);
    raw::LineStipple(false, 0, 0);
    raw::LineSmooth(false);
    glLineWidth(2.0f);
    glPointSize(4.0f);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_STENCIL_TEST);
    raw::BeginStencilMask();
    raw::ApplyStencilMask();
    // The back-volume presets cull front faces and the front-volume ones cull back faces, so the
    // argument is the opposite of the preset's name.
    raw::VolumeDepth(GL_FRONT);
    raw::VolumeIncrement();
    raw::VolumeDecrement();
    raw::VolumeResolve(GL_NOTEQUAL, GL_FRONT);
    raw::VolumeDepth(GL_BACK);
    raw::VolumeIncrement();
    raw::VolumeDecrement();
    raw::VolumeResolve(GL_EQUAL, GL_BACK);
    raw::DepthOverwrite();
    glDisable(GL_STENCIL_TEST);
    // SetPolygonOffset(-3.0f) sends the offset and its sign, as the floor works it out: -3 / 3 =
    // -1.
    raw::OffsetOn(-3.0f, -1.0f);
    raw::OffsetOn(1.0f, 2.0f);
    glPolygonOffset(0.0f, 0.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    raw::FillOffset();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    raw::PushMatrix(GL_PROJECTION, -1);
    raw::LoadMatrix(GL_PROJECTION, -1, kProjection);
    raw::PopMatrix(GL_PROJECTION, -1);
    raw::LoadMatrix(GL_TEXTURE, 1, kTexture);
    raw::LoadMatrix(GL_TEXTURE, 0, kIdentity);
    glShadeModel(GL_FLAT);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}

void StateChurn(benchmark::State& state, Way way)
{
    ResetState();
    // The floor's caches must agree with OpenGL after ResetState, or a call could be skipped
    // although OpenGL needs it.
    Floor()->ResetCaches();
    glEnable(GL_POLYGON_OFFSET_FILL);   // what the first SetDepthBias did
    IRenderer* r = &R();
    IFloor* f = Floor();
    for (auto _ : state) {
        switch (way) {
        case Way::Plugin: ChurnFrame(*Launder(r)); break;
        case Way::Raw: ChurnFrameRaw(); break;
        case Way::Floor: ChurnFrame(*Launder(f)); break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kChurnOps);
    // Runs after the timed loop, so the wait for queued commands is not counted here and does not
    // spill into the next workload.
    glFinish();
}

// SetColor, sixteen calls an iteration (lighting off).
constexpr int kColorCalls = 16;
const CColor kColorA(200, 100, 50, 255);
const CColor kColorB(10, 20, 30, 128);

// With changing set the calls go A, B, A, B, so after the run's first call each one differs from
// the one before it, also across iterations. Otherwise all sixteen repeat kColorA and a colour
// cache can answer them.
template <typename Target>
void SetColorRun(benchmark::State& state, Target* target, bool changing)
{
    for (auto _ : state) {
        Target* t = Launder(target);
        for (int i = 0; i < kColorCalls; i += 2) {
            t->SetColor(kColorA);
            t->SetColor(changing ? kColorB : kColorA);
        }
    }
}

void SetColorBench(benchmark::State& state, Way way, bool changing)
{
    ResetState();
    Floor()->ResetCaches();
    // Sending B first makes A a change even if the renderer already held A, so A is the current
    // colour when the loop starts.
    R().SetColor(kColorB);
    R().SetColor(kColorA);
    // ResetCaches left the floor at black and unlit, so this call goes through to OpenGL and
    // primes the cache with A.
    Floor()->SetColor(kColorA);
    switch (way) {
    case Way::Plugin: SetColorRun(state, &R(), changing); break;
    case Way::Floor: SetColorRun(state, Floor(), changing); break;
    case Way::Raw: {
        // What a cached call would otherwise issue: glColor4f each time.
        const float a[4] = {200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1.0f};
        const float b[4] = {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 128 / 255.0f};
        const float* second = changing ? b : a;
        for (auto _ : state) {
            for (int i = 0; i < kColorCalls; i += 2) {
                glColor4f(a[0], a[1], a[2], a[3]);
                glColor4f(second[0], second[1], second[2], second[3]);
            }
        }
        break;
    }
    }
    state.SetItemsProcessed(state.iterations() * kColorCalls);
    glFinish();
}

} // namespace

void RegisterStateBenchmarks()
{
    for (Way way : {Way::Plugin, Way::Raw, Way::Floor}) {
        // The library keeps its own copy of the name, so the temporary string from BenchName may
        // end with the statement. The arguments after the function are handed to it behind the
        // state.
        Timed(benchmark::RegisterBenchmark(BenchName("state_churn_55ops", way).c_str(), StateChurn, way), Clock::Thread)
            ->Unit(benchmark::kNanosecond);
        Timed(benchmark::RegisterBenchmark(BenchName("setcolor_same_x16", way).c_str(), SetColorBench, way, false),
              Clock::Thread)
            ->Unit(benchmark::kNanosecond);
        Timed(benchmark::RegisterBenchmark(BenchName("setcolor_changing_x16", way).c_str(), SetColorBench, way, true),
              Clock::Thread)
            ->Unit(benchmark::kNanosecond);
    }
    // Ties kChurnOps to the 55 in the benchmark's name, so changing the constant alone stops the
    // build.
    static_assert(kChurnOps == 55, "ChurnFrame holds 55 operations");
}

} // namespace velk_bench
