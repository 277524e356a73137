// The exceptions that the plug-in lets out, as a host built with the same
// compiler sees them on Windows: thrown in VelkOpenGL.dll, they cross the
// shared runtime DLLs into the host's own frames. The host catches them the
// way hosts usually do, by std::exception, and finds the type and message the
// plug-in threw; the renderer then goes on drawing and capturing. Frames as a
// host runs them, several rounds, then Shutdown.
#include "platform/windows/TestHooks.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

using namespace CorvaleNS;

namespace {

// The allocation to refuse: of this size, after letting `g_letThrough` of
// that size pass; 0 for none. Disarmed once refused.
std::atomic<std::size_t> g_refusedSize{0};
std::atomic<int> g_letThrough{0};

void* refuseArmed(std::size_t size, void* (*allocate)(std::size_t))
{
    if (size != 0 && size == g_refusedSize.load()) {
        if (g_letThrough.fetch_sub(1) == 0) {
            g_refusedSize = 0;
            return nullptr;
        }
    }
    return allocate(size);
}

class WindowsExceptions : public velk_test::RendererTest {
protected:
    WindowsExceptions() : RendererTest(32, 24) {}
    void SetUp() override
    {
        SetAllocationHook(&refuseArmed);
        RendererTest::SetUp();
    }
    void TearDown() override
    {
        RendererTest::TearDown();
        SetAllocationHook(nullptr);
    }

