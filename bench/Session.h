// What every benchmark shares: the plug-in loaded as the engine loads it, one
// offscreen window with the renderer's context, and the raw entry points.
#pragma once

#include "host/Corvale.h"
#include "platform/GL.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace velk_bench {

// The window is large enough for the 1920x1080 captures; draws run on a 1x1
// viewport so that the rasterizer does not hide the CPU cost.
constexpr int kWindowWidth = 1920;
constexpr int kWindowHeight = 1080;

struct Session {
    CorvaleNS::IRenderer* renderer = nullptr;
    HWND window = nullptr;
    HDC dc = nullptr;
    std::string outputDir;   // where the capture benchmarks write their files
    int iterations = 0;      // a fixed iteration count (for profiling), 0: Google Benchmark decides
};

Session& GetSession();
inline CorvaleNS::IRenderer& R()
{
    return *GetSession().renderer;
}

// Puts the context in a known state (not timed): the given viewport, no
// tests, no blending, no lighting, identity matrices, no arrays, no textures,
// no buffers bound, a white current colour, and the plug-in's lighting off.
void ResetState(int viewportWidth = 1, int viewportHeight = 1);

// A file under the output directory.
std::string OutputFile(const std::string& name);

// How a workload is done. The benchmark name is "<workload>/<way>".
enum class Way { Plugin, Raw, Floor };
const char* WayName(Way way);
// Records the workload (in registration order, the order of the table).
std::string BenchName(const char* workload, Way way);
const std::vector<std::string>& WorkloadOrder();

// Each group registers its workloads; called once the context exists.
void RegisterStateBenchmarks();
void RegisterBufferedBenchmarks();
void RegisterImmediateBenchmarks();
void RegisterTextureBenchmarks();
void RegisterCaptureBenchmarks();
void RegisterGrowthBenchmarks();

// Hides where a pointer came from, so that no call through it is devirtualized
// or inlined: every call stays an indirect call through the vtable, as the
// engine's calls into the plug-in are.
template <typename T>
inline T* Launder(T* pointer)
{
    asm volatile("" : "+r"(pointer));
    return pointer;
}

// Real (wall-clock) time for work that llvmpipe's threads share (draws,
// uploads, read-backs, each ended by glFinish or a synchronous call). The
// per-call workloads issue no draw, so all their work is the calling
// thread's: they count its CPU time, which a busy machine's other processes
// do not inflate.
enum class Clock { Real, Thread };
inline benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* b, Clock clock = Clock::Real)
{
    if (clock == Clock::Real)
        b->UseRealTime();
    b->Unit(benchmark::kMicrosecond);
    if (GetSession().iterations > 0)
        b->Iterations(GetSession().iterations);
    return b;
}

} // namespace velk_bench
