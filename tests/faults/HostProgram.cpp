// A whole host program, run once per refused allocation by the allocation
// sweep (test_faults_allocations.cpp):
//
//   velk_faults_host_program --out DIR [--refuse N] [--list] [--narrow]
//
// It loads the plug-in, makes a context, fills textures of several formats
// (mipmaps and S3TC among them), locks and fills buffers, makes a
// declaration, draws buffered and immediate, reads a pixel, captures both
// files, makes a second context and works in it, shuts down and unloads.
// Every allocation made for the plug-in or the host library along the way is
// numbered (faults/OurAllocations.h); --refuse N refuses the Nth with
// std::bad_alloc. The step that throws ends the program's script there, as a
// host that catches the exception and carries on would; then the program
// recovers with nothing refused and checks:
//   - std::bad_alloc left the very call in which the allocation was refused;
//   - every capture file is whole and readable, or absent;
//   - the renderer still makes a texture (in a new context if it has none),
//     draws a textured quad whose pixels read back right, and writes both
//     captures whole with those pixels;
//   - after teardown no allocation of ours is left (LIVE, compared with the
//     run that refuses nothing by the sweep; the sanitizer build's leak check
//     sees the rest at exit).
// --narrow gives the first context a driver with few extensions (see
// g_narrow below).
// It reports on stdout, one line each:
//   ALLOC n step      (with --list) the step of each numbered allocation
//   MADE n            allocations numbered in the script
//   REFUSED step      where the refusal happened ("none")
//   THREW step        which step let std::bad_alloc out ("none")
//   CHECK ok|FAIL name: detail
//   LIVE n            allocations of ours still held after teardown
// and exits 0 when no check failed.
#include "faults/OurAllocations.h"

#include "faults/CaptureFiles.h"
#include "host/Corvale.h"
#include "platform/GL.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace CorvaleNS;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

int g_failures = 0;

// With --narrow, the first context's driver offers only a few extensions:
// no GL_SGIS_generate_mipmap, so mipmapped textures are rebuilt through GLU,
// and a text short enough that the second CreateContext must allocate to
// copy the longer one while the first context still exists.
bool g_narrow = false;
const char kNarrowExtensions[] =
    "GL_ARB_multitexture GL_ARB_texture_env_combine GL_ARB_vertex_buffer_object "
    "GL_ARB_texture_compression GL_EXT_texture_compression_s3tc";

void Check(bool ok, const char* name, const std::string& detail = std::string())
{
    if (!ok)
        ++g_failures;
    std::printf("CHECK %s %s%s%s\n", ok ? "ok" : "FAIL", name, detail.empty() ? "" : ": ", detail.c_str());
}

struct TVertex {
    float x, y, z;
    float u, v;
};

