// The smallest complete host: load the renderer plug-in, open a window, fill
// a texture, draw one textured quad from a vertex buffer, capture the frame
// and tear everything down in the order the renderer needs.
//
//   minimal_host [PLUGIN [OUTPUT.bmp]]
//
// Exit status 0 when the centre pixel of the frame has the texture's colour;
// 1, with a message, when no context or no texture can be had.
#include "host/Corvale.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

using namespace CorvaleNS;

#ifndef VELK_PLUGIN_PATH
#  if defined(_WIN32)
#    define VELK_PLUGIN_PATH "VelkOpenGL.dll"
#  else
#    define VELK_PLUGIN_PATH "libVelkOpenGL.so"
#  endif
#endif

namespace {

const int kWidth = 64, kHeight = 64;

// One vertex of the buffer: the layout the declaration below describes.
struct Vertex {
    float x, y, z;
    float u, v;
};

int draw(IRenderer& r, const char* output)
{
    // The renderer takes the device context over: Shutdown gives it back to
    // the window. The host only destroys the window, after Shutdown.
    HWND window = CreateOffscreenWindow(kWidth, kHeight);
    if (window == nullptr) {
        std::fprintf(stderr, "minimal_host: no window\n");
        return 1;
    }
    HDC dc = GetDC(window);
    // What cannot go on ends the program as the normal end does: the device
    // context back (Shutdown), then the window.
    auto fail = [&](const char* why) {
        std::fprintf(stderr, "minimal_host: %s\n", why);
        r.Shutdown();
        DestroyWindow(window);
        return 1;
    };
    // Mode 1: the result says whether the driver reaches OpenGL 1.5. It is
    // false too when no context could be made at all; the description then
    // names no version ("OpenGL " alone), and nothing can be drawn.
    const bool gl15 = r.Initialize(dc, 1);
    const std::string description = r.GetDescription();
    if (description == "OpenGL ")
        return fail("no OpenGL context could be made on the window");
    if (!gl15)
        std::fprintf(stderr, "minimal_host: the driver is older than OpenGL 1.5\n");
    std::printf("%s\n", description.c_str());
    r.SetViewport(kWidth, kHeight);

    CColor seen;
    bool drawn = false;
    {
        // Resources belong to the host: they go while the context exists
        // (unique_ptr, at the end of this block), before Shutdown.
        // A 4x4 texture of one colour; A8R8G8B8 holds bytes blue, green, red, alpha.
        std::unique_ptr<ITextureBase> texture(r.CreateTexture(CVector2<int>(4, 4), PXF_A8R8G8B8, 0));
        // Null when the renderer cannot make it (no context, or a side the
        // driver cannot take): check it, as every creation.
        if (texture == nullptr)
            return fail("the renderer made no texture");
        std::uint8_t* texel = texture->GetData().GetData();
        for (int i = 0; i < 4 * 4; ++i) {
            texel[4 * i + 0] = 40;    // blue
            texel[4 * i + 1] = 160;   // green
            texel[4 * i + 2] = 220;   // red
            texel[4 * i + 3] = 255;   // alpha
        }
        texture->Update(CRectangle(0, 0, 4, 4));

        // Four vertices covering the window (the matrices start as identity).
        const Vertex quad[4] = {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {-1, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
        std::unique_ptr<IBufferBase> vertices(r.CreateVertexBuffer(4, sizeof(Vertex), 0));
        void* store = vertices->Lock(0, sizeof quad, LOCK_WRITE_ONLY);   // offset in bytes
        if (store != nullptr) {
            std::memcpy(store, quad, sizeof quad);
            vertices->Unlock();
        } else {
            std::fprintf(stderr, "minimal_host: the vertex buffer cannot be mapped\n");
        }

        const TDeclarationElement elements[] = {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3},
                                                {0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2}};
        std::unique_ptr<IDeclaration> declaration(r.CreateDeclaration(elements, 2));

        r.SetClearColor(0, 0, 0, 255);
        r.Clear();
        // SetDeclaration switches texturing off on every stage (a stream
        // with texture coordinates switches stage 0 on again): textures are
        // set after it.
        r.SetDeclaration(declaration.get());
        r.SetVertexBuffer(0, vertices.get(), sizeof(Vertex), 0, 0);
        r.SetTexture(0, texture.get());
        r.DrawPrimitives(PT_TRIANGLE_STRIP, 0, 2);   // 2 triangles, not 4 vertices

        // The captures read the back buffer: before Present.
        r.CaptureBmp(output);
        r.GetPixel(kWidth / 2, kHeight / 2, seen);
        r.Present();
        r.SetDeclaration(nullptr);   // the renderer forgets the declaration
        drawn = store != nullptr;
    }

    r.Shutdown();            // deletes the context, gives the device context back
    DestroyWindow(window);   // the window is the host's

    std::printf("centre pixel %d %d %d, captured to %s\n", seen.GetRed(), seen.GetGreen(), seen.GetBlue(), output);
    return drawn && seen.GetRed() == 220 && seen.GetGreen() == 160 && seen.GetBlue() == 40 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const char* pluginPath = argc > 1 ? argv[1] : VELK_PLUGIN_PATH;
    const char* output = argc > 2 ? argv[2] : "minimal_host.bmp";
    try {
        // Loading calls the plug-in's LoadPlugin, which hands its renderer to
        // IRenderer::Change; the CPlugin's destructor unloads it again, so it
        // outlives every resource made through the renderer.
        CPlugin plugin(pluginPath);
        IRenderer* renderer = IRenderer::Get();
        if (renderer == nullptr) {
            std::fprintf(stderr, "minimal_host: %s handed over no renderer\n", pluginPath);
            return 1;
        }
        return draw(*renderer, output);
    } catch (const std::exception& e) {   // a missing library, or std::bad_alloc
        std::fprintf(stderr, "minimal_host: %s\n", e.what());
        return 1;
    }
}
