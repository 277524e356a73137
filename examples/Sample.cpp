// The sample host: loads the renderer plug-in the way the engine does, opens
// a window (offscreen unless --window is given and a display exists), renders
// one of the scenes for a number of frames, presenting each, prints what the
// driver is and how fast it went, and captures the last frame to a BMP file
// and a PPM file.
#include "examples/Scene.h"
#include "examples/WindowGrab.h"
#include "host/Corvale.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#if defined(_WIN32)
#  include <process.h>
#  define velk_getpid _getpid
#else
#  include <unistd.h>
#  define velk_getpid getpid
#endif

using namespace CorvaleNS;
using namespace velk_sample;

namespace {

// The plug-in loaded when --plugin names none: the build's own on Linux, and
// on Windows VelkOpenGL.dll beside this program, wherever it was copied.
std::string defaultPluginPath()
{
#if defined(_WIN32)
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
    const std::size_t slash = folder.find_last_of("\\/");
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    return folder + "VelkOpenGL.dll";
#else
    return VELK_PLUGIN_PATH;
#endif
}

struct Options {
    int width = 640;
    int height = 480;
    int frames = 120;
    std::string output = VELK_SAMPLE_OUTPUT;   // the BMP; the PPM's name derives from it
    std::string scene = "full";
    std::string plugin = defaultPluginPath();
    bool window = false;
};

void usage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: velk_sample [--size WxH] [--frames N] [--output FILE.bmp] [--scene NAME]\n"
                 "                   [--window] [--plugin PATH] [--help]\n"
                 "  --size WxH       window size (default 640x480)\n"
                 "  --frames N       frames to render and present (default 120)\n"
                 "  --output FILE    BMP capture of the last frame, a name ending in .bmp\n"
                 "                   (default %s);\n"
                 "                   the PPM capture is FILE without .bmp, then Capture.ppm\n"
                 "  --scene NAME     which scene (default full):\n",
                 VELK_SAMPLE_OUTPUT);
    for (const SceneInfo& info : AllScenes())
        std::fprintf(out, "                     %-10s %s\n", info.name, info.summary);
    std::fprintf(out,
                 "  --window         an on-screen window when a display exists (X11 on Linux)\n"
                 "  --plugin PATH    the renderer plug-in to load\n"
                 "  --help, -h       this text\n");
}

// The whole text as a decimal number from min to max: no sign, no space,
// nothing after the digits ("10abc", "1e3" and "4294967297" are refused).
bool parseNumber(const std::string& text, long min, long max, int& out)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno != 0 || value < min || value > max)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool parseSize(const std::string& text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    return x != std::string::npos && parseNumber(text.substr(0, x), 16, 8192, width) &&
           parseNumber(text.substr(x + 1), 16, 8192, height);
}

const int kMaxFrames = 1000000;

bool endsWithBmp(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".bmp";
}

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            std::exit(0);
        }
        if (a == "--window") {
            o.window = true;
            continue;
        }
        const bool takesValue = a == "--size" || a == "--frames" || a == "--output" || a == "--scene" || a == "--plugin";
        if (!takesValue) {
            std::fprintf(stderr, "velk_sample: unknown option %s\n", a.c_str());
            usage(stderr);
            return false;
        }
        // A missing value is said once, in the same words for every option,
        // before any check of what the value would have had to be.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "velk_sample: %s needs a value\n", a.c_str());
            return false;
        }
        const std::string v = argv[++i];
        if (a == "--size") {
            if (!parseSize(v, o.width, o.height)) {
                std::fprintf(stderr, "velk_sample: --size wants WIDTHxHEIGHT, 16 to 8192 each\n");
                return false;
            }
        } else if (a == "--frames") {
            if (!parseNumber(v, 1, kMaxFrames, o.frames)) {
                std::fprintf(stderr, "velk_sample: --frames wants a count from 1 to %d\n", kMaxFrames);
                return false;
            }
        } else if (a == "--output") {
            if (!endsWithBmp(v) || v.size() == 4) {
                std::fprintf(stderr, "velk_sample: --output wants a file name ending in .bmp\n");
                return false;
            }
            o.output = v;
        } else if (a == "--scene") {
            if (FindScene(v.c_str()) == nullptr) {
                std::fprintf(stderr, "velk_sample: --scene: unknown scene %s; --help lists them\n", v.c_str());
                return false;
            }
            o.scene = v;
        } else {
            o.plugin = v;
        }
    }
    return true;
}

