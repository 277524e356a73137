// The sample host: loads the renderer plug-in the way the engine does, opens
// a window (offscreen unless --window is given and a display exists), renders
// one of the scenes for a number of frames, presenting each, prints what the
// driver is and how fast it went, and captures the last frame to a BMP file
// and a PPM file.
#include "examples/Scene.h"
#include "examples/WindowGrab.h"
#include "host/Corvale.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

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
                 "                   [--window] [--plugin PATH]\n"
                 "  --size WxH       window size (default 640x480)\n"
                 "  --frames N       frames to render and present (default 120)\n"
                 "  --output FILE    BMP capture of the last frame (default %s);\n"
                 "                   the PPM capture is FILE without its last four characters\n"
                 "                   followed by Capture.ppm\n"
                 "  --scene NAME     which scene (default full):\n",
                 VELK_SAMPLE_OUTPUT);
    for (const SceneInfo& info : AllScenes())
        std::fprintf(out, "                     %-10s %s\n", info.name, info.summary);
    std::fprintf(out,
                 "  --window         an on-screen window when a display exists (X11 on Linux)\n"
                 "  --plugin PATH    the renderer plug-in to load\n");
}

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "velk_sample: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            std::exit(0);
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--size") {
            const char* v = value("--size");
            if (v == nullptr || std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width < 16 ||
                o.height < 16 || o.width > 8192 || o.height > 8192) {
                std::fprintf(stderr, "velk_sample: --size wants WIDTHxHEIGHT, 16 to 8192 each\n");
                return false;
            }
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (v == nullptr || std::sscanf(v, "%d", &o.frames) != 1 || o.frames < 1) {
                std::fprintf(stderr, "velk_sample: --frames wants a count of 1 or more\n");
                return false;
            }
        } else if (a == "--output") {
            const char* v = value("--output");
            if (v == nullptr)
                return false;
            o.output = v;
        } else if (a == "--scene") {
            const char* v = value("--scene");
            if (v == nullptr || FindScene(v) == nullptr) {
                std::fprintf(stderr, "velk_sample: unknown scene; --help lists them\n");
                return false;
            }
            o.scene = v;
        } else if (a == "--plugin") {
            const char* v = value("--plugin");
            if (v == nullptr)
                return false;
            o.plugin = v;
        } else {
            std::fprintf(stderr, "velk_sample: unknown option %s\n", a.c_str());
            usage(stderr);
            return false;
        }
    }
    return true;
}

// CapturePpm's naming: the name without its last four characters, then
// "Capture.ppm"; the window's picture goes beside it as "Window.ppm".
std::string stemOf(const std::string& bmp)
{
    return bmp.size() >= 4 ? bmp.substr(0, bmp.size() - 4) : bmp;
}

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
    const std::string ppm = stemOf(o.output) + "Capture.ppm";
    const bool captured = std::ifstream(o.output, std::ios::binary).good() && std::ifstream(ppm, std::ios::binary).good();
    if (captured)
        std::printf("Captured %s and %s\n", o.output.c_str(), ppm.c_str());
    else
        std::fprintf(stderr, "velk_sample: the captures %s and %s could not be written\n", o.output.c_str(), ppm.c_str());

    if (onScreen) {
        // What the window shows after the last swap, for comparing with the capture.
        RgbImage shown;
        const std::string shownName = stemOf(o.output) + "Window.ppm";
        if (GrabScreenWindow(title.c_str(), o.width, o.height, shown) && WritePpm(shownName, shown))
            std::printf("The window showed %s\n", shownName.c_str());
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
        return 2;
    try {
        return run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velk_sample: %s\n", e.what());
        return 1;
    }
}
