// A capture whose read-back buffer cannot be allocated raises the standard
// bad-allocation error and leaves no file behind (not even one holding only
// its headers). The allocation is made to fail by this program's own global
// allocator (support/RefusingAllocator.h), which the loaded plug-in uses too.
#include "support/RefusingAllocator.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

using velk_test::g_refusedSize;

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
        RendererTest::TearDown();
        velk_test::RemoveRefusingAllocator();
    }
};

TEST_F(CaptureAllocation, FailedReadBackBufferLeavesNoFile)
{
    const std::size_t readBackBytes = static_cast<std::size_t>(m_width) * m_height * 3;
    struct Case {
        bool bmp;
        const char* given;
        const char* written;
    } cases[] = {
        {true, "alloc.bmp", "alloc.bmp"},
        {false, "alloc.bmp", "allocCapture.ppm"},
    };
    for (const Case& c : cases) {
        const std::string written = velk_test::OutputPath(c.written);
        std::filesystem::remove(written);
        const std::string given = velk_test::OutputPath(c.given);

        g_refusedSize = readBackBytes;
        if (c.bmp)
            EXPECT_THROW(R().CaptureBmp(given.c_str()), std::bad_alloc);
        else
            EXPECT_THROW(R().CapturePpm(given.c_str()), std::bad_alloc);
        g_refusedSize = 0;

        EXPECT_FALSE(std::filesystem::exists(written)) << c.written;
        EXPECT_NO_GL_ERROR();

        // The next capture, with memory to spare, writes the whole file.
        if (c.bmp)
            R().CaptureBmp(given.c_str());
        else
            R().CapturePpm(given.c_str());
        EXPECT_GT(velk_test::ReadFileBytes(written).size(), readBackBytes) << c.written;
    }
}

} // namespace
