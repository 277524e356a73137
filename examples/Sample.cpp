// The sample host: loads the renderer plug-in the way the engine does and
// reports what it found.
#include "host/Corvale.h"
#include "platform/GL.h"

#include <cstdio>
#include <exception>
#include <string>

using namespace CorvaleNS;

int main(int argc, char** argv)
{
    const std::string pluginPath = argc > 1 ? argv[1] : VELK_PLUGIN_PATH;
    try {
        CPlugin plugin(pluginPath);
        IRenderer* renderer = IRenderer::Get();
        HWND window = CreateOffscreenWindow(640, 480);
        HDC dc = GetDC(window);
        const bool version15 = renderer->Initialize(dc, 1);
        std::printf("Driver: %s\n", renderer->GetDescription().c_str());
        std::printf("Version 1.5 or later: %s\n", version15 ? "yes" : "no");
        std::printf("Capabilities:\n");
        std::printf("  generate mipmap:      %s\n", renderer->HasCapability(CapGenerateMipmap) ? "yes" : "no");
        std::printf("  S3TC compression:     %s\n", renderer->HasCapability(CapS3tcCompression) ? "yes" : "no");
        std::printf("  non-power-of-two:     %s\n", renderer->HasCapability(CapNonPowerOfTwo) ? "yes" : "no");
        renderer->SetViewport(640, 480);
        renderer->Clear();
        renderer->Present();
        renderer->Shutdown();
        DestroyWindow(window);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velk_sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
