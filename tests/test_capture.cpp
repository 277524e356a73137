// One-pixel read-back and the BMP and PPM capture files, on the driver: the
// files are compared byte for byte with the frame read back independently.
#include "support/GLState.h"
#include "support/HostPixelStore.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <locale>
#include <memory>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#  include <sys/resource.h>
#endif

using velk_test::Integer;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A colour for every pixel that differs from its neighbours in each channel.
std::array<std::uint8_t, 4> PatternPixel(int x, int y)
{
    return {static_cast<std::uint8_t>(x * 37 + y * 11 + 1), static_cast<std::uint8_t>(x * 5 + y * 53 + 7),
            static_cast<std::uint8_t>((x * 17) ^ (y * 29 + 3)), 255};
}

// Writes the pattern into the back buffer with glDrawPixels, every fragment
// stage that could change it switched off.
void PaintPattern(int width, int height)
{
    Bytes rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (std::uint8_t c : PatternPixel(x, y))
                rgba.push_back(c);
    for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_TEXTURE_2D, GL_LIGHTING, GL_FOG,
                       GL_DITHER, GL_SCISSOR_TEST})
        glDisable(cap);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, width, height);
    for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(m);
        glLoadIdentity();
    }
    glRasterPos2f(-1.0f, -1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Index of the first byte where the two differ, or -1 when they are equal.
long FirstDifference(const Bytes& a, const Bytes& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}


// The BMP a viewer expects: the engine's headers, then bottom-up BGR rows
// padded with zeros to four bytes. `frame` is RGBA, bottom row first.
Bytes ExpectedBmp(CorvaleNS::IRenderer& r, const Bytes& frame, int width, int height)
{
    BITMAPFILEHEADER fileHeader{};
    BITMAPINFOHEADER infoHeader{};
    r.CreerEnteteBmp(width, height, fileHeader, infoHeader);
    Bytes bmp(54);
    std::memcpy(bmp.data(), &fileHeader, 14);
    std::memcpy(bmp.data() + 14, &infoHeader, 40);
    for (int y = 0; y < height; ++y) {
        std::size_t rowBytes = 0;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * width + x) * 4];
            bmp.insert(bmp.end(), {p[2], p[1], p[0]});
            rowBytes += 3;
        }
        for (; rowBytes % 4 != 0; ++rowBytes)
            bmp.push_back(0);
    }
    return bmp;
}

// The PPM a viewer expects: the P6 header, then top-down RGB rows.
Bytes ExpectedPpm(const Bytes& frame, int width, int height)
{
    const std::string header = "P6\n#\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    Bytes ppm(header.begin(), header.end());
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * width + x) * 4];
            ppm.insert(ppm.end(), {p[0], p[1], p[2]});
        }
    return ppm;
}

// What ImageMagick makes of a file: "width height srgb(...) of the top-left
// pixel", or an empty string when it cannot read it. (ImageMagick, the
// independent reader of the files, is there on Linux only.)
std::string Identify(const std::string& path)
{
    const std::string out = path + ".identify.txt";
    const std::string command = "identify -format \"%w %h %[pixel:p{0,0}]\" \"" + path + "\" > \"" + out + "\" 2>&1";
    const int status = std::system(command.c_str());
    const Bytes text = velk_test::ReadFileBytes(out);
    std::remove(out.c_str());
    if (status != 0) {
        ADD_FAILURE() << "identify failed on " << path << ": " << std::string(text.begin(), text.end());
        return {};
    }
    return std::string(text.begin(), text.end());
}

std::string ViewerTopLeft(const Bytes& frame, int width, int height)
{
    const std::uint8_t* p = &frame[static_cast<std::size_t>(height - 1) * width * 4];
    return std::to_string(width) + " " + std::to_string(height) + " srgb(" + std::to_string(p[0]) + "," +
           std::to_string(p[1]) + "," + std::to_string(p[2]) + ")";
}

