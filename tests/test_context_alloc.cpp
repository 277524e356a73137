// CreateContext all or nothing: each allocation it makes (the plug-in's, the
// platform layer's and the host library's, never the driver's) is refused in
// turn, on a first and on a second CreateContext. Each refusal reaches the
// host as std::bad_alloc, and the renderer is then exactly as before the
// call: no context after a first, the earlier context current and in use
// after a second. A CreateContext afterwards, with memory to spare, gives a
// renderer that believes nothing of the earlier context.
#include "support/RefusingAllocator.h"
#include "support/RendererFixture.h"
#include "support/RendererProbe.h"
#include "support/SweepThread.h"

#include "resources/OGLTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif
#include <vector>

#if !defined(_WIN32)
#include <dlfcn.h>
#include <execinfo.h>
#endif

using namespace CorvaleNS;

namespace {

// On Windows the refusal sees only the mallocs of the program's own modules
// (the plug-in and the runtime DLLs among them), never the driver's. On Linux
// every operator new of the process comes here: the first caller outside the
// standard library and this program says whose allocation it is.
bool OursOnTheSweepThread()
{
    if (!velk_test::OnSweepThread())
        return false;
#if defined(_WIN32)
    return true;
#else
    void* frames[48];
    const int count = backtrace(frames, 48);
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&OursOnTheSweepThread), &self);
    for (int i = 1; i < count; ++i) {
        Dl_info info{};
        if (dladdr(frames[i], &info) == 0 || info.dli_fname == nullptr)
            return false;
        if (info.dli_fbase == self.dli_fbase || std::strstr(info.dli_fname, "libstdc++") != nullptr)
            continue;
        for (const char* ours : {"libVelkOpenGL", "libVelkPlatform", "libCorvale"})
            if (std::strstr(info.dli_fname, ours) != nullptr)
                return true;
        return false;
    }
    return false;
#endif
}

struct Attempt {
    bool refused;  // an allocation was refused
    bool threw;    // std::bad_alloc reached the caller
    bool result;
};

class ContextAllocation : public velk_test::RendererTest {
protected:
    bool MakesContext() const override { return false; }
    void SetUp() override
    {
        velk_test::InstallRefusingAllocator();
        RendererTest::SetUp();
        velk_test::MarkSweepThread();
        // The platform's test hooks take their lock once before the sweep:
        // its first use may allocate, which is theirs, not the plug-in's.
        GetPixelFormatRecord(PIXEL_FORMAT_CHOOSE);
#if !defined(_WIN32)
        void* warm[4];
        backtrace(warm, 4);  // its first call loads the unwinder: not inside a refusal
#endif
    }
    void TearDown() override
    {
        velk_test::g_refusedTurn = 0;
        velk_test::g_countsAllocation = nullptr;
        RendererTest::TearDown();
        velk_test::RemoveRefusingAllocator();
    }

    // CreateContext(dc, 1), or Initialize(dc, 1), with the turn-th of our
    // allocations refused.
    Attempt CreateRefusing(HDC dc, long turn, bool initialize = false)
    {
        Attempt a{false, false, false};
        velk_test::g_countsAllocation = &OursOnTheSweepThread;
        velk_test::g_refusedTurn = turn;
        try {
            a.result = initialize ? R().Initialize(dc, 1) : R().CreateContext(dc, 1);
        } catch (const std::bad_alloc&) {
            a.threw = true;
        }
        a.refused = velk_test::g_refusedTurn <= 0;
        velk_test::g_refusedTurn = 0;
        velk_test::g_countsAllocation = nullptr;
        return a;
    }

    COGLRenderer& Renderer() { return COGLRendererProbe::Of(R()); }