// A quad over the whole window, textured from (0, 0) to (1, 1), as two
// triangles.
const TVertex kQuad[4] = {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {-1, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
const std::uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
const TDeclarationElement kElements[] = {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3},
                                         {0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2}};

// What the host holds. Resources go before the renderer's context does.
struct THost {
    std::string dir;
    std::unique_ptr<CPlugin> plugin;
    IRenderer* r = nullptr;
    HWND window = nullptr;
    HDC dc = nullptr;
    std::vector<std::unique_ptr<ITextureBase>> textures;
    std::vector<std::unique_ptr<IBufferBase>> buffers;  // pairs: vertices, indices
    std::vector<std::unique_ptr<IDeclaration>> declarations;

    std::string Path(const char* name) const { return dir + "/" + name; }

    void DropResources()
    {
        textures.clear();
        buffers.clear();
        declarations.clear();
    }
};

// Fills a texture's image with one colour (or, for S3TC, blocks of it) and
// sends the whole of it, then a part.
void FillImage(ITextureBase& texture, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    CImage& image = texture.GetData();
    std::uint8_t* data = image.GetData();
    const std::size_t size = image.GetDataSize();
    switch (image.GetFormat()) {
    case PXF_A8R8G8B8:
        for (std::size_t i = 0; i + 3 < size; i += 4) {
            data[i] = b;
            data[i + 1] = g;
            data[i + 2] = r;
            data[i + 3] = 255;
        }
        break;
    case PXF_R8G8B8:
        for (std::size_t i = 0; i + 2 < size; i += 3) {
            data[i] = b;
            data[i + 1] = g;
            data[i + 2] = r;
        }
        break;
    default:
        // L8 and the S3TC blocks: any bytes make a valid image.
        for (std::size_t i = 0; i < size; ++i)
            data[i] = static_cast<std::uint8_t>(r + i);
        break;
    }
}

void FillBuffer(IBufferBase& buffer, const void* data, std::uint32_t bytes)
{
    void* store = buffer.Lock(0, bytes, LOCK_WRITE_ONLY);
    if (store == nullptr)
        return;
    std::memcpy(store, data, bytes);
    buffer.Unlock();
}

struct TStep {
    const char* name;  // "Operation:detail"; the sweep groups by the operation
    std::function<void(THost&)> run;
};

// One context's worth of work: textures, buffers, a declaration, draws, a
// pixel and both captures; the second context's steps are named apart.
void AddContextWork(std::vector<TStep>& steps, bool second)
{
    struct TTextureCase {
        const char* create;
        const char* update;
        const char* part;
        int width, height;
        TPixelFormat format;
        std::uint32_t flags;
    };
    static const TTextureCase kFirst[] = {
        {"CreateTexture:A8R8G8B8 mipmapped", "Update:A8R8G8B8 whole", "Update:A8R8G8B8 part", 64, 64, PXF_A8R8G8B8, TEXTURE_MIPMAPS},
        {"CreateTexture:R8G8B8 48x40", "Update:R8G8B8 whole", "Update:R8G8B8 part", 48, 40, PXF_R8G8B8, 0},
        {"CreateTexture:L8 30x30", "Update:L8 whole", "Update:L8 part", 30, 30, PXF_L8, 0},
        {"CreateTexture:DXTC1 mipmapped", "Update:DXTC1 whole", "Update:DXTC1 part", 64, 64, PXF_DXTC1, TEXTURE_MIPMAPS},
        {"CreateTexture:DXTC5", "Update:DXTC5 whole", "Update:DXTC5 part", 32, 32, PXF_DXTC5, 0},
    };
    static const TTextureCase kSecond[] = {
        {"CreateTexture:second A8R8G8B8", "Update:second A8R8G8B8 whole", "Update:second A8R8G8B8 part", 32, 32, PXF_A8R8G8B8, TEXTURE_MIPMAPS},
        {"CreateTexture:second DXTC3", "Update:second DXTC3 whole", "Update:second DXTC3 part", 16, 16, PXF_DXTC3, 0},
    };
    auto addTexture = [&steps](const TTextureCase& c) {
        steps.push_back({c.create, [c](THost& h) {
                             h.textures.emplace_back(h.r->CreateTexture(CVector2<int>(c.width, c.height), c.format, c.flags));
                         }});
        steps.push_back({c.update, [](THost& h) {
                             ITextureBase* t = h.textures.back().get();
                             if (t == nullptr)
                                 return;
                             FillImage(*t, 200, 80, 30);
                             t->Update(CRectangle(0, 0, t->GetWidth(), t->GetHeight()));
                         }});
        steps.push_back({c.part, [](THost& h) {
                             ITextureBase* t = h.textures.back().get();
                             if (t != nullptr)
                                 t->Update(CRectangle(4, 4, 8, 8));
                         }});
    };
    if (second) {
        for (const TTextureCase& c : kSecond)
            addTexture(c);
        // The first context's resources, deleted now that the second one
        // holds textures and buffers of the same numbers.
        steps.push_back({"DeleteResources:first context", [](THost& h) {
                             const std::size_t kept = std::size(kSecond);
                             h.textures.erase(h.textures.begin(), h.textures.end() - static_cast<std::ptrdiff_t>(kept));
                             h.buffers.clear();
                             h.declarations.clear();
                         }});
    } else {
        for (const TTextureCase& c : kFirst)
            addTexture(c);
    }

    steps.push_back({"CreateVertexBuffer", [](THost& h) {
                         h.buffers.emplace_back(h.r->CreateVertexBuffer(4, sizeof(TVertex), 0));
                     }});
    steps.push_back({"Lock:vertices", [](THost& h) {
                         if (h.buffers.back())
                             FillBuffer(*h.buffers.back(), kQuad, sizeof kQuad);
                     }});
    steps.push_back({"CreateIndexBuffer", [](THost& h) {
                         h.buffers.emplace_back(h.r->CreateIndexBuffer(6, 2, 0));
                     }});
    steps.push_back({"Lock:indices", [](THost& h) {
                         if (h.buffers.back())
                             FillBuffer(*h.buffers.back(), kQuadIndices, sizeof kQuadIndices);
                     }});
    steps.push_back({"CreateDeclaration", [](THost& h) {
                         h.declarations.emplace_back(h.r->CreateDeclaration(kElements, 2));
                     }});
    steps.push_back({"Frame:clear and state", [](THost& h) {
                         h.r->SetClearColor(10, 20, 30, 255);
                         h.r->Clear();
                         h.r->EnableDepthTest(true);
                         h.r->EnableCulling(false);
                         h.r->SetColor(CColor(255, 255, 255));
                     }});
    steps.push_back({"SetDeclaration", [](THost& h) { h.r->SetDeclaration(h.declarations.back().get()); }});
    steps.push_back({"SetVertexBuffer", [](THost& h) {
                         h.r->SetVertexBuffer(0, h.buffers[h.buffers.size() - 2].get(), sizeof(TVertex), 0, 0);
                     }});
    steps.push_back({"SetIndexBuffer", [](THost& h) { h.r->SetIndexBuffer(h.buffers.back().get(), 2); }});
    steps.push_back({"SetTexture", [](THost& h) { h.r->SetTexture(0, h.textures.front().get()); }});
    steps.push_back({"DrawIndexedPrimitives", [](THost& h) { h.r->DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 2); }});
    steps.push_back({"DrawPrimitives", [](THost& h) { h.r->DrawPrimitives(PT_TRIANGLE_STRIP, 0, 2); }});
    steps.push_back({"DrawPositions", [](THost& h) {
                         const std::vector<TVertexP> v = {{-1, -1, 0}, {0, -1, 0}, {-1, 0, 0}};
                         h.r->DrawPositions(PT_TRIANGLE_LIST, v);
                     }});
    steps.push_back({"DrawPositionsTexCoords", [](THost& h) {
                         const std::vector<TVertexPCT> v = {{0, 0, 0, 0xffffffffu, 0, 0}, {1, 0, 0, 0xffffffffu, 1, 0},
                                                            {0, 1, 0, 0xffffffffu, 0, 1}};
                         h.r->DrawPositionsTexCoords(PT_TRIANGLE_LIST, v);
                     }});
    steps.push_back({"DrawIndexedPositions", [](THost& h) {
                         const std::vector<TVertexP> v = {{0, -1, 0}, {1, -1, 0}, {1, 0, 0}};
                         const std::uint16_t indices[3] = {0, 1, 2};
                         h.r->DrawIndexedPositions(PT_TRIANGLE_LIST, indices, sizeof indices, v);
                     }});
    steps.push_back({"DrawPositionsNormalsArrays", [](THost& h) {
                         const std::vector<TVertexPN> v = {{-1, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1}, {-1, 1, 0, 0, 0, 1}};
                         h.r->DrawPositionsNormalsArrays(PT_TRIANGLE_LIST, v);
                     }});
    steps.push_back({"DrawPositionsNormals", [](THost& h) {
                         const std::vector<TVertexPN> v = {{0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {1, 1, 0, 0, 0, 1}};
                         h.r->DrawPositionsNormals(PT_TRIANGLE_LIST, v);
                     }});
    steps.push_back({"DrawIndexedPositionsTexCoords", [](THost& h) {
                         const std::vector<TVertexPCT> v = {{-1, 0, 0, 0xffffffffu, 0, 0}, {0, 0, 0, 0xffffffffu, 1, 0},
                                                            {0, 1, 0, 0xffffffffu, 1, 1}};
                         const std::uint16_t indices[3] = {0, 1, 2};
                         h.r->DrawIndexedPositionsTexCoords(PT_TRIANGLE_LIST, indices, sizeof indices, v);
                     }});
    steps.push_back({"DrawIndexedUserVertices", [](THost& h) {
                         const TVertexPCT v[3] = {{0, -1, 0, 0xff00ff00u, 0, 0}, {1, -1, 0, 0xff00ff00u, 1, 0},
                                                  {1, 0, 0, 0xff00ff00u, 1, 1}};
                         const std::uint16_t indices[3] = {0, 1, 2};
                         h.r->DrawIndexedUserVertices(PT_TRIANGLE_LIST, indices, 2, v);
                         // The arrays point into this step's memory: let go of it.
                         h.r->SetDeclaration(nullptr);
                     }});
    steps.push_back({"TextureStages", [](THost& h) {
                         h.r->BindTexture(1, h.textures.front().get());
                         h.r->SetTextureCombine(1, COMBINE_COLOR_MODULATE, COMBINE_ARG_TEXTURE, COMBINE_ARG_PREVIOUS,
                                                CColor(255, 255, 255));
                         h.r->SetTexture(1, nullptr);
                     }});
    steps.push_back({"Matrices", [](THost& h) {
                         const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
                         double read[16];
                         h.r->PushMatrix(MATRIX_MODELVIEW);
                         h.r->LoadMatrix(MATRIX_MODELVIEW, identity);
                         h.r->MultMatrix(MATRIX_MODELVIEW, identity);
                         h.r->GetMatrix(MATRIX_MODELVIEW, read);
                         h.r->PopMatrix(MATRIX_MODELVIEW);
                     }});
    steps.push_back({"StencilPresets", [](THost& h) {
                         // A shadow-volume frame's passes, ending with the
                         // resolve that writes colour again.
                         h.r->ClearStencil();
                         h.r->BeginStencilMask();
                         h.r->ApplyStencilMask();
                         h.r->DepthOverwrite();
                         h.r->BackVolumeDepth();
                         h.r->BackVolumeIncrement();
                         h.r->BackVolumeResolve();
                         h.r->EnableStencilTest(false);
                     }});
    steps.push_back({"GetDescription", [](THost& h) { (void)h.r->GetDescription(); }});
    steps.push_back({"GetPixel", [](THost& h) {
                         CColor c;
                         h.r->GetPixel(kWidth / 2, kHeight / 2, c);
                     }});
    // The second context's captures replace the first's files: a refused
    // one must leave the older file whole, or none.
    steps.push_back({second ? "CaptureBmp:second, replacing" : "CaptureBmp:first",
                     [](THost& h) { h.r->CaptureBmp(h.Path("shot.bmp").c_str()); }});
    steps.push_back({second ? "CapturePpm:second, replacing" : "CapturePpm:first",
                     [](THost& h) { h.r->CapturePpm(h.Path("shot.bmp").c_str()); }});
    steps.push_back({"Present", [](THost& h) { h.r->Present(); }});
}

std::vector<TStep> Script()
{
    std::vector<TStep> steps;
    steps.push_back({"LoadPlugin", [](THost& h) {
                         h.plugin = std::make_unique<CPlugin>(VELK_PLUGIN_PATH);
                         h.r = IRenderer::Get();
                     }});
    steps.push_back({"Initialize:first", [](THost& h) {
                         Check(h.r->Initialize(h.dc, 1), "Initialize answers true on this driver");
                     }});
    steps.push_back({"SetViewport", [](THost& h) { h.r->SetViewport(kWidth, kHeight); }});
    AddContextWork(steps, false);
    // The host keeps the first context's resources across the new context.
    steps.push_back({"CreateContext:second", [](THost& h) {
                         g_narrow = false;
                         Check(h.r->CreateContext(h.dc, 1), "the second CreateContext answers true");
                     }});
    steps.push_back({"DetectCapabilities:second", [](THost& h) {
                         h.r->DetectCapabilities();
                         h.r->SetViewport(kWidth, kHeight);
                     }});
    AddContextWork(steps, true);
    steps.push_back({"DeleteResources:second context", [](THost& h) { h.DropResources(); }});
    steps.push_back({"Shutdown", [](THost& h) { h.r->Shutdown(); }});
    steps.push_back({"UnloadPlugin", [](THost& h) {
                         h.plugin.reset();
                         h.r = nullptr;
                     }});
    return steps;
}

const char* const kCaptureNames[] = {"shot.bmp", "shotCapture.ppm"};

bool IsPpm(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".ppm") == 0;
}