// CapturePpm's naming: the name without its last four characters (".bmp"),
// then "Capture.ppm"; the window's picture goes beside it as "Window.ppm".
std::string stemOf(const std::string& bmp)
{
    return bmp.size() >= 4 ? bmp.substr(0, bmp.size() - 4) : bmp;
}

namespace fs = std::filesystem;

// The files of this run. Each must be a file that can be made in an existing
// folder; one left by an earlier run is removed first, so that only what this
// run writes is there afterwards.
class Outputs {
public:
    explicit Outputs(const Options& o)
        : m_bmp(o.output), m_ppm(stemOf(o.output) + "Capture.ppm"), m_window(stemOf(o.output) + "Window.ppm")
    {
    }
    const std::string& Bmp() const { return m_bmp; }
    const std::string& Ppm() const { return m_ppm; }
    const std::string& Window() const { return m_window; }

    bool Prepare() const
    {
        for (const std::string* name : {&m_bmp, &m_ppm, &m_window}) {
            std::error_code error;
            const fs::path path(*name);
            const fs::file_status status = fs::status(path, error);
            if (error && status.type() != fs::file_type::not_found) {   // a name too long, a folder not searchable
                std::fprintf(stderr, "velk_sample: %s cannot be used: %s\n", name->c_str(), error.message().c_str());
                return false;
            }
            if (fs::is_directory(status)) {
                std::fprintf(stderr, "velk_sample: %s is a directory, not a file name\n", name->c_str());
                return false;
            }
            const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
            if (!fs::is_directory(folder, error)) {
                std::fprintf(stderr, "velk_sample: no directory %s for %s\n", folder.string().c_str(), name->c_str());
                return false;
            }
            if (fs::exists(status) && !fs::remove(path, error)) {
                std::fprintf(stderr, "velk_sample: %s is left from an earlier run and cannot be replaced: %s\n",
                             name->c_str(), error.message().c_str());
                return false;
            }
        }
        return true;
    }

    // Both captures written whole: a frame's pixels and a header each.
    bool Written(int width, int height) const
    {
        const std::uintmax_t pixels = static_cast<std::uintmax_t>(width) * static_cast<std::uintmax_t>(height) * 3;
        const std::uintmax_t bmpRow = (static_cast<std::uintmax_t>(width) * 3 + 3) / 4 * 4;
        return sizeOf(m_bmp) == 54 + bmpRow * static_cast<std::uintmax_t>(height) && sizeOf(m_ppm) > pixels;
    }

    // Nothing of a failed run stays behind.
    void Discard() const
    {
        std::error_code error;
        for (const std::string* name : {&m_bmp, &m_ppm, &m_window})
            fs::remove(*name, error);
    }

private:
    static std::uintmax_t sizeOf(const std::string& name)
    {
        std::error_code error;
        if (!fs::is_regular_file(name, error))
            return 0;
        const std::uintmax_t size = fs::file_size(name, error);
        return error ? 0 : size;
    }

    std::string m_bmp, m_ppm, m_window;
};

void printCapabilities(IRenderer& r)
{
    const struct {
        TCapability capability;
        const char* name;
    } kCapabilities[] = {{CapGenerateMipmap, "automatic mipmaps (GL_SGIS_generate_mipmap)"},
                         {CapS3tcCompression, "S3TC compressed textures"},
                         {CapNonPowerOfTwo, "non-power-of-two textures"}};
    std::printf("Capabilities:\n");
    for (const auto& c : kCapabilities)
        std::printf("  %-45s %s\n", c.name, r.HasCapability(c.capability) ? "yes" : "no");
}