void WriteJunk(const std::string& path, std::size_t bytes)
{
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// --- Captures at several window sizes ---------------------------------------

struct WindowSize {
    int width, height;
};

std::ostream& operator<<(std::ostream& os, const WindowSize& s)
{
    return os << s.width << "x" << s.height;
}

class CaptureFiles : public velk_test::RendererTest, public ::testing::WithParamInterface<WindowSize> {
protected:
    CaptureFiles() : RendererTest(GetParam().width, GetParam().height) {}

    std::string Path(const char* suffix) const
    {
        return velk_test::OutputPath("capture_" + std::to_string(m_width) + "x" + std::to_string(m_height) + suffix);
    }

    // The pattern in the window, as OpenGL gives it back (RGBA, bottom row first).
    Bytes PaintedFrame()
    {
        PaintPattern(m_width, m_height);
        Bytes frame = velk_test::ReadPixels(m_width, m_height);
        EXPECT_EQ(frame[0], PatternPixel(0, 0)[0]) << "the pattern did not reach the window";
        // A capture must not depend on what the pack alignment was before.
        glPixelStorei(GL_PACK_ALIGNMENT, 8);
        return frame;
    }
};

TEST_P(CaptureFiles, BmpIsTheEnginesHeadersThenPaddedRowsBottomUp)
{
    const Bytes frame = PaintedFrame();
    const std::string path = Path(".bmp");
    WriteJunk(path, 100000);  // an existing file is replaced, not overwritten in part

    R().CaptureBmp(path.c_str());
    EXPECT_NO_GL_ERROR();

    const Bytes file = velk_test::ReadFileBytes(path);
    const Bytes expected = ExpectedBmp(R(), frame, m_width, m_height);
    EXPECT_EQ(file.size(), expected.size());
    EXPECT_EQ(FirstDifference(file, expected), -1);
    ASSERT_GE(file.size(), 57u);
    const std::array<std::uint8_t, 4> bottomLeft = PatternPixel(0, 0);
    EXPECT_EQ((Bytes{file[54], file[55], file[56]}), (Bytes{bottomLeft[2], bottomLeft[1], bottomLeft[0]}))
        << "the first BMP row is the bottom of the window";

    EXPECT_EQ(Integer(GL_PACK_ALIGNMENT), 8) << "the host's alignment is back";
    EXPECT_EQ(Integer(GL_READ_BUFFER), GL_BACK);
}

TEST_P(CaptureFiles, PpmIsTheP6HeaderThenRowsTopDown)
{
    const Bytes frame = PaintedFrame();
    const std::string given = Path(".bmp");
    const std::string written = Path("Capture.ppm");
    WriteJunk(written, 100000);

    R().CapturePpm(given.c_str());
    EXPECT_NO_GL_ERROR();

    const Bytes file = velk_test::ReadFileBytes(written);
    const Bytes expected = ExpectedPpm(frame, m_width, m_height);
    EXPECT_EQ(file.size(), expected.size());
    EXPECT_EQ(FirstDifference(file, expected), -1);
    const std::size_t headerBytes = expected.size() - static_cast<std::size_t>(m_width) * m_height * 3;
    ASSERT_GE(file.size(), headerBytes + 3);
    const std::array<std::uint8_t, 4> topLeft = PatternPixel(0, m_height - 1);
    EXPECT_EQ((Bytes{file[headerBytes], file[headerBytes + 1], file[headerBytes + 2]}),
              (Bytes{topLeft[0], topLeft[1], topLeft[2]}))
        << "the first PPM row is the top of the window";

    EXPECT_EQ(Integer(GL_PACK_ALIGNMENT), 8) << "the host's alignment is back";
    EXPECT_EQ(Integer(GL_READ_BUFFER), GL_BACK);
}

// An independent reader, ImageMagick, sees the frame in both files: their
// size and their top-left pixel.
TEST_P(CaptureFiles, AnIndependentReaderSeesTheFrame)
{
    const Bytes frame = PaintedFrame();
    const std::string bmp = Path(".bmp");
    R().CaptureBmp(bmp.c_str());
    R().CapturePpm(bmp.c_str());
    EXPECT_EQ(Identify(bmp), ViewerTopLeft(frame, m_width, m_height));
    EXPECT_EQ(Identify(Path("Capture.ppm")), ViewerTopLeft(frame, m_width, m_height));
}

// Rows of width 1 carry 3 pixel bytes and 1 zero byte, width 5 15 and 1,
// width 7 21 and 3; width 4 needs no padding.
INSTANTIATE_TEST_SUITE_P(Sizes, CaptureFiles,
                         ::testing::Values(WindowSize{1, 3}, WindowSize{4, 3}, WindowSize{5, 3}, WindowSize{7, 2},
                                           WindowSize{64, 48}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// --- 640 x 480 ---------------------------------------------------------------

class CaptureVga : public velk_test::RendererTest {
protected:
    CaptureVga() : RendererTest(640, 480) {}
};

TEST_F(CaptureVga, PpmHeaderAndPixelCount)
{
    const std::string written = velk_test::OutputPath("vgaCapture.ppm");
    R().CapturePpm(velk_test::OutputPath("vga.bmp").c_str());
    EXPECT_NO_GL_ERROR();
    const Bytes file = velk_test::ReadFileBytes(written);
    const std::string header = "P6\n#\n640 480\n255\n";
    ASSERT_GE(file.size(), header.size());
    EXPECT_EQ(std::string(file.begin(), file.begin() + static_cast<long>(header.size())), header);
    EXPECT_EQ(file.size() - header.size(), 640u * 480u * 3u);
}

// Write system calls the process has made so far (/proc/self/io counts
// those of all its threads), or -1 where the system does not count them.
long long WriteCalls()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "syscw:")
            return value;
    return -1;
}

// The file reaches the system in large writes, not one a row: rows of 1 KiB
// or more would each go to the kernel on their own (libstdc++ hands such
// writes straight through). 480 rows of 1911 or 1920 bytes here; the files'
// bytes are pinned by the tests above.
TEST_F(CaptureVga, FilesGoOutInLargeWrites)
{
    ASSERT_GE(WriteCalls(), 0) << "the kernel's count of write calls (/proc/self/io) is not there";
    struct Case {
        bool bmp;
        int width;  // 637: BMP rows padded by one byte
    } cases[] = {{true, 640}, {true, 637}, {false, 640}, {false, 637}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.bmp ? "BMP " : "PPM ") << c.width);
        glViewport(0, 0, c.width, 480);
        const std::string path = velk_test::OutputPath("large_writes.bmp");
        const long long before = WriteCalls();
        if (c.bmp)
            R().CaptureBmp(path.c_str());
        else
            R().CapturePpm(path.c_str());
        const long long calls = WriteCalls() - before;
        EXPECT_GE(calls, 1);
        EXPECT_LE(calls, 8) << "write calls for one capture of " << c.width * 480 * 3 << " pixel bytes";
        const std::string ppmHeader = "P6\n#\n" + std::to_string(c.width) + " 480\n255\n";
        const std::size_t bytes = c.bmp ? 54 + (c.width * 3 + 3) / 4 * 4 * 480u : ppmHeader.size() + c.width * 3 * 480u;
        EXPECT_EQ(velk_test::ReadFileBytes(c.bmp ? path : velk_test::OutputPath("large_writesCapture.ppm")).size(),
                  bytes);
    }
    EXPECT_NO_GL_ERROR();
}

