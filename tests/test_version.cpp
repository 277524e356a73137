// The version text CreateContext's mode 1 tests, without a driver: the
// parser alone, on made-up texts. (CreateContext on a driver below 1.5 is
// tested in test_context.cpp, the parser under refused allocations in
// test_version_alloc.cpp, whose allocator would serve this program too.)
#include "context/Version.h"

#include <gtest/gtest.h>

using namespace CorvaleNS;

TEST(VersionText, AtLeastOnePointFive)
{
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"1.4", false},
        {"1.4.0 Mesa 6.0", false},
        {"1.5", true},
        {"1.5.0 vendor", true},
        {"1.5.0 NVIDIA 53.03", true},
        {"2.1", true},
        {"2.1.0", true},
        {"4.6.0", true},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", true},
        {"  1.5", true},    // leading white space is skipped
        {"1.49", false},
        {"", false},
        {"OpenGL ES 2.0", false},
        {nullptr, false},
        // as a stream reads a float: sign, one point, an exponent after digits
        {"\t\n 2.0", true},
        {"+1.5", true},
        {"-2.0", false},
        {".5", false},
        {"1.", false},
        {"2.", true},
        {"15e-1", true},
        {"1.5E0 Mesa", true},
        {"149e-2", false},
        {"1.49999997", true},  // rounds to 1.5 in single precision
        {"1.4999999", false},
        {"1e", false},         // a stream takes "1e" whole, which is no number
        {"2e+", false},
        {"1e99", false},       // past the float's range: the read fails
        {"1,5", false},        // the classic locale's point, whatever the host's
        {"0x2", false},
        {"inf", false},
        {"2..0", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionAtLeast15(c.text), c.expected) << (c.text ? c.text : "(null)");
}

TEST(VersionText, AtLeastMajorMinor)
{
    struct Case {
        const char* text;
        int major;
        int minor;
        bool expected;
    };
    const Case cases[] = {
        {"4.4", 4, 4, true},
        {"4.3", 4, 4, false},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 4, true},
        {"4.6.0 NVIDIA 535.54", 4, 4, true},
        {"3.3 (Core Profile) Mesa 22.3.6", 4, 4, false},
        {"5.0", 4, 4, true},
        {"4.10", 4, 4, true},      // minor compared as a number, not as text
        {"10.0", 4, 4, true},
        {"1.4.0 Mesa 6.0", 4, 4, false},
        {"1.4.0 Mesa 6.0", 1, 4, true},
        {"1.4.0 Mesa 6.0", 1, 5, false},
        {" \t4.4", 4, 4, true},    // leading white space is skipped
        {"", 4, 4, false},
        {nullptr, 0, 0, false},
        {"OpenGL ES 3.2", 0, 0, false},
        {"4", 0, 0, false},        // no point: no pair
        {"4.", 0, 0, false},
        {"4.x", 0, 0, false},
        {"4.-5", 4, -9, false},    // a sign is no digit
        {"-4.5", -9, 0, false},
        {"+4.5", 0, 0, false},
        {".5", 0, 0, false},
        {"4,5", 0, 0, false},
        {"99999999999.0", 4, 4, false},  // past int's range: no number
        {"4.99999999999", 4, 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionAtLeast(c.text, c.major, c.minor), c.expected)
            << (c.text ? c.text : "(null)") << " against " << c.major << "." << c.minor;
}