int run(const Options& o)
{
    const Outputs outputs(o);
    if (!outputs.Prepare())
        return 1;
    CPlugin plugin(o.plugin);
    IRenderer* renderer = IRenderer::Get();
    if (renderer == nullptr) {
        std::fprintf(stderr, "velk_sample: the plug-in handed over no renderer\n");
        return 1;
    }
    IRenderer& r = *renderer;

    const std::string title = "VelkOpenGL sample " + std::to_string(velk_getpid());
    HWND window = nullptr;
    if (o.window) {
        window = CreateScreenWindow(o.width, o.height, title.c_str());
        if (window == nullptr)
            std::printf("No display for an on-screen window: rendering offscreen.\n");
    }
    const bool onScreen = window != nullptr;
    if (window == nullptr)
        window = CreateOffscreenWindow(o.width, o.height);
    if (window == nullptr) {
        std::fprintf(stderr, "velk_sample: no window could be made\n");
        return 1;
    }
    HDC dc = GetDC(window);
    const bool version15 = r.Initialize(dc, 1);
    std::printf("Driver: %s\n", r.GetDescription().c_str());
    std::printf("OpenGL 1.5 or later: %s\n", version15 ? "yes" : "no");
    printCapabilities(r);
    r.SetViewport(o.width, o.height);

    const SceneInfo& info = *FindScene(o.scene);
    std::printf("Scene: %s, %dx%d, %d frames, %s\n", info.name, o.width, o.height, o.frames,
                onScreen ? "on screen" : "offscreen");
    CColor centre;
    {
        std::unique_ptr<Scene> scene = info.create(r, o.width, o.height);
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        Clock::duration capturing{};
        for (int frame = 0; frame < o.frames; ++frame) {
            const float phase = o.frames > 1 ? static_cast<float>(frame) / static_cast<float>(o.frames - 1) : 1.0f;
            scene->Draw(phase);
            if (frame == o.frames - 1) {
                // The back buffer holds the frame until it is presented: a
                // window's swap leaves it undefined.
                const auto before = Clock::now();
                r.CaptureBmp(o.output.c_str());
                r.CapturePpm(o.output.c_str());
                r.GetPixel(o.width / 2, o.height / 2, centre);
                capturing = Clock::now() - before;
            }
            r.Present();
        }
        // Frames per second of drawing and presenting; the captures' file output is not counted.
        const double seconds = std::chrono::duration<double>(Clock::now() - start - capturing).count();
        std::printf("%d frames in %.3f s: %.1f frames per second\n", o.frames, seconds,
                    seconds > 0 ? o.frames / seconds : 0.0);
    }   // the scene's textures and buffers go while the context is there
    std::printf("Centre pixel of the last frame: %d %d %d\n", centre.GetRed(), centre.GetGreen(), centre.GetBlue());
    const bool captured = outputs.Written(o.width, o.height);
    if (captured) {
        std::printf("Captured %s and %s\n", outputs.Bmp().c_str(), outputs.Ppm().c_str());
    } else {
        std::fprintf(stderr, "velk_sample: the captures %s and %s could not be written\n", outputs.Bmp().c_str(),
                     outputs.Ppm().c_str());
        outputs.Discard();
    }

    if (onScreen && captured) {
        // What the window shows after the last swap, for comparing with the capture.
        RgbImage shown;
        std::string why;
        if (!GrabScreenWindow(title.c_str(), o.width, o.height, shown, &why))
            std::fprintf(stderr, "velk_sample: what the window showed was not read back: %s\n", why.c_str());
        else if (!WritePpm(outputs.Window(), shown))
            std::fprintf(stderr, "velk_sample: %s could not be written\n", outputs.Window().c_str());
        else
            std::printf("The window showed %s\n", outputs.Window().c_str());
    }

    r.Shutdown();
    DestroyWindow(window);
    return captured ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Line by line, so that the report and the renderer's message boxes on
    // the error stream come out in the order they happen.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    if (!parse(argc, argv, options))
        return 1;
    try {
        return run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velk_sample: %s\n", e.what());
        return 1;
    }
}