TEST_F(CaptureVga, BmpRowsNeedNoPadding)
{
    const std::string path = velk_test::OutputPath("vga.bmp");
    R().CaptureBmp(path.c_str());
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(velk_test::ReadFileBytes(path).size(), 54u + 640u * 480u * 3u);
}

// --- Captures on the default window -----------------------------------------

using CaptureOps = velk_test::RendererTest;

// Only the viewport's size counts: both captures read from the window's
// lower-left corner, wherever the viewport lies.
TEST_F(CaptureOps, ViewportSizeFromTheLowerLeftCorner)
{
    PaintPattern(m_width, m_height);
    const Bytes window = velk_test::ReadPixels(m_width, m_height);
    const int w = 5, h = 4;
    Bytes corner;
    for (int y = 0; y < h; ++y)
        corner.insert(corner.end(), window.begin() + y * m_width * 4, window.begin() + (y * m_width + w) * 4);
    glViewport(9, 7, w, h);

    const std::string bmp = velk_test::OutputPath("corner.bmp");
    R().CaptureBmp(bmp.c_str());
    R().CapturePpm(bmp.c_str());
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(FirstDifference(velk_test::ReadFileBytes(bmp), ExpectedBmp(R(), corner, w, h)), -1);
    EXPECT_EQ(FirstDifference(velk_test::ReadFileBytes(velk_test::OutputPath("cornerCapture.ppm")),
                              ExpectedPpm(corner, w, h)),
              -1);
}

