// Captures onto a disk that fills up: a file-size limit (RLIMIT_FSIZE, with
// SIGXFSZ ignored, so that a write past it fails with EFBIG after writing
// what fits), and a small tmpfs filled up to a few bytes where the machine
// lets the test mount one (root with the right to mount; a container may
// refuse, and those cases then say so and skip).
//
// Each case runs in a forked child, which loads the plug-in and makes its own
// context (this process starts no driver, so the fork takes no driver
// threads along), captures under the limit, reports what the file holds,
// lifts the limit, captures again and reports that too.
#include "faults/CaptureFiles.h"
#include "faults/ChildProcess.h"
#include "host/Corvale.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace CorvaleNS;

namespace {

// 130 pixels: BMP rows of 390 bytes padded to 392.
constexpr int kWidth = 130;
constexpr int kHeight = 96;
constexpr std::size_t kBmpBytes = 54 + 392 * kHeight;
const std::uint8_t kClear[3] = {30, 90, 150};
const char kOldContent[] = "an older capture of the same name";

enum class TLimit { FileSize, FullTmpfs };
enum class TFormat { Bmp, Ppm };

struct TDiskCase {
    const char* name;
    TLimit limit;
    TFormat format;
    std::size_t room;  // bytes the file may take (FileSize), or free bytes left (FullTmpfs)
    bool oldFile;      // a file of the capture's name exists before
};

std::string CaptureName(const std::string& dir, TFormat format)
{
    return dir + (format == TFormat::Bmp ? "/shot.bmp" : "/shotCapture.ppm");
}

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the capture file holds: "absent", "old" (the older file, byte for
// byte), "whole WxH r,g,b" (the centre pixel) or "broken: ...".
std::string State(const std::string& path, TFormat format)
{
    if (access(path.c_str(), F_OK) != 0)
        return "absent";
    if (Contents(path) == kOldContent)
        return "old";
    const velk_faults::TCaptureFile file = format == TFormat::Bmp ? velk_faults::ReadBmp(path) : velk_faults::ReadPpm(path);
    if (!file.whole)
        return velk_faults::Describe(file);
    const auto c = file.At(kWidth / 2, kHeight / 2);
    return velk_faults::Describe(file) + " " + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
           std::to_string(c[2]);
}

int QuietBox(HWND, const char*, const char*, UINT)
{
    return IDOK;
}

// The child: a context, a cleared frame, a capture under the limit, then one
// without. `filler` is the file that fills the tmpfs (deleted to make room).
int CaptureUnderLimit(int report, const TDiskCase& c, const std::string& dir, const std::string& filler)
{
    SetMessageBoxHandler(&QuietBox);
    CPlugin plugin(VELK_PLUGIN_PATH);
    IRenderer& r = *IRenderer::Get();
    HWND window = CreateOffscreenWindow(kWidth, kHeight);
    HDC dc = GetDC(window);
    if (!r.Initialize(dc, 1)) {
        dprintf(report, "NOCONTEXT\n");
        return 3;
    }
    r.SetViewport(kWidth, kHeight);
    r.SetClearColor(kClear[0], kClear[1], kClear[2], 255);
    r.Clear();

    const std::string given = dir + "/shot.bmp";
    const std::string path = CaptureName(dir, c.format);
    auto capture = [&] {
        if (c.format == TFormat::Bmp)
            r.CaptureBmp(given.c_str());
        else
            r.CapturePpm(given.c_str());
    };

    signal(SIGXFSZ, SIG_IGN);
    if (c.limit == TLimit::FileSize) {
        const rlimit limit{static_cast<rlim_t>(c.room), RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    capture();
    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &none);
    dprintf(report, "LIMITED %s\n", State(path, c.format).c_str());

    if (!filler.empty())
        unlink(filler.c_str());
    capture();
    dprintf(report, "FREE %s\n", State(path, c.format).c_str());
    r.Shutdown();
    DestroyWindow(window);
    return 0;
}

struct TOutcome {
    velk_faults::TChildResult child;
    std::string limited;  // the file after the capture under the limit
    std::string free;     // ... after the capture without it
};

std::string Expected()
{
    return "whole " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + " " + std::to_string(kClear[0]) + "," +
           std::to_string(kClear[1]) + "," + std::to_string(kClear[2]);
}

class DiskFixture : public ::testing::TestWithParam<TDiskCase> {
protected:
    void SetUp() override
    {
        m_dir = velk_faults::MakeTempDir("velk-disk");
        ASSERT_FALSE(m_dir.empty());
        if (GetParam().limit == TLimit::FullTmpfs) {
            if (mount("tmpfs", m_dir.c_str(), "tmpfs", 0, "size=256k") != 0)
                GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno)
                             << "); the file-size limit cases stand in";
            m_mounted = true;
        }
        // The older file is written before the disk fills.
        if (GetParam().oldFile)
            std::ofstream(CaptureName(m_dir, GetParam().format), std::ios::binary) << kOldContent;
        if (!m_mounted)
            return;
        // Fill it up to the room the case leaves.
        struct statvfs fs {};
        ASSERT_EQ(statvfs(m_dir.c_str(), &fs), 0);
        const std::size_t free = static_cast<std::size_t>(fs.f_bavail) * fs.f_frsize;
        ASSERT_GT(free, GetParam().room + kBmpBytes) << "the tmpfs is smaller than a capture";
        m_filler = m_dir + "/filler";
        std::ofstream(m_filler, std::ios::binary) << std::string(free - GetParam().room, 'x');
        ASSERT_EQ(statvfs(m_dir.c_str(), &fs), 0);
        ASSERT_LE(static_cast<std::size_t>(fs.f_bavail) * fs.f_frsize, GetParam().room + 4096);
    }

    void TearDown() override
    {
        if (m_mounted)
            umount2(m_dir.c_str(), MNT_DETACH);
        velk_faults::RemoveTree(m_dir);
    }

    TOutcome Run()
    {
        const TDiskCase c = GetParam();
        TOutcome outcome;
        outcome.child = velk_faults::RunForked(
            [&](int report) { return CaptureUnderLimit(report, c, m_dir, m_filler); });
        std::istringstream lines(outcome.child.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("LIMITED ", 0) == 0)
                outcome.limited = line.substr(8);
            else if (line.rfind("FREE ", 0) == 0)
                outcome.free = line.substr(5);
        }
        return outcome;
    }

    std::string m_dir;
    std::string m_filler;
    bool m_mounted = false;
};

void PrintTo(const TDiskCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string NameOf(const ::testing::TestParamInfo<TDiskCase>& info)
{
    return info.param.name;
}

// Room for the whole file: the capture is whole, under the limit as after it.
using DiskWithRoom = DiskFixture;

TEST_P(DiskWithRoom, TheCaptureIsWhole)
{
    const TOutcome outcome = Run();
    ASSERT_TRUE(outcome.child.exited && outcome.child.code == 0) << outcome.child.How() << "\n" << outcome.child.output;
    EXPECT_EQ(outcome.limited, Expected());
    EXPECT_EQ(outcome.free, Expected());
}

const TDiskCase kWithRoom[] = {
    {"BmpExactlyAtTheFileSizeLimit", TLimit::FileSize, TFormat::Bmp, kBmpBytes, false},
    {"PpmExactlyAtTheFileSizeLimit", TLimit::FileSize, TFormat::Ppm, 16 + kWidth * kHeight * 3, true},
    {"BmpOnATmpfsWithRoom", TLimit::FullTmpfs, TFormat::Bmp, 64 * 1024, true},
    {"PpmOnATmpfsWithRoom", TLimit::FullTmpfs, TFormat::Ppm, 64 * 1024, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, DiskWithRoom, ::testing::ValuesIn(kWithRoom), NameOf);

// No room for the whole file: no file is left, or the older one untouched;
// never a truncated file, nor one whose header claims data it lacks. The
// next capture with room writes the whole file.
using FullDisk = DiskFixture;

TEST_P(FullDisk, LeavesNoPartOfTheCapture)
{
    const TOutcome outcome = Run();
    ASSERT_TRUE(outcome.child.exited && outcome.child.code == 0) << outcome.child.How() << "\n" << outcome.child.output;
    if (GetParam().oldFile)
        EXPECT_TRUE(outcome.limited == "absent" || outcome.limited == "old") << outcome.limited;
    else
        EXPECT_EQ(outcome.limited, "absent");
    EXPECT_EQ(outcome.free, Expected());
}

const TDiskCase kFull[] = {
    {"BmpUnderAZeroFileSizeLimit", TLimit::FileSize, TFormat::Bmp, 0, false},
    {"BmpUnderALimitThatHoldsTheHeaders", TLimit::FileSize, TFormat::Bmp, 54, false},
    {"BmpUnderALimitOfHalfTheFile", TLimit::FileSize, TFormat::Bmp, kBmpBytes / 2, true},
    {"PpmUnderAZeroFileSizeLimit", TLimit::FileSize, TFormat::Ppm, 0, true},
    {"PpmUnderALimitOfHalfTheFile", TLimit::FileSize, TFormat::Ppm, kBmpBytes / 2, false},
    {"BmpOnAFullTmpfs", TLimit::FullTmpfs, TFormat::Bmp, 0, false},
    {"BmpOnATmpfsWithAPageLeft", TLimit::FullTmpfs, TFormat::Bmp, 4096, true},
    {"PpmOnAFullTmpfs", TLimit::FullTmpfs, TFormat::Ppm, 0, true},
    {"PpmOnATmpfsWithAPageLeft", TLimit::FullTmpfs, TFormat::Ppm, 4096, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk, ::testing::ValuesIn(kFull), NameOf);

} // namespace
