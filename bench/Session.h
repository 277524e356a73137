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
    bool realTime = false;   // wall-clock time for every workload (see Timed)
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

// What a workload's time counts. Draws, uploads and read-backs share their
// work with llvmpipe's threads (each iteration ends with glFinish or a
// synchronous call): they count the CPU time of the whole process, all
// threads and the kernel's share (file writes) included, which other
// processes on a busy machine do not inflate as they do wall-clock time. The
// per-call workloads issue no draw, so all their work is the calling
// thread's: they count its CPU time. With --velk_real_time every workload
// counts wall-clock time instead.
enum class Clock { Process, Thread };
inline benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* b, Clock clock = Clock::Process)
{
    if (GetSession().realTime)
        b->UseRealTime();
    else if (clock == Clock::Process)
        b->MeasureProcessCPUTime();
    b->Unit(benchmark::kMicrosecond);
    if (GetSession().iterations > 0)
        b->Iterations(GetSession().iterations);
    return b;
}

} // namespace velk_bench
