// Reference pictures of the sample scenes: each scene rendered headless at a
// fixed size must match the committed picture per pixel, within a small
// tolerance (a few pixels on edges may differ), and must show what its data
// say in regions a wrong picture cannot pass by accident. The screen window's
// presented picture must match the headless one.
#include "examples/ImageFile.h"
#include "examples/Scene.h"
#include "examples/WindowGrab.h"
#include "support/RendererFixture.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using velk_sample::RgbImage;

constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr int kTolerance = 2;              // per channel
constexpr int kEdgeOutliers = kWidth * kHeight / 400;

// The committed references sit beside this file: one set per rasterizer,
// since each rounds edges its own way. llvmpipe's set is tests/reference/
// itself, another rasterizer's is the folder of its name below it
// (tests/reference/softpipe/). The rule of the comparison stays the same
// tight one for every set.
std::string ReferenceFolder()
{
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of("/\\")) + "/reference/";
}

// The rasterizer the pictures come from: the current context's renderer
// string names it (its first word); without a context, the one Mesa is asked
// for, the default llvmpipe otherwise.
std::string Rasterizer()
{
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string name;
    if (renderer != nullptr) {
        name = renderer;
    } else {
        const char* asked = std::getenv("GALLIUM_DRIVER");
        name = asked != nullptr && *asked != '\0' ? asked : "llvmpipe";
    }
    return name.substr(0, name.find(' '));
}

std::string ReferencePath(const std::string& scene)
{
    const std::string rasterizer = Rasterizer();
    return ReferenceFolder() + (rasterizer == "llvmpipe" ? "" : rasterizer + "/") + scene + ".ppm";
}

// The driver line of the references' record, for a mismatch's message.
std::string ReferenceDriver()
{
    const std::string rasterizer = Rasterizer();
    const std::vector<std::uint8_t> text = velk_test::ReadFileBytes(
        ReferenceFolder() + (rasterizer == "llvmpipe" ? "" : rasterizer + "/") + "MESA.txt");
    const std::string record(text.begin(), text.end());
    const std::size_t at = record.find("OpenGL ");
    return at == std::string::npos ? "(not recorded)" : record.substr(at, record.find('\n', at) - at);
}

RgbImage ReadBack(int width, int height)
{
    return velk_sample::FromBottomUpRgba(velk_test::ReadPixels(width, height), width, height);
}

class ReferenceScene : public velk_test::RendererTest, public ::testing::WithParamInterface<const char*> {
protected:
    ReferenceScene() : RendererTest(kWidth, kHeight) {}
};

TEST_P(ReferenceScene, MatchesItsReferenceAndShowsItsData)
{
    const std::string name = GetParam();
    const velk_sample::SceneInfo* info = velk_sample::FindScene(name);
    ASSERT_NE(info, nullptr);
    std::unique_ptr<velk_sample::Scene> scene = info->create(R(), kWidth, kHeight);
    scene->Draw(1.0f);
    EXPECT_NO_GL_ERROR();
    const RgbImage actual = ReadBack(kWidth, kHeight);
    const std::string actualPath = velk_test::OutputPath("reference_" + name + ".ppm");
    ASSERT_TRUE(velk_sample::WritePpm(actualPath, actual));

    for (const velk_sample::ColourProbe& probe : scene->ColourProbes()) {
        ASSERT_TRUE(probe.x >= 0 && probe.y >= 0 && probe.x < kWidth && probe.y < kHeight) << probe.what;
        const std::uint8_t* p = actual.at(probe.x, probe.y);
        const int want[3] = {probe.colour.r, probe.colour.g, probe.colour.b};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c], want[c], probe.tolerance)
                << probe.what << " at " << probe.x << "," << probe.y << ", channel " << "RGB"[c];
    }
    for (const velk_sample::ContrastProbe& probe : scene->ContrastProbes()) {
        const double dark = velk_sample::MeanLevel(actual, probe.darkX, probe.darkY, 2);
        const double light = velk_sample::MeanLevel(actual, probe.lightX, probe.lightY, 2);
        EXPECT_LE(dark + probe.margin, light) << probe.what << ": " << dark << " at " << probe.darkX << ","
                                              << probe.darkY << " against " << light << " at " << probe.lightX
                                              << "," << probe.lightY;
    }

    RgbImage expected;
    ASSERT_TRUE(velk_sample::ReadPpm(ReferencePath(name), expected))
        << "no reference " << ReferencePath(name) << " for the rasterizer " << Rasterizer()
        << "; this run's picture is " << actualPath;
    const velk_sample::Comparison result = velk_sample::Compare(expected, actual, kTolerance);
    ASSERT_TRUE(result.sameSize) << "the reference is " << expected.width << "x" << expected.height;
    const std::string differencePath = velk_test::OutputPath("reference_" + name + "_difference.ppm");
    std::remove(differencePath.c_str());    // none left from an earlier run
    if (result.outliers > 0)
        velk_sample::WritePpm(differencePath, result.difference);
    const std::string drivers = "; references made with " + ReferenceDriver() + ", this driver is " + R().GetDescription();
    EXPECT_EQ(result.outliers - result.edgeOutliers, 0)
        << "pixels off by more than " << kTolerance << " away from edges (worst " << result.worst
        << "); outliers in red in " << differencePath << drivers;
    EXPECT_LE(result.edgeOutliers, kEdgeOutliers) << "outliers on edges; see " << differencePath << drivers;
}

