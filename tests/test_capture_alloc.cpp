// A capture whose read-back buffer cannot be allocated raises the standard
// bad-allocation error and leaves no file behind (not even one holding only
// its headers). The allocation is made to fail by this program's own global
// operator new, which the loaded plug-in uses too; on Windows, where a
// program's operator new serves only the program, by the C runtime's malloc
// under the standard library's operator new that the plug-in calls.
#include "support/RendererFixture.h"

#ifdef _WIN32
#  include "platform/windows/TestHooks.h"
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

namespace {
// The size of the one allocation to refuse, 0 for none; disarmed once refused.
std::atomic<std::size_t> g_refusedSize{0};
#ifdef _WIN32
void* refuseArmedSize(std::size_t size, void* (*allocate)(std::size_t))
{
    std::size_t armed = size;
    if (size != 0 && g_refusedSize.compare_exchange_strong(armed, 0))
        return nullptr;
    return allocate(size);
}
#endif
} // namespace

void* operator new(std::size_t size)
{
    std::size_t armed = size;
    if (size != 0 && g_refusedSize.compare_exchange_strong(armed, 0))
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Arrays too (a sanitizer's runtime would otherwise serve them itself).
void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

class CaptureAllocation : public velk_test::RendererTest {
protected:
    void SetUp() override
    {
#ifdef _WIN32
        SetAllocationHook(&refuseArmedSize);
#endif
        RendererTest::SetUp();
    }
    void TearDown() override
    {
        RendererTest::TearDown();
#ifdef _WIN32
        SetAllocationHook(nullptr);
#endif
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