bool Near(std::uint8_t a, std::uint8_t b)
{
    return (a > b ? a - b : b - a) <= 2;
}

std::string Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u,%u,%u", r, g, b);
    return text;
}

// After the script (whole or cut short): every capture file whole or absent;
// then the renderer must still give a texture, draw with it and capture.
void Recover(THost& h)
{
    for (const char* name : kCaptureNames) {
        const velk_faults::TCaptureFile file = IsPpm(name) ? velk_faults::ReadPpm(h.Path(name)) : velk_faults::ReadBmp(h.Path(name));
        Check(!file.exists || file.whole, "a capture file is whole or absent", std::string(name) + " " + velk_faults::Describe(file));
    }

    if (!h.plugin) {
        h.DropResources();
        h.plugin = std::make_unique<CPlugin>(VELK_PLUGIN_PATH);
        h.r = IRenderer::Get();
    }
    IRenderer& r = *h.r;

    // A texture in the context the renderer has; with none (a failed
    // CreateContext that let the old one go, or after Shutdown), a new
    // context first, on a device context of its own.
    std::unique_ptr<ITextureBase> probe(r.CreateTexture(CVector2<int>(4, 4), PXF_A8R8G8B8, 0));
    if (!probe) {
        h.dc = GetDC(h.window);
        Check(r.CreateContext(h.dc, 1), "a new CreateContext after the failure answers true");
        r.DetectCapabilities();
        r.SetViewport(kWidth, kHeight);
        probe.reset(r.CreateTexture(CVector2<int>(4, 4), PXF_A8R8G8B8, 0));
    }
    Check(probe != nullptr, "CreateTexture gives a texture after the failure");
    if (!probe)
        return;
    // Red 40, green 160, blue 220: what the quad must show.
    FillImage(*probe, 40, 160, 220);
    probe->Update(CRectangle(0, 0, 4, 4));

    std::unique_ptr<IBufferBase> vertices(r.CreateVertexBuffer(4, sizeof(TVertex), 0));
    std::unique_ptr<IDeclaration> declaration(r.CreateDeclaration(kElements, 2));
    FillBuffer(*vertices, kQuad, sizeof kQuad);

    // An indexed draw before any index buffer exists in this context: it
    // draws from the index buffer the renderer holds (one set before the
    // failure, in a context that is still there) or draws nothing, never
    // from a buffer of another context, nor from an offset read as an
    // address.
    r.SetDeclaration(declaration.get());
    r.SetVertexBuffer(0, vertices.get(), sizeof(TVertex), 0, 0);
    r.DrawIndexedPrimitives(PT_TRIANGLE_LIST, 3, 1);

    std::unique_ptr<IBufferBase> indices(r.CreateIndexBuffer(6, 2, 0));
    FillBuffer(*indices, kQuadIndices, sizeof kQuadIndices);

    // What the host held from before goes now: the probe texture, made in
    // the current context, must survive it.
    h.DropResources();

    r.SetViewport(kWidth, kHeight);
    r.SetClearColor(0, 0, 0, 255);
    r.Clear();
    r.EnableDepthTest(false);
    r.EnableCulling(false);
    r.EnableLighting(false);
    r.SetDeclaration(declaration.get());
    r.SetVertexBuffer(0, vertices.get(), sizeof(TVertex), 0, 0);
    r.SetIndexBuffer(indices.get(), 2);
    r.SetTexture(0, probe.get());
    r.DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 2);

    std::uint8_t rgba[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    Check(Near(rgba[0], 40) && Near(rgba[1], 160) && Near(rgba[2], 220), "the textured quad reads back",
          Rgb(rgba[0], rgba[1], rgba[2]));
    CColor seen;
    r.GetPixel(kWidth / 2, kHeight / 2, seen);
    Check(Near(seen.GetRed(), 40) && Near(seen.GetGreen(), 160) && Near(seen.GetBlue(), 220),
          "GetPixel gives the quad's colour", Rgb(seen.GetRed(), seen.GetGreen(), seen.GetBlue()));

    r.CaptureBmp(h.Path("recovery.bmp").c_str());
    r.CapturePpm(h.Path("recovery.bmp").c_str());
    const velk_faults::TCaptureFile bmp = velk_faults::ReadBmp(h.Path("recovery.bmp"));
    const velk_faults::TCaptureFile ppm = velk_faults::ReadPpm(h.Path("recoveryCapture.ppm"));
    for (const velk_faults::TCaptureFile* file : {&bmp, &ppm}) {
        const auto c = file->At(kWidth / 2, kHeight / 2);
        Check(file->whole && file->width == kWidth && file->height == kHeight && Near(c[0], 40) &&
                  Near(c[1], 160) && Near(c[2], 220),
              "a capture after the failure is whole and shows the quad",
              std::string(file == &bmp ? "BMP " : "PPM ") + velk_faults::Describe(*file) + " " + Rgb(c[0], c[1], c[2]));
    }

    probe.reset();
    vertices.reset();
    indices.reset();
    declaration.reset();
    r.Shutdown();
    h.plugin.reset();
    h.r = nullptr;
}