// The set the comparison takes follows the rasterizer the context really has:
// asked for one (GALLIUM_DRIVER, as the softpipe CI step does), the context
// must be that one, or the step would compare llvmpipe with its own set.
class ReferenceSet : public velk_test::RendererTest {};

TEST_F(ReferenceSet, RasterizerIsTheOneAskedFor)
{
    const char* asked = std::getenv("GALLIUM_DRIVER");
    const std::string rasterizer = Rasterizer();
    EXPECT_EQ(rasterizer, asked != nullptr && *asked != '\0' ? asked : "llvmpipe")
        << "the context's renderer is " << reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Its set is there: a rasterizer without one fails every scene.
    EXPECT_TRUE(velk_test::FileExists(ReferencePath("full"))) << ReferencePath("full");
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReferenceScene,
                         ::testing::Values("full", "shadows", "textures", "combiners", "primitives"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

#if !defined(_WIN32)
// What a screen window shows is read back from the X server: Linux only.

// The same frame rendered into a screen window and into an offscreen one, in
// turn, each with a fresh load of the plug-in as a host would do.
RgbImage RenderFullScene(bool onScreen, const std::string& title, bool& made)
{
    using namespace CorvaleNS;
    made = false;
    RgbImage picture;
    velk_test::InstallMessageBoxRecorder();
    CPlugin plugin(VELK_PLUGIN_PATH);
    IRenderer& r = *IRenderer::Get();
    HWND window = onScreen ? CreateScreenWindow(kWidth, kHeight, title.c_str()) : CreateOffscreenWindow(kWidth, kHeight);
    if (window == nullptr)
        return picture;
    HDC dc = GetDC(window);
    r.Initialize(dc, 1);
    r.SetViewport(kWidth, kHeight);
    {
        std::unique_ptr<velk_sample::Scene> scene = velk_sample::FindScene("full")->create(r, kWidth, kHeight);
        scene->Draw(1.0f);
        if (onScreen) {
            r.Present();
            made = velk_sample::GrabScreenWindow(title.c_str(), kWidth, kHeight, picture);
        } else {
            picture = ReadBack(kWidth, kHeight);
            made = true;
        }
    }
    r.Shutdown();
    DestroyWindow(window);
    SetMessageBoxHandler(nullptr);
    return picture;
}

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

TEST(ScreenWindow, NoneWithoutADisplay)
{
    if (HasDisplay())
        GTEST_SKIP() << "a display exists";
    // The sample host then falls back to an offscreen window.
    HWND window = CreateScreenWindow(kWidth, kHeight, "velk no display");
    EXPECT_EQ(window, nullptr);
    if (window != nullptr)
        DestroyWindow(window);
}

TEST(ScreenWindow, PresentedPictureMatchesTheHeadlessOne)
{
    if (!HasDisplay()) {
        if (std::getenv("VELK_REQUIRE_DISPLAY") != nullptr)
            FAIL() << "VELK_REQUIRE_DISPLAY is set but there is no DISPLAY";
        GTEST_SKIP() << "no display: the on-screen path runs under Xvfb in CI";
    }
    bool madeOnScreen = false, madeOffscreen = false;
    const RgbImage shown = RenderFullScene(true, "velk reference window", madeOnScreen);
    ASSERT_TRUE(madeOnScreen) << "no screen window, or its picture could not be read back";
    const RgbImage headless = RenderFullScene(false, "", madeOffscreen);
    ASSERT_TRUE(madeOffscreen);
    velk_sample::WritePpm(velk_test::OutputPath("reference_window_shown.ppm"), shown);
    const velk_sample::Comparison result = velk_sample::Compare(headless, shown, kTolerance);
    ASSERT_TRUE(result.sameSize);
    const std::string differencePath = velk_test::OutputPath("reference_window_difference.ppm");
    std::remove(differencePath.c_str());
    if (result.outliers > 0)
        velk_sample::WritePpm(differencePath, result.difference);
    EXPECT_EQ(result.outliers, 0) << "worst " << result.worst << "; see " << differencePath;
}

// The README's first command as a host runs it: the program leaves the BMP and
// the PPM, and its last frame is the reference picture of the full scene.
TEST(SampleHost, LeavesBothCapturesOfTheReferenceFrame)
{
    // build/<dir>/tests/output -> build/<dir>/examples/velk_sample
    const std::string program = velk_test::OutputPath("../../examples/velk_sample");
    if (!velk_test::FileExists(program))
        GTEST_SKIP() << "velk_sample is not built";
    const std::string bmp = velk_test::OutputPath("sample_run.bmp");
    const std::string ppm = velk_test::OutputPath("sample_runCapture.ppm");
    std::remove(bmp.c_str());
    std::remove(ppm.c_str());
    const std::string command = "'" + program + "' --size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                " --frames 4 --output '" + bmp + "' > '" + velk_test::OutputPath("sample_run.txt") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<std::uint8_t> bmpBytes = velk_test::ReadFileBytes(bmp);
    ASSERT_GE(bmpBytes.size(), 54u);
    EXPECT_EQ(bmpBytes[0], 'B');
    EXPECT_EQ(bmpBytes[1], 'M');
    EXPECT_EQ(bmpBytes.size(), 54u + static_cast<std::size_t>(kWidth) * kHeight * 3);   // 768-byte rows, no padding
    RgbImage captured, expected;
    ASSERT_TRUE(velk_sample::ReadPpm(ppm, captured));
    ASSERT_TRUE(velk_sample::ReadPpm(ReferencePath("full"), expected));
    const velk_sample::Comparison result = velk_sample::Compare(expected, captured, kTolerance);
    ASSERT_TRUE(result.sameSize);
    EXPECT_EQ(result.outliers - result.edgeOutliers, 0) << "worst " << result.worst;
    EXPECT_LE(result.edgeOutliers, kEdgeOutliers);
    const std::vector<std::uint8_t> printed = velk_test::ReadFileBytes(velk_test::OutputPath("sample_run.txt"));
    const std::string report(printed.begin(), printed.end());
    EXPECT_NE(report.find("Driver: OpenGL "), std::string::npos) << report;
    EXPECT_NE(report.find("frames per second"), std::string::npos) << report;
}

// docs/scene.png, the README's picture, is the program's default run.
TEST(SampleHost, ReadmePictureIsTheDefaultRun)
{
    const std::string program = velk_test::OutputPath("../../examples/velk_sample");
    if (!velk_test::FileExists(program))
        GTEST_SKIP() << "velk_sample is not built";
    const std::string here = __FILE__;
    const std::string picture = here.substr(0, here.find_last_of('/')) + "/../docs/scene.png";
    const std::string bmp = velk_test::OutputPath("sample_default.bmp");
    const std::string readme = velk_test::OutputPath("sample_readme.ppm");
    // The README's picture is llvmpipe's, whichever rasterizer the suite runs on.
    ASSERT_EQ(std::system(("GALLIUM_DRIVER=llvmpipe '" + program + "' --output '" + bmp + "' > /dev/null 2>&1").c_str()), 0);
    // ImageMagick (installed by setup.sh) reads the PNG.
    ASSERT_EQ(std::system(("convert '" + picture + "' '" + readme + "'").c_str()), 0) << "convert " << picture;
    RgbImage made, shown;
    ASSERT_TRUE(velk_sample::ReadPpm(velk_test::OutputPath("sample_defaultCapture.ppm"), made));
    ASSERT_TRUE(velk_sample::ReadPpm(readme, shown));
    const velk_sample::Comparison result = velk_sample::Compare(shown, made, kTolerance);
    ASSERT_TRUE(result.sameSize) << "the README's picture is " << shown.width << "x" << shown.height;
    EXPECT_EQ(result.outliers - result.edgeOutliers, 0)
        << "the README's picture is not what the program makes; make it again with convert ... -strip docs/scene.png";
    EXPECT_LE(result.edgeOutliers, made.width * made.height / 400);
}
#endif

} // namespace