// The PPM goes where the derived name says, relative names included.
TEST_F(CaptureOps, PpmDerivedNames)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(velk_test::OutputPath("names"));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    const fs::path previous = fs::current_path();
    fs::current_path(dir);

    struct Case {
        const char* given;
        const char* written;
    } cases[] = {
        {"ab", "abCapture.ppm"},                  // short: kept whole
        {"abc", "abcCapture.ppm"},
        {"shot.jpeg", "shot.Capture.ppm"},        // longer extension: only four characters go
        {"sub/shot.bmp", "sub/shotCapture.ppm"},  // the directory part stays
    };
    for (const Case& c : cases) {
        R().CapturePpm(c.given);
        EXPECT_TRUE(velk_test::FileExists(c.written)) << c.given;
        EXPECT_FALSE(velk_test::FileExists(c.given)) << c.given;
        const Bytes file = velk_test::ReadFileBytes(c.written);
        const std::string header = "P6\n#\n64 48\n255\n";
        EXPECT_EQ(file.size(), header.size() + 64u * 48u * 3u) << c.given;
    }
    EXPECT_NO_GL_ERROR();
    fs::current_path(previous);
}

// A path that cannot be opened: no file, no read-back, no error, no report.
TEST_F(CaptureOps, UnopenablePathLeavesNothing)
{
    namespace fs = std::filesystem;
    const std::string missingDir = velk_test::OutputPath("no_such_dir");
    fs::remove_all(missingDir);
    const std::string directory = velk_test::OutputPath("a_directory.bmp");
    fs::create_directories(directory);

    struct Case {
        bool bmp;
        std::string given;
        std::string mustNotExist;
    } cases[] = {
        {true, missingDir + "/shot.bmp", missingDir + "/shot.bmp"},
        {true, "", ""},
        {true, directory, directory + "/"},  // a directory is no file to write
        {false, missingDir + "/shot.bmp", missingDir + "/shotCapture.ppm"},
        {false, missingDir + "/shot.jpeg", missingDir + "/shot.Capture.ppm"},
    };
    for (const Case& c : cases) {
        glPixelStorei(GL_PACK_ALIGNMENT, 8);
        if (c.bmp)
            R().CaptureBmp(c.given.c_str());
        else
            R().CapturePpm(c.given.c_str());
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(Integer(GL_PACK_ALIGNMENT), 8) << "nothing is read back for " << c.given;
        EXPECT_FALSE(fs::exists(missingDir)) << c.given;
        EXPECT_TRUE(fs::is_directory(directory));
        EXPECT_TRUE(velk_test::MessageBoxes().empty());
    }
    R().CaptureBmp(nullptr);
    R().CapturePpm(nullptr);
    EXPECT_NO_GL_ERROR();
}

// GetPixel counts y from the top as viewport height - y (y = 0 is one row
// above a full-window viewport), takes x as it is and always gives alpha 255.
TEST_F(CaptureOps, GetPixelCoordinates)
{
    PaintPattern(m_width, m_height);
    struct Case {
        GLint viewport[4];
        int x, y;
        int column, row;  // the window pixel read, row 0 at the bottom
    } cases[] = {
        {{0, 0, 64, 48}, 0, 48, 0, 0},
        {{0, 0, 64, 48}, 63, 1, 63, 47},
        {{0, 0, 64, 48}, 10, 20, 10, 28},
        {{0, 0, 64, 40}, 5, 0, 5, 40},   // y = 0 reads the row at the viewport height
        {{0, 0, 64, 40}, 7, 40, 7, 0},
        {{0, 0, 64, 40}, 3, 13, 3, 27},
        {{4, 6, 30, 20}, 2, 5, 2, 15},   // the viewport's own x and y are not added
        {{4, 6, 30, 20}, 40, 20, 40, 0}, // nor is x bounded by its width
    };
    for (const Case& c : cases) {
        glViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        glPixelStorei(GL_PACK_ALIGNMENT, 2);
        CorvaleNS::CColor color(0x00000000u);
        R().GetPixel(c.x, c.y, color);
        const std::array<std::uint8_t, 4> p = PatternPixel(c.column, c.row);
        EXPECT_EQ(color, CorvaleNS::CColor(p[0], p[1], p[2], 255))
            << "GetPixel(" << c.x << ", " << c.y << ") under viewport height " << c.viewport[3] << " gave 0x"
            << std::hex << color.ToARGB();
        EXPECT_EQ(Integer(GL_PACK_ALIGNMENT), 2) << "the host's alignment is back";
        EXPECT_EQ(Integer(GL_READ_BUFFER), GL_BACK);
        EXPECT_NO_GL_ERROR();
    }
}