// Shutdown's boxes are printed on stderr by default; the sweep runs the
// program hundreds of times.
int QuietBox(HWND, const char*, const char*, UINT)
{
    return IDOK;
}

} // namespace

// The driver's glGetString as the plug-in sees it: this program exports its
// own, which the plug-in's calls reach first.
extern "C" const GLubyte* glGetString(GLenum name)
{
    using TGetString = const GLubyte* (*)(GLenum);
    static const TGetString real = reinterpret_cast<TGetString>(dlsym(RTLD_NEXT, "glGetString"));
    const GLubyte* text = real ? real(name) : nullptr;
    if (g_narrow && name == GL_EXTENSIONS && text != nullptr)
        return reinterpret_cast<const GLubyte*>(kNarrowExtensions);
    return text;
}

int main(int argc, char** argv)
{
    THost host;
    long refuse = 0;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            host.dir = argv[++i];
        else if (std::strcmp(argv[i], "--refuse") == 0 && i + 1 < argc)
            refuse = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--list") == 0)
            list = true;
        else if (std::strcmp(argv[i], "--narrow") == 0)
            g_narrow = true;
    }
    if (host.dir.empty()) {
        std::fprintf(stderr, "usage: %s --out DIR [--refuse N] [--list] [--narrow]\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A run that hangs (a refusal that deadlocks somewhere) ends by itself,
    // and the sweep reports it as killed by SIGALRM.
    alarm(60);
    SetMessageBoxHandler(&QuietBox);
    host.window = CreateOffscreenWindow(kWidth, kHeight);
    host.dc = host.window ? GetDC(host.window) : nullptr;
    if (host.dc == nullptr) {
        std::printf("CHECK FAIL a window: none could be made\n");
        return 1;
    }

    std::vector<TStep> steps = Script();
    const char* threw = "none";
    velk_faults::StartNumbering(refuse);
    for (const TStep& step : steps) {
        velk_faults::g_step = step.name;
        try {
            step.run(host);
        } catch (const std::bad_alloc&) {
            threw = step.name;
            break;
        } catch (const std::exception& e) {
            velk_faults::StopNumbering();
            Check(false, "only std::bad_alloc leaves a call", std::string(step.name) + ": " + e.what());
            threw = step.name;
            break;
        }
    }
    velk_faults::g_step = "recovery";
    velk_faults::StopNumbering();
    const long made = velk_faults::g_made.load();
    const char* refusedIn = velk_faults::g_refusedIn.load();
    std::printf("MADE %ld\n", made);
    std::printf("REFUSED %s\n", refusedIn ? refusedIn : "none");
    std::printf("THREW %s\n", threw);
    if (list)
        for (long n = 1; n <= made && n <= velk_faults::kMaxNumbered; ++n)
            std::printf("ALLOC %ld %s\n", n, velk_faults::g_stepOf[n]);
    if (refusedIn != nullptr)
        Check(std::strcmp(refusedIn, threw) == 0, "std::bad_alloc reaches the host from the call that was refused",
              std::string("refused in ") + refusedIn + ", thrown from " + threw);
    else
        Check(std::strcmp(threw, "none") == 0, "nothing thrown when nothing is refused", threw);

    try {
        Recover(host);
    } catch (const std::exception& e) {
        Check(false, "recovery runs without an exception", e.what());
    }
    host.DropResources();
    host.plugin.reset();
    DestroyWindow(host.window);
    std::printf("LIVE %ld\n", velk_faults::g_live.load());
    return g_failures == 0 ? 0 : 1;
}
