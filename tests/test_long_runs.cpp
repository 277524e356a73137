// Long runs: thousands of resource lifetimes and a hundred plug-in lifetimes
// in one process. Every OpenGL object a cycle made is gone when the host has
// deleted it, and the process's memory settles after the first cycles.
#include "support/GLProcs.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#  include <malloc.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

using namespace CorvaleNS;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks in quarantine, so the resident size
// grows by design; LeakSanitizer checks the same lifetimes at exit instead.
constexpr bool kMeasuresMemory = false;
#elif defined(__linux__)
constexpr bool kMeasuresMemory = true;
#else
// The sizes come from /proc/self: only the object checks run elsewhere.
constexpr bool kMeasuresMemory = false;
#endif

// Resident bytes of this process (second field of /proc/self/statm, in pages).
std::int64_t ResidentBytes()
{
    if (!kMeasuresMemory)
        return 0;
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

// Bytes of the C heap in use (small blocks and mmapped ones), where the
// driver's queued frames live.
std::int64_t HeapBytes()
{
#if defined(__linux__)
    if (!kMeasuresMemory)
        return 0;
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#else
    return 0;
#endif
}

std::size_t OpenDescriptors()
{
    std::size_t n = 0;
    if (!kMeasuresMemory)
        return n;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

GLuint BoundTexture()
{
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return static_cast<GLuint>(name);
}

GLuint BoundArrayBuffer()
{
    GLint name = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &name);
    return static_cast<GLuint>(name);
}

// One texture of the format, filled and uploaded whole, then deleted by the
// host; returns the OpenGL name it had.
GLuint TextureLifetime(IRenderer& r, TPixelFormat format, std::uint32_t flags, std::uint8_t fill)
{
    ITextureBase* texture = r.CreateTexture(CVector2<int>(8, 8), format, flags);
    if (!texture)
        return 0;
    CImage& image = texture->GetData();
    std::memset(image.GetData(), fill, image.GetDataSize());
    texture->Update(CRectangle(0, 0, 8, 8));
    r.SetTexture(0, texture);
    const GLuint name = BoundTexture();
    r.SetTexture(0, nullptr);
    delete texture;
    return name;
}

// One buffer, locked, written and unlocked, then deleted by the host.
GLuint BufferLifetime(IRenderer& r, bool index, std::uint8_t fill)
{
    IBufferBase* buffer = index ? r.CreateIndexBuffer(32, 2, 0) : r.CreateVertexBuffer(16, 24, 0);
    if (!buffer)
        return 0;
    const GLuint name = BoundArrayBuffer();  // creation leaves the new buffer bound there
    if (void* data = buffer->Lock(0, 0, LOCK_WRITE_ONLY)) {
        std::memset(data, fill, 64);
        buffer->Unlock();
    }
    delete buffer;
    return name;
}

constexpr TDeclarationElement kElements[] = {
    {0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3},
    {0, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3},
    {1, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2},
    {0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4},
};

class LongRun : public velk_test::RendererTest {};

TEST_F(LongRun, TenThousandCyclesOfTexturesBuffersAndDeclarations)
{
    static const auto isBuffer = velk_test::GLProc<PFNGLISBUFFERARBPROC>("glIsBufferARB");
    ASSERT_NE(isBuffer, nullptr);
    constexpr int kCycles = 10000;
    constexpr int kWarmUp = 500;
    constexpr std::int64_t kGrowthBound = 2 << 20;
    IBufferBase* stream = R().CreateVertexBuffer(16, 32, 0);
    ASSERT_NE(stream, nullptr);

    std::int64_t settled = 0;
    int failures = 0;
    for (int cycle = 0; cycle < kCycles && failures < 5; ++cycle) {
        const std::uint32_t flags = cycle % 2 ? std::uint32_t{TEXTURE_MIPMAPS} : 0u;
        const auto fill = static_cast<std::uint8_t>(cycle);
        for (int format = PXF_L8; format <= PXF_DXTC5; ++format) {
            const GLuint name = TextureLifetime(R(), static_cast<TPixelFormat>(format), flags, fill);
            if (name == 0 || glIsTexture(name)) {
                ADD_FAILURE() << "cycle " << cycle << ", format " << format << ": texture " << name
                              << (name ? " still exists after its deletion" : " was never made");
                ++failures;
            }
        }
        for (const bool index : {false, true}) {
            const GLuint name = BufferLifetime(R(), index, fill);
            if (name == 0 || isBuffer(name)) {
                ADD_FAILURE() << "cycle " << cycle << (index ? ": index" : ": vertex") << " buffer " << name
                              << (name ? " still exists after its deletion" : " was never made");
                ++failures;
            }
        }
        IDeclaration* declaration = R().CreateDeclaration(kElements, std::size(kElements));
        ASSERT_NE(declaration, nullptr);
        R().SetDeclaration(declaration);
        R().SetVertexBuffer(0, stream, 32, 0, 0);
        R().SetDeclaration(nullptr);
        delete declaration;
        if (cycle == kWarmUp)
            settled = ResidentBytes();
    }
    delete stream;
    EXPECT_NO_GL_ERROR();
    if (kMeasuresMemory) {
        EXPECT_LE(ResidentBytes() - settled, kGrowthBound) << "resident size after " << kWarmUp << " cycles: " << settled;
    }
}

// A host that presents and never reads back: the frames it hands over must
// be worked off as they come, as a window's swap does, not queued without
// bound. Each frame clears, draws a few triangles and presents.
class PresentLongRun : public velk_test::RendererTest {
protected:
    PresentLongRun() : RendererTest(256, 192) {}
};

TEST_F(PresentLongRun, TwentyThousandPresentedFramesKeepTheHeapFlat)
{
    constexpr int kFrames = 20000;
    constexpr int kWarmUp = 500;
    // The driver's working set is a few megabytes; a queue that grows
    // gains tens of kilobytes a frame, hundreds of megabytes over the run.
    constexpr std::int64_t kGrowthBound = 8 << 20;
    std::vector<TVertexP> triangles;
    for (int i = 0; i < 16; ++i) {
        const float x = -1.0f + static_cast<float>(i) / 8.0f;
        triangles.push_back({x, -1.0f, 0.0f});
        triangles.push_back({x + 0.25f, 1.0f, 0.0f});
        triangles.push_back({x + 0.125f, -1.0f, 0.5f});
    }
    R().SetViewport(m_width, m_height);
    std::int64_t heap = 0, resident = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
        R().SetClearColor(frame % 256, 64, 128, 255);
        R().Clear();
        R().SetColor(CColor(0xff000000u | static_cast<std::uint32_t>(frame)));
        R().DrawPositions(PT_TRIANGLE_LIST, triangles);
        R().Present();
        if (frame == kWarmUp) {
            heap = HeapBytes();
            resident = ResidentBytes();
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The last frame is there: everything presented was drawn.
    EXPECT_EQ(velk_test::ReadPixel(0, m_height - 1)[0], (kFrames - 1) % 256);
    EXPECT_NO_GL_ERROR();
    RecordProperty("frames_per_second", static_cast<int>(kFrames / seconds));
    if (kMeasuresMemory) {
        EXPECT_LE(HeapBytes() - heap, kGrowthBound) << "heap in use after " << kWarmUp << " frames: " << heap;
        EXPECT_LE(ResidentBytes() - resident, kGrowthBound)
            << "resident size after " << kWarmUp << " frames: " << resident;
    }
}

// The plug-in's whole life, a hundred times in one process: load, context,
// a frame with a texture and a buffer, Shutdown, unload.
TEST(PluginLongRun, HundredCyclesOfLoadContextFrameShutdownUnload)
{
    constexpr int kCycles = 100;
    constexpr int kWarmUp = 10;
    constexpr std::int64_t kGrowthBound = 4 << 20;
    velk_test::InstallMessageBoxRecorder();
    std::int64_t settled = 0;
    std::size_t descriptors = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        velk_test::ClearMessageBoxes();
        auto plugin = std::make_unique<CPlugin>(VELK_PLUGIN_PATH);
        IRenderer* r = IRenderer::Get();
        ASSERT_NE(r, nullptr);
        HWND window = CreateOffscreenWindow(32, 16);
        ASSERT_NE(window, nullptr);
        HDC dc = GetDC(window);
        ASSERT_TRUE(r->CreateContext(dc, 1));
        r->DetectCapabilities();
        r->SetViewport(32, 16);
        r->SetClearColor(cycle % 256, 0, 255, 255);
        r->Clear();
        const GLuint texture = TextureLifetime(*r, PXF_A8R8G8B8, TEXTURE_MIPMAPS, 0x5a);
        const GLuint buffer = BufferLifetime(*r, false, 0xa5);
        EXPECT_NE(texture, 0u);
        EXPECT_FALSE(glIsTexture(texture));
        static const auto isBuffer = velk_test::GLProc<PFNGLISBUFFERARBPROC>("glIsBufferARB");
        EXPECT_NE(buffer, 0u);
        EXPECT_FALSE(isBuffer(buffer));
        EXPECT_EQ(velk_test::ReadPixel(3, 3)[0], cycle % 256);
        EXPECT_NO_GL_ERROR();
        r->Present();
        r->Shutdown();
        EXPECT_EQ(velk_test::MessageBoxes().size(), 2u);
        plugin.reset();
        EXPECT_EQ(IRenderer::Get(), nullptr);
        DestroyWindow(window);
        if (cycle == kWarmUp) {
            settled = ResidentBytes();
            descriptors = OpenDescriptors();
        }
    }
    SetMessageBoxHandler(nullptr);
    EXPECT_LE(OpenDescriptors(), descriptors) << "descriptors left open by the cycles";
    if (kMeasuresMemory) {
        EXPECT_LE(ResidentBytes() - settled, kGrowthBound) << "resident size after " << kWarmUp << " cycles: " << settled;
    }
}

} // namespace