// Far outside the window, including rows whose height - y no int holds
// (y = INT_MIN): nothing is read there, and the colour is opaque black.
TEST_F(CaptureOps, GetPixelFarOutsideIsOpaqueBlack)
{
    PaintPattern(m_width, m_height);
    const std::pair<int, int> positions[] = {{0, INT_MIN}, {5, INT_MIN + 1}, {0, INT_MAX}, {INT_MIN, 10},
                                             {INT_MAX, 10}, {-1, 10},         {64, 10},    {3, -1}};
    for (const auto& [x, y] : positions) {
        glPixelStorei(GL_PACK_ALIGNMENT, 2);
        CorvaleNS::CColor color(0x12345678u);
        R().GetPixel(x, y, color);
        EXPECT_EQ(color, CorvaleNS::CColor(0, 0, 0, 255)) << "GetPixel(" << x << ", " << y << ")";
        EXPECT_EQ(Integer(GL_PACK_ALIGNMENT), 2);
        EXPECT_EQ(Integer(GL_READ_BUFFER), GL_BACK);
        EXPECT_NO_GL_ERROR();
    }
    // And the window's pixels are still read where they are.
    CorvaleNS::CColor color;
    R().GetPixel(10, 20, color);
    const std::array<std::uint8_t, 4> p = PatternPixel(10, 28);
    EXPECT_EQ(color, CorvaleNS::CColor(p[0], p[1], p[2], 255));
}

// Pack state a host may leave set for its own read-backs (legal OpenGL):
// each would put our pixels elsewhere in our memory (past the end of a
// capture's block, or of GetPixel's three bytes on the stack), in another
// order, or in the host's own pack buffer.
std::vector<velk_test::HostStoreCase> HostPackCases()
{
    std::vector<velk_test::HostStoreCase> cases = {
        {"row length 256", {{GL_PACK_ROW_LENGTH, 256}}},
        {"skip rows 4000", {{GL_PACK_SKIP_ROWS, 4000}}},
        {"skip pixels 300", {{GL_PACK_SKIP_PIXELS, 300}}},
        {"alignment 8", {{GL_PACK_ALIGNMENT, 8}}},
        {"swapped bytes, LSB first", {{GL_PACK_SWAP_BYTES, 1}, {GL_PACK_LSB_FIRST, 1}}},
        {"image height and skipped images", {{GL_PACK_IMAGE_HEIGHT, 7}, {GL_PACK_SKIP_IMAGES, 2}}},
        {"all of them",
         {{GL_PACK_ROW_LENGTH, 100}, {GL_PACK_SKIP_ROWS, 9}, {GL_PACK_SKIP_PIXELS, 5}, {GL_PACK_ALIGNMENT, 8},
          {GL_PACK_SWAP_BYTES, 1}, {GL_PACK_LSB_FIRST, 1}}},
    };
    if (velk_test::DriverHasExtension("GL_MESA_pack_invert"))
        cases.push_back({"rows top first", {{GL_PACK_INVERT_MESA, 1}}});
    if (velk_test::DriverHasPixelBuffers()) {
        cases.push_back({"a pack buffer bound", {}, true});
        cases.push_back({"a pack buffer bound, row length 256", {{GL_PACK_ROW_LENGTH, 256}}, true});
    }
    return cases;
}

