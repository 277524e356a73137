// Workload 6: CaptureBmp and CapturePpm against the least a capture can
// cost: one glReadPixels into a buffer kept from call to call and one fwrite
// of those bytes. At 1920x1080 on the session's window, and at 4096x4096 on
// a window of that size made current with the renderer's context for the
// workload (the captures read the back buffer of whatever surface the
// context draws to). Each row also counts the page faults of an iteration.
#include "BenchCapture.h"
#include "RawOps.h"
#include "Session.h"

#include <cstdio>
#include <memory>
#include <vector>

#if !defined(_WIN32)
#  include <sys/resource.h>
#endif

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
    // Kept across calls: the pages are faulted in once, not on every capture.
    static std::vector<std::uint8_t> pixels;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
    if (pixels.size() < bytes)
        pixels.resize(bytes);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels.data());
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(pixels.data(), 1, bytes, file);
        std::fclose(file);
    }
}

namespace {

long long MinorFaults()
{
#if defined(_WIN32)
    return 0;
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
#endif
}

// A window of the given size with the session's pixel format, current with
// the renderer's context while the object lives; the session's window is
// current again afterwards. Null window when the size is the session's.
class CaptureSurface {
public:
    CaptureSurface(int width, int height)
    {
        if (width <= kWindowWidth && height <= kWindowHeight)
            return;
        const PixelFormatRecord set = GetPixelFormatRecord(PIXEL_FORMAT_SET);
        m_window = CreateOffscreenWindow(width, height);
        m_dc = m_window ? GetDC(m_window) : nullptr;
        m_context = wglGetCurrentContext();
        m_ok = m_dc != nullptr && set.calls != 0 && SetPixelFormat(m_dc, set.format, &set.descriptor) &&
               wglMakeCurrent(m_dc, m_context);
    }
    ~CaptureSurface()
    {
        if (m_window == nullptr)
            return;
        wglMakeCurrent(GetSession().dc, m_context);
        ReleaseDC(m_window, m_dc);
        DestroyWindow(m_window);
    }
    CaptureSurface(const CaptureSurface&) = delete;
    CaptureSurface& operator=(const CaptureSurface&) = delete;
    bool Ok() const { return m_window == nullptr || m_ok; }

private:
    HWND m_window = nullptr;
    HDC m_dc = nullptr;
    HGLRC m_context = nullptr;
    bool m_ok = false;
};

void Capture(benchmark::State& state, Way way, bool bmp, int width, int height)
{
    const CaptureSurface surface(width, height);
    if (!surface.Ok()) {
        state.SkipWithError("no window of that size with the renderer's pixel format");
        return;
    }
    PrepareCapture(width, height);
    // CapturePpm drops the last four characters and appends "Capture.ppm".
    const std::string path = OutputFile(bmp ? "bench.bmp" : "bench.xxx");
    const std::string rawPath = OutputFile(bmp ? "bench_raw.bmp" : "bench_raw.ppm");
    IRenderer* r = &R();
    // One capture of each way before the timing: the raw way's kept buffer
    // and the plug-in's heap are both in place, as in a host that captures
    // more than once.
    if (way == Way::Plugin)
        bmp ? r->CaptureBmp(path.c_str()) : r->CapturePpm(path.c_str());
    else
        CaptureRaw(width, height, bmp ? GL_BGR : GL_RGB, rawPath);
    const long long faults = MinorFaults();
    for (auto _ : state) {
        if (way == Way::Plugin) {
            if (bmp)
                Launder(r)->CaptureBmp(path.c_str());
            else
                Launder(r)->CapturePpm(path.c_str());
        } else {
            CaptureRaw(width, height, bmp ? GL_BGR : GL_RGB, rawPath);
        }
    }
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(MinorFaults() - faults), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(width) * height * 3);
}

} // namespace

void RegisterCaptureBenchmarks()
{
    struct Size {
        const char* bmp;
        const char* ppm;
        int width, height;
    } sizes[] = {{"capture_bmp_1920x1080", "capture_ppm_1920x1080", 1920, 1080},
                 {"capture_bmp_4096x4096", "capture_ppm_4096x4096", 4096, 4096}};
    for (const Size& s : sizes) {
        for (Way way : {Way::Plugin, Way::Raw}) {
            Timed(benchmark::RegisterBenchmark(BenchName(s.bmp, way).c_str(), Capture, way, true, s.width, s.height));
            Timed(benchmark::RegisterBenchmark(BenchName(s.ppm, way).c_str(), Capture, way, false, s.width, s.height));
        }
    }
}

} // namespace velk_bench
