// Workload 6: CaptureBmp and CapturePpm of a 1920x1080 viewport against one
// glReadPixels and one fwrite of the same pixel bytes.
#include "BenchCapture.h"
#include "RawOps.h"
#include "Session.h"

#include <cstdio>
#include <memory>

namespace velk_bench {

using namespace CorvaleNS;

void PrepareCapture(int width, int height)
{
    ResetState(width, height);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
}

void CaptureRaw(int width, int height, GLenum format, const std::string& path)
{
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[bytes]);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels.get());
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(pixels.get(), 1, bytes, file);
        std::fclose(file);
    }
}

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void Capture(benchmark::State& state, Way way, bool bmp)
{
    PrepareCapture(kWidth, kHeight);
    // CapturePpm drops the last four characters and appends "Capture.ppm".
    const std::string path = OutputFile(bmp ? "bench.bmp" : "bench.xxx");
    const std::string rawPath = OutputFile(bmp ? "bench_raw.bmp" : "bench_raw.ppm");
    IRenderer* r = &R();
    for (auto _ : state) {
        if (way == Way::Plugin) {
            if (bmp)
                Launder(r)->CaptureBmp(path.c_str());
            else
                Launder(r)->CapturePpm(path.c_str());
        } else {
            CaptureRaw(kWidth, kHeight, bmp ? GL_BGR : GL_RGB, rawPath);
        }
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 3);
}

} // namespace

void RegisterCaptureBenchmarks()
{
    for (Way way : {Way::Plugin, Way::Raw}) {
        Timed(benchmark::RegisterBenchmark(BenchName("capture_bmp_1920x1080", way).c_str(), Capture, way, true));
        Timed(benchmark::RegisterBenchmark(BenchName("capture_ppm_1920x1080", way).c_str(), Capture, way, false));
    }
}

} // namespace velk_bench