    void SweepAFirstCreateContext(bool initialize)
    {
        long turn = 1;
        for (;; ++turn) {
            SCOPED_TRACE(turn);
            const Attempt a = CreateRefusing(m_dc, turn, initialize);
            if (!a.refused) {
                EXPECT_FALSE(a.threw);
                EXPECT_TRUE(a.result);
                break;
            }
            ASSERT_TRUE(a.threw) << "a refused allocation did not reach the host; the answer was " << a.result;
            EXPECT_EQ(COGLRendererProbe::RenderContext(Renderer()), nullptr);
            EXPECT_EQ(COGLRendererProbe::DeviceContext(Renderer()), nullptr);
            EXPECT_EQ(wglGetCurrentContext(), nullptr);
            EXPECT_EQ(R().GetDescription(), "OpenGL ");
            EXPECT_EQ(R().CreateTexture(CVector2<int>(4, 4), PXF_A8R8G8B8, 0), nullptr);  // no context: no limit
            velk_test::ClearMessageBoxes();
            R().Shutdown();
            EXPECT_TRUE(velk_test::MessageBoxes().empty());
        }
        EXPECT_GT(turn, 1) << "CreateContext made none of our allocations: nothing was refused";
        if (initialize) {
            EXPECT_TRUE(R().HasCapability(CapGenerateMipmap));  // filled by Initialize
        }
        // The renderer made after all those refusals draws.
        Mesh mesh = MakeMesh();
        EXPECT_TRUE(IndexedDrawDraws(mesh, true));
        EXPECT_NO_GL_ERROR();
    }

    void Unload()
    {
        m_plugin.reset();
        m_renderer = nullptr;
        DestroyWindow(m_window);
        m_window = nullptr;
        m_dc = nullptr;
    }