    // One frame of the host's: cleared to black, a triangle over the whole
    // window in `colour`; what the middle of the window then shows.
    CColor DrawFrame(const CColor& colour, const std::vector<TVertexP>& cover)
    {
        R().SetClearColor(0, 0, 0, 255);
        R().Clear();
        R().SetColor(colour);
        R().DrawPositions(PT_TRIANGLE_LIST, cover);
        CColor shown;
        R().GetPixel(m_width / 2, m_height / 2, shown);
        return shown;
    }
};

TEST_F(WindowsExceptions, HostCatchesEachByItsBaseAndTheRendererGoesOn)
{
    const std::vector<TVertexP> cover = {{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}};
    const std::vector<TVertexPN> coverNormals = {{-1, -1, 0, 0, 0, 1}, {3, -1, 0, 0, 0, 1}, {-1, 3, 0, 0, 0, 1}};
    const std::vector<TVertexPCT> coverTexCoords = {{-1, -1, 0, 0, 0, 0}, {3, -1, 0, 0, 2, 0}, {-1, 3, 0, 0, 0, 2}};
    // Many copies of the triangle, so that the size of its temporary arrays
    // is this draw's alone.
    std::vector<TVertexPN> manyNormals;
    for (int i = 0; i < 100; ++i)
        manyNormals.insert(manyNormals.end(), coverNormals.begin(), coverNormals.end());
    const std::size_t arrayBytes = manyNormals.size() * 3 * sizeof(float);
    // A capture's read-back block: every row at once at this size, and for
    // the PPM one row more, to turn the rows over in.
    const std::size_t readBackBytes = static_cast<std::size_t>(m_width) * m_height * 3;
    const std::size_t ppmBlockBytes = readBackBytes + static_cast<std::size_t>(m_width) * 3;
    const std::uint16_t pastTheEnd[] = {0, 1, 3};
    const std::string bmp = velk_test::OutputPath("windows_exceptions.bmp");
    const std::string ppm = velk_test::OutputPath("windows_exceptionsCapture.ppm");

    struct Throw {
        const char* what;
        std::size_t refusedSize;   // 0: no allocation refused
        int letThrough;
        std::function<void()> call;
        const std::type_info& type;
        const char* message;       // null: the runtime's own
    };
    const Throw throws[] = {
        {"DrawIndexedPositions", 0, 0,
         [&] { R().DrawIndexedPositions(PT_TRIANGLE_LIST, pastTheEnd, sizeof pastTheEnd, cover); },
         typeid(std::out_of_range), "invalid vector<T> subscript"},
        {"DrawIndexedPositionsNormals", 0, 0,
         [&] { R().DrawIndexedPositionsNormals(PT_TRIANGLE_LIST, pastTheEnd, sizeof pastTheEnd, coverNormals); },
         typeid(std::out_of_range), "invalid vector<T> subscript"},
        {"DrawIndexedPositionsTexCoords", 0, 0,
         [&] { R().DrawIndexedPositionsTexCoords(PT_TRIANGLE_LIST, pastTheEnd, sizeof pastTheEnd, coverTexCoords); },
         typeid(std::out_of_range), "invalid vector<T> subscript"},
        {"CaptureBmp", readBackBytes, 0, [&] { R().CaptureBmp(bmp.c_str()); }, typeid(std::bad_alloc), nullptr},
        {"CapturePpm", ppmBlockBytes, 0, [&] { R().CapturePpm(bmp.c_str()); }, typeid(std::bad_alloc), nullptr},
        {"DrawPositionsNormalsArrays, positions refused", arrayBytes, 0,
         [&] { R().DrawPositionsNormalsArrays(PT_TRIANGLE_LIST, manyNormals); }, typeid(std::bad_alloc), nullptr},
        {"DrawPositionsNormalsArrays, normals refused", arrayBytes, 1,
         [&] { R().DrawPositionsNormalsArrays(PT_TRIANGLE_LIST, manyNormals); }, typeid(std::bad_alloc), nullptr},
    };
    int frame = 0;
    for (int round = 0; round < 3; ++round) {
        for (const Throw& t : throws) {
            SCOPED_TRACE(std::string(t.what) + ", round " + std::to_string(round));
            const CColor before(static_cast<std::uint8_t>(30 + 10 * frame), 200, 90);
            ASSERT_EQ(DrawFrame(before, cover), before);
            ++frame;

            g_letThrough = t.letThrough;
            g_refusedSize = t.refusedSize;
            const std::type_info* caught = nullptr;
            std::string message;
            try {
                t.call();
            } catch (const std::exception& e) {
                caught = &typeid(e);
                message = e.what();
            }
            const bool refused = g_refusedSize.exchange(0) == 0;
            ASSERT_NE(caught, nullptr) << "nothing reached the host";
            EXPECT_TRUE(*caught == t.type) << caught->name();
            if (t.message != nullptr) {
                EXPECT_EQ(message, t.message);
            }
            if (t.refusedSize != 0) {
                EXPECT_TRUE(refused);
            }
            EXPECT_NO_GL_ERROR();
            EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
            EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));

            // The frame after it is drawn whole.
            const CColor after(static_cast<std::uint8_t>(30 + 10 * frame), 90, 200);
            EXPECT_EQ(DrawFrame(after, cover), after);
            ++frame;
        }
    }

    // With memory to spare, the captures and the client-array draw work.
    std::filesystem::remove(bmp);
    std::filesystem::remove(ppm);
    const CColor last(250, 120, 10);
    R().SetClearColor(0, 0, 0, 255);
    R().Clear();
    R().SetColor(last);
    R().DrawPositionsNormalsArrays(PT_TRIANGLE_LIST, manyNormals);
    CColor shown;
    R().GetPixel(m_width / 2, m_height / 2, shown);
    EXPECT_EQ(shown, last);
    R().CaptureBmp(bmp.c_str());
    R().CapturePpm(bmp.c_str());
    EXPECT_EQ(velk_test::ReadFileBytes(bmp).size(), 54u + readBackBytes);  // rows of 96 bytes: no padding
    EXPECT_GT(velk_test::ReadFileBytes(ppm).size(), readBackBytes);
    EXPECT_NO_GL_ERROR();

    R().Shutdown();
    EXPECT_EQ(velk_test::MessageBoxes().size(), 2u);
}

} // namespace
