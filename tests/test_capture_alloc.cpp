// A capture under refused allocations: each allocation a capture makes is
// refused in turn (this program's global allocator, support/RefusingAllocator.h,
// which the loaded plug-in uses too). The standard bad-allocation error
// reaches the host, nothing leaks, and the file of that name is either the
// old one untouched (the capture had changed nothing yet) or not there: never
// a file holding a part of the capture.
#include "support/RefusingAllocator.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using velk_test::g_refusedOrdinal;

namespace {

class CaptureAllocation : public velk_test::RendererTest {
protected:
    void SetUp() override
    {
        velk_test::InstallRefusingAllocator();
        RendererTest::SetUp();
    }
    void TearDown() override
    {
        g_refusedOrdinal = -1;
        RendererTest::TearDown();
        velk_test::RemoveRefusingAllocator();
    }
};

TEST_F(CaptureAllocation, EachRefusedAllocationLeavesTheOldFileOrNone)
{
    const std::string old(300, 'o');  // an earlier file of that name
    struct Case {
        bool bmp;
        const char* given;
        const char* written;
        std::size_t bytes;  // of the whole file
    } cases[] = {
        {true, "alloc.bmp", "alloc.bmp", 54u + 64u * 48u * 3u},
        {false, "alloc.bmp", "allocCapture.ppm", 15u + 64u * 48u * 3u},
    };
    for (const Case& c : cases) {
        const std::string written = velk_test::OutputPath(c.written);
        const std::string given = velk_test::OutputPath(c.given);
        // Once without refusal first: the driver's first read-back builds
        // what it keeps for the next ones, which is no leak of ours.
        if (c.bmp)
            R().CaptureBmp(given.c_str());
        else
            R().CapturePpm(given.c_str());
        bool completed = false;
        int refusals = 0;
        for (long ordinal = 0; !completed && ordinal < 100; ++ordinal) {
            SCOPED_TRACE(testing::Message() << c.written << ", allocation " << ordinal << " refused");
            std::ofstream(written, std::ios::binary) << old;
            velk_test::g_live = 0;
            velk_test::g_counting = true;
            g_refusedOrdinal = ordinal;
            bool threw = false;
            try {
                if (c.bmp)
                    R().CaptureBmp(given.c_str());
                else
                    R().CapturePpm(given.c_str());
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            velk_test::g_counting = false;
            // Not refused: the capture made fewer allocations than that.
            completed = g_refusedOrdinal.load() >= 0;
            g_refusedOrdinal = -1;
            EXPECT_EQ(velk_test::g_live.load(), 0) << "allocations not freed";
            EXPECT_NO_GL_ERROR();
            const std::vector<std::uint8_t> file = velk_test::ReadFileBytes(written);
            if (completed) {
                EXPECT_FALSE(threw);
                EXPECT_EQ(file.size(), c.bytes);
            } else {
                ++refusals;
                EXPECT_TRUE(threw) << "the refusal did not reach the host";
                const bool untouched = std::string(file.begin(), file.end()) == old;
                EXPECT_TRUE(untouched || !std::filesystem::exists(written))
                    << "a file of " << file.size() << " bytes is left";
            }
        }
        EXPECT_TRUE(completed);
        EXPECT_GE(refusals, 1) << "a capture allocates its read-back block at least";
    }
}

} // namespace