    // A quad over the whole window, of the colour given, drawn from a vertex
    // and an index buffer; the resources are the caller's.
    struct Mesh {
        std::unique_ptr<IBufferBase> vertices, indices;
        std::unique_ptr<IDeclaration> declaration;
    };
    static void fill(IBufferBase& buffer, const void* data, std::size_t bytes)
    {
        void* store = buffer.Lock(0, 0, LOCK_WRITE_ONLY);
        ASSERT_NE(store, nullptr) << "no store: no context?";
        std::memcpy(store, data, bytes);
        buffer.Unlock();
    }
    Mesh MakeMesh(bool withIndices = true)
    {
        Mesh m;
        const float quad[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        const std::uint16_t order[] = {0, 1, 2, 0, 2, 3};
        m.vertices.reset(R().CreateVertexBuffer(4, 12, 0));
        fill(*m.vertices, quad, sizeof quad);
        if (withIndices) {
            m.indices.reset(R().CreateIndexBuffer(6, 2, 0));
            fill(*m.indices, order, sizeof order);
        }
        const TDeclarationElement position{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3};
        m.declaration.reset(R().CreateDeclaration(&position, 1));
        return m;
    }
    // Clears to black, then an indexed draw in green: whether it drew.
    bool IndexedDrawDraws(Mesh& m, bool setIndexBuffer)
    {
        R().SetViewport(m_width, m_height);
        R().SetClearColor(0, 0, 0, 255);
        R().Clear();
        R().SetDeclaration(m.declaration.get());
        R().SetVertexBuffer(0, m.vertices.get(), 12, 0, 0);
        if (setIndexBuffer)
            R().SetIndexBuffer(m.indices.get(), 2);
        R().SetColor(CColor(0xff00ff00u));
        R().DrawIndexedPrimitives(PT_TRIANGLE_LIST, 0, 2);
        return velk_test::ReadPixel(m_width / 2, m_height / 2)[1] == 255;
    }
};

// The first CreateContext, called itself or through Initialize (which fills
// the capabilities next): a refusal leaves no context, nothing current, the
// device context not taken (Shutdown has nothing to release).
TEST_F(ContextAllocation, EachRefusalInAFirstCreateContextLeavesNoContext)
{
    for (const bool initialize : {false, true}) {
        SCOPED_TRACE(initialize ? "Initialize" : "CreateContext");
        if (initialize) {
            Unload();
            LoadWithoutContext();
        }
        SweepAFirstCreateContext(initialize);
    }
}

// A second CreateContext, on another window's device context: a refusal
// leaves the first context current and the renderer's beliefs about it true
// (its index buffer still draws, its texture is still there, its device
// context not given back). After a CreateContext that succeeds, nothing of
// the first context is believed any more.
TEST_F(ContextAllocation, EachRefusalInASecondCreateContextLeavesTheFirst)
{
    long turn = 1;
    for (;; ++turn) {
        SCOPED_TRACE(turn);
        if (m_renderer == nullptr)
            LoadWithoutContext();
        ASSERT_TRUE(R().CreateContext(m_dc, 1));
        HGLRC first = COGLRendererProbe::RenderContext(Renderer());
        Mesh mesh = MakeMesh();
        std::unique_ptr<ITextureBase> firstTexture(R().CreateTexture(CVector2<int>(4, 4), PXF_A8R8G8B8, 0));
        ASSERT_NE(firstTexture, nullptr);
        ASSERT_TRUE(IndexedDrawDraws(mesh, true));

        HWND otherWindow = CreateOffscreenWindow(m_width, m_height);
        HDC otherDC = GetDC(otherWindow);
        const Attempt a = CreateRefusing(otherDC, turn);
        const bool refused = a.refused;
        if (refused) {
            EXPECT_TRUE(a.threw) << "a refused allocation did not reach the host; CreateContext answered " << a.result;
            // As before the call.
            EXPECT_EQ(COGLRendererProbe::RenderContext(Renderer()), first);
            EXPECT_EQ(COGLRendererProbe::DeviceContext(Renderer()), m_dc);
            EXPECT_EQ(COGLRendererProbe::Window(Renderer()), m_window);
            EXPECT_EQ(wglGetCurrentContext(), first);
            EXPECT_TRUE(IndexedDrawDraws(mesh, false)) << "the first context's index buffer";
            EXPECT_TRUE(glIsTexture(static_cast<COGLTexture*>(firstTexture.get())->GetGLName()));
            EXPECT_NO_GL_ERROR();
            // Then the host tries again, with memory to spare.
            ASSERT_TRUE(R().CreateContext(otherDC, 1));
        } else {
            EXPECT_FALSE(a.threw);
            EXPECT_TRUE(a.result);
        }
        // The second context holds none of the first's objects.
        EXPECT_EQ(ReleaseDC(m_window, m_dc), 0) << "the first device context is given back";
        EXPECT_EQ(wglGetCurrentContext(), COGLRendererProbe::RenderContext(Renderer()));
        EXPECT_NE(COGLRendererProbe::RenderContext(Renderer()), first);
        Mesh second = MakeMesh(false);
        EXPECT_FALSE(IndexedDrawDraws(second, false)) << "no index buffer in the new context: nothing drawn";
        second = MakeMesh();
        std::unique_ptr<ITextureBase> secondTexture(R().CreateTexture(CVector2<int>(4, 4), PXF_A8R8G8B8, 0));
        ASSERT_NE(secondTexture, nullptr);
        const GLuint secondName = static_cast<COGLTexture*>(secondTexture.get())->GetGLName();
        firstTexture.reset();  // deletes nothing of the new context
        EXPECT_TRUE(glIsTexture(secondName));
        EXPECT_TRUE(IndexedDrawDraws(second, true));
        EXPECT_NO_GL_ERROR();

        secondTexture.reset();
        second = Mesh{};
        mesh = Mesh{};
        R().Shutdown();  // gives the other window's device context back
        EXPECT_EQ(ReleaseDC(otherWindow, otherDC), 0);
        DestroyWindow(otherWindow);
        Unload();  // a fresh plug-in and window for the next turn
        if (!refused)
            break;
    }
    EXPECT_GT(turn, 1) << "CreateContext made none of our allocations: nothing was refused";
}

} // namespace
