// Workload 7: time against size over at least three decades, through the
// plug-in and raw, to show that each cost grows linearly: vertices drawn
// (glBegin/glEnd and the temporary arrays), pixels captured, texels uploaded.
#include "BenchCapture.h"
#include "BenchData.h"
#include "BenchImmediate.h"
#include "BenchTexture.h"
#include "RawOps.h"
#include "Session.h"

namespace velk_bench {

using namespace CorvaleNS;

namespace {

void GrowthVertices(benchmark::State& state, Way way)
{
    PositionsNormals(state, way, static_cast<std::size_t>(state.range(0)));
}

void GrowthArrays(benchmark::State& state, Way way)
{
    PositionsNormalsArrays(state, way, static_cast<std::size_t>(state.range(0)));
}

// The argument is the pixel count of a square viewport; its side is the
// nearest whole number.
void GrowthCapture(benchmark::State& state, Way way)
{
    const int side = static_cast<int>(state.range(0));
    PrepareCapture(side, side);
    const std::string path = OutputFile("growth.xxx");
    const std::string rawPath = OutputFile("growth_raw.ppm");
    IRenderer* r = &R();
    for (auto _ : state) {
        if (way == Way::Plugin)
            Launder(r)->CapturePpm(path.c_str());
        else
            CaptureRaw(side, side, GL_RGB, rawPath);
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void GrowthTexture(benchmark::State& state, Way way)
{
    const int side = static_cast<int>(state.range(0));
    ResetState();
    const CRectangle whole(0, 0, side, side);
    if (way == Way::Plugin) {
        PluginTexture t(side, PXF_A8R8G8B8, false);
        if (t.texture == nullptr) {
            state.SkipWithError("the plug-in gave no texture");
            return;
        }
        for (auto _ : state) {
            Launder(t.texture)->Update(whole);
            glFinish();
        }
    } else {
        RawTexture t(side, PXF_A8R8G8B8, false);
        for (auto _ : state) {
            t.UploadBgra(0, 0, side, side, t.data.data());
            glFinish();
        }
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

} // namespace

void RegisterGrowthBenchmarks()
{
    for (Way way : {Way::Plugin, Way::Raw}) {
        Timed(benchmark::RegisterBenchmark(BenchName("growth_vertices", way).c_str(), GrowthVertices, way))
            ->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);
        Timed(benchmark::RegisterBenchmark(BenchName("growth_arrays", way).c_str(), GrowthArrays, way))
            ->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);
        // Square viewports of 32 to 1024 pixels a side: 1e3 to 1e6 pixels.
        Timed(benchmark::RegisterBenchmark(BenchName("growth_capture_side", way).c_str(), GrowthCapture, way))
            ->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Arg(512)->Arg(1024);
        // Textures of 16 to 2048 texels a side: 256 to 4M texels.
        Timed(benchmark::RegisterBenchmark(BenchName("growth_texture_side", way).c_str(), GrowthTexture, way))
            ->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Arg(2048);
    }
}

} // namespace velk_bench
