// Operations the plug-in reaches through the virtual call, so that a host's
// override sees them: EnableDepthTest from lighting and the presets that
// switch depth testing, and the host's CreerEnteteBmp from CaptureBmp.
#include "support/RendererFixture.h"
#include "support/VtableProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace CorvaleNS;
using velk_test::VtableProbe;

namespace {

// The probes' own member functions, called with the renderer as `this`.
struct Recorder {
    static std::vector<bool>& DepthCalls()
    {
        static std::vector<bool> calls;
        return calls;
    }
    static std::vector<std::pair<int, int>>& HeaderCalls()
    {
        static std::vector<std::pair<int, int>> calls;
        return calls;
    }

    void EnableDepthTest(bool enable) { DepthCalls().push_back(enable); }

    // Headers a host would recognise as its own.
    void CreerEnteteBmp(int width, int height, BITMAPFILEHEADER& fileHeader, BITMAPINFOHEADER& infoHeader)
    {
        HeaderCalls().emplace_back(width, height);
        fileHeader = BITMAPFILEHEADER{};
        infoHeader = BITMAPINFOHEADER{};
        fileHeader.bfType = 0x4D42;
        fileHeader.bfReserved1 = 0x1234;
        fileHeader.bfReserved2 = 0x5678;
    }
};

using HostOverride = velk_test::RendererTest;

TEST_F(HostOverride, LightingAndTheDepthPresetsSwitchDepthTestingThroughTheVirtualCall)
{
    struct Case {
        const char* name;
        std::function<void(IRenderer&)> call;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {"EnableLighting(true)", [](IRenderer& r) { r.EnableLighting(true); }, {true}},
        {"EnableLighting(false)", [](IRenderer& r) { r.EnableLighting(false); }, {}},
        {"BackVolumeDepth", [](IRenderer& r) { r.BackVolumeDepth(); }, {true}},
        {"BackVolumeResolve", [](IRenderer& r) { r.BackVolumeResolve(); }, {false}},
        {"DepthOverwrite", [](IRenderer& r) { r.DepthOverwrite(); }, {true}},
        {"FrontVolumeDepth", [](IRenderer& r) { r.FrontVolumeDepth(); }, {true}},
        {"FrontVolumeResolve", [](IRenderer& r) { r.FrontVolumeResolve(); }, {false}},
        {"BackVolumeIncrement", [](IRenderer& r) { r.BackVolumeIncrement(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glDisable(GL_DEPTH_TEST);
        Recorder::DepthCalls().clear();
        {
            const VtableProbe probe(R(), &IRenderer::EnableDepthTest, &Recorder::EnableDepthTest);
            c.call(R());
        }
        EXPECT_EQ(Recorder::DepthCalls(), c.expected);
        // The override took the call: the plug-in switched nothing itself.
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    }
}

TEST_F(HostOverride, CaptureBmpTakesItsHeadersFromTheHostsOverride)
{
    const std::string written = velk_test::OutputPath("host_override_headers.bmp");
    const std::string unopenable = velk_test::OutputPath("no such folder/capture.bmp");
    std::remove(written.c_str());
    R().Clear();
    Recorder::HeaderCalls().clear();
    {
        const VtableProbe probe(R(), &IRenderer::CreerEnteteBmp, &Recorder::CreerEnteteBmp);
        R().CaptureBmp(written.c_str());
        R().CaptureBmp(unopenable.c_str());  // the headers come first, also for a path that fails
    }
    const std::vector<std::pair<int, int>> expected = {{m_width, m_height}, {m_width, m_height}};
    EXPECT_EQ(Recorder::HeaderCalls(), expected);

    const std::vector<std::uint8_t> bytes = velk_test::ReadFileBytes(written);
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[6] | bytes[7] << 8, 0x1234) << "the host's own file header";
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 0x5678);
    EXPECT_FALSE(velk_test::FileExists(unopenable));
}

} // namespace