// Whatever pack state the host left, GetPixel and both files hold the
// window's pixels, and the host finds its values (its pack buffer among
// them, untouched) as it left them. Width 61: BMP rows padded by one byte.
TEST_F(CaptureOps, TheHostsPackStateChangesNothingAndIsGivenBack)
{
    PaintPattern(m_width, m_height);
    const Bytes window = velk_test::ReadPixels(m_width, m_height);
    const int w = 61, h = 47;
    Bytes area;
    for (int y = 0; y < h; ++y)
        area.insert(area.end(), window.begin() + y * m_width * 4, window.begin() + (y * m_width + w) * 4);
    glViewport(0, 0, w, h);
    const std::string bmp = velk_test::OutputPath("host_pack.bmp");
    const std::string ppm = velk_test::OutputPath("host_packCapture.ppm");
    const Bytes expectedBmp = ExpectedBmp(R(), area, w, h);
    const Bytes expectedPpm = ExpectedPpm(area, w, h);
    const std::vector<velk_test::StoreValue> defaults = velk_test::PackDefaults();

    for (const velk_test::HostStoreCase& c : HostPackCases()) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(bmp);
        std::filesystem::remove(ppm);
        std::unique_ptr<velk_test::HostPixelBuffer> buffer;
        if (c.pixelBuffer)
            buffer = std::make_unique<velk_test::HostPixelBuffer>(GL_PIXEL_PACK_BUFFER, 64);
        for (const velk_test::StoreValue& v : c.values)
            glPixelStorei(v.name, v.value);
        const std::vector<velk_test::StoreValue> host = velk_test::Snapshot(defaults);

        CorvaleNS::CColor color;
        R().GetPixel(10, 20, color);
        EXPECT_EQ(velk_test::Snapshot(defaults), host) << "after GetPixel";
        R().CaptureBmp(bmp.c_str());
        EXPECT_EQ(velk_test::Snapshot(defaults), host) << "after CaptureBmp";
        R().CapturePpm(bmp.c_str());
        EXPECT_EQ(velk_test::Snapshot(defaults), host) << "after CapturePpm";
        EXPECT_NO_GL_ERROR();
        if (buffer) {
            EXPECT_EQ(buffer->Bytes(64), Bytes(64, 0xC5)) << "the host's pack buffer was written";
        }

        // The host's state goes before anything is read here.
        buffer.reset();
        for (const velk_test::StoreValue& v : defaults)
            if (v.name != GL_PIXEL_PACK_BUFFER_BINDING)
                glPixelStorei(v.name, v.value);
        const std::array<std::uint8_t, 4> p = PatternPixel(10, h - 20);
        EXPECT_EQ(color, CorvaleNS::CColor(p[0], p[1], p[2], 255));
        EXPECT_EQ(FirstDifference(velk_test::ReadFileBytes(bmp), expectedBmp), -1);
        EXPECT_EQ(FirstDifference(velk_test::ReadFileBytes(ppm), expectedPpm), -1);
    }
}

#if !defined(_WIN32)
// A file-size limit, as a full disk: writes past it fail with EFBIG, the
// signal that would end the process ignored as the host would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int) = SIG_DFL;
};

// A capture that cannot be written whole (the limit anywhere in the
// headers or the pixels) leaves no file: neither a truncated one whose
// header claims the full size, nor the old file of that name. With room for
// the whole file, the file is whole.
TEST_F(CaptureOps, AFileThatCannotBeWrittenWholeIsRemoved)
{
    PaintPattern(m_width, m_height);
    const int w = 61, h = 47;
    glViewport(0, 0, w, h);
    const std::string given = velk_test::OutputPath("full_disk.bmp");
    struct Kind {
        bool bmp;
        std::string written;
        std::size_t bytes;
    } kinds[] = {{true, given, 54u + 184u * h},
                 {false, velk_test::OutputPath("full_diskCapture.ppm"), 15u + 61u * 3u * h}};
    for (const Kind& k : kinds) {
        const std::size_t limits[] = {0, 1, 20, 54, 100, 4096, k.bytes / 2, k.bytes - 1};
        for (const std::size_t limit : limits) {
            SCOPED_TRACE(testing::Message() << (k.bmp ? "BMP" : "PPM") << " under a limit of " << limit);
            WriteJunk(k.written, 300);  // an old capture of that name
            {
                const FileSizeLimit full(limit);
                if (k.bmp)
                    R().CaptureBmp(given.c_str());
                else
                    R().CapturePpm(given.c_str());
            }
            EXPECT_FALSE(std::filesystem::exists(k.written));
            EXPECT_NO_GL_ERROR();
        }
        const FileSizeLimit exact(k.bytes);
        if (k.bmp)
            R().CaptureBmp(given.c_str());
        else
            R().CapturePpm(given.c_str());
        EXPECT_EQ(velk_test::ReadFileBytes(k.written).size(), k.bytes);
    }
}
#endif

// No context, nothing to read: before the first CreateContext, after the
// host released the context, and after Shutdown, neither capture writes a
// file (an image of 0x0 no reader takes), and an old file stays as it was.
class CaptureWithoutContext : public velk_test::RendererTest {
protected:
    bool MakesContext() const override { return false; }
};

TEST_F(CaptureWithoutContext, NoFileBeforeTheContextWhenReleasedOrAfterShutdown)
{
    const std::string given = velk_test::OutputPath("no_context.bmp");
    const std::string ppm = velk_test::OutputPath("no_contextCapture.ppm");
    auto expectNoFiles = [&](const char* when) {
        SCOPED_TRACE(when);
        std::filesystem::remove(given);
        WriteJunk(ppm, 10);
        R().CaptureBmp(given.c_str());
        R().CapturePpm(given.c_str());
        EXPECT_FALSE(std::filesystem::exists(given));
        EXPECT_EQ(velk_test::ReadFileBytes(ppm), Bytes(10, 'x'));
    };
    expectNoFiles("before CreateContext");
    ASSERT_TRUE(CreateContext(1));
    PaintPattern(m_width, m_height);  // pixels OpenGL defines, for the one file that is written
    R().CaptureBmp(given.c_str());
    EXPECT_EQ(velk_test::ReadFileBytes(given).size(), 54u + 64u * 48u * 3u) << "with a context";
    HGLRC context = wglGetCurrentContext();
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    expectNoFiles("with the context released by the host");
    ASSERT_TRUE(wglMakeCurrent(m_dc, context));
    R().Shutdown();
    expectNoFiles("after Shutdown");
}

// Leaves freed heap blocks of these sizes full of 0xAB, as a host's freed
// strings would be, so that memory the captures do not write shows.
void DirtyTheHeap(std::initializer_list<std::size_t> sizes)
{
    std::vector<char*> blocks;
    for (std::size_t size : sizes) {
        blocks.push_back(new char[size]);
        std::memset(blocks.back(), 0xAB, size);
    }
    for (char* block : blocks)
        delete[] block;
}

// A viewport larger than the 64x48 window: OpenGL reads nothing outside the
// window, and those bytes of the file are zeros, not what the heap held.
TEST_F(CaptureOps, AreaBeyondTheWindowIsZeros)
{
    PaintPattern(m_width, m_height);
    const Bytes window = velk_test::ReadPixels(m_width, m_height);
    struct Case {
        int width, height;
    } cases[] = {{128, 96}, {130, 30}, {40, 60}, {64, 49}, {65, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // The frame as the files must hold it: the window where it lies,
        // zeros elsewhere.
        Bytes frame(static_cast<std::size_t>(c.width) * c.height * 4, 0);
        for (int y = 0; y < std::min(c.height, m_height); ++y)
            for (int x = 0; x < std::min(c.width, m_width); ++x)
                std::memcpy(&frame[(static_cast<std::size_t>(y) * c.width + x) * 4],
                            &window[(static_cast<std::size_t>(y) * m_width + x) * 4], 4);
        glViewport(0, 0, c.width, c.height);
        const std::size_t pixelBytes = static_cast<std::size_t>(c.width) * c.height * 3;
        const std::string bmp = velk_test::OutputPath("beyond.bmp");
        DirtyTheHeap({pixelBytes, pixelBytes, pixelBytes + 1024});
        R().CaptureBmp(bmp.c_str());
        DirtyTheHeap({pixelBytes, pixelBytes, pixelBytes + 1024});
        R().CapturePpm(bmp.c_str());
        EXPECT_NO_GL_ERROR();
        EXPECT_EQ(FirstDifference(velk_test::ReadFileBytes(bmp), ExpectedBmp(R(), frame, c.width, c.height)), -1);
        EXPECT_EQ(FirstDifference(velk_test::ReadFileBytes(velk_test::OutputPath("beyondCapture.ppm")),
                                  ExpectedPpm(frame, c.width, c.height)),
                  -1);
    }
}

// Digits grouped by threes with a comma, as some hosts' locales do.
struct GroupingPunct : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

class CaptureWide : public velk_test::RendererTest {
protected:
    CaptureWide() : RendererTest(1200, 2) {}
};

// The host's global locale reaches the plug-in: its PPM header must still
// say 1200, not 1,200.
TEST_F(CaptureWide, PpmHeaderIgnoresTheHostsLocale)
{
    PaintPattern(m_width, m_height);
    const Bytes frame = velk_test::ReadPixels(m_width, m_height);
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new GroupingPunct));
    R().CapturePpm(velk_test::OutputPath("wide.bmp").c_str());
    std::locale::global(previous);
    EXPECT_NO_GL_ERROR();
    const Bytes file = velk_test::ReadFileBytes(velk_test::OutputPath("wideCapture.ppm"));
    const std::string header = "P6\n#\n1200 2\n255\n";
    ASSERT_GE(file.size(), header.size());
    EXPECT_EQ(std::string(file.begin(), file.begin() + static_cast<long>(header.size())), header);
    EXPECT_EQ(FirstDifference(file, ExpectedPpm(frame, m_width, m_height)), -1);
}

} // namespace
