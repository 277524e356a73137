// The version-text test of CreateContext's mode 1, without a driver: the
// parser alone, on made-up texts.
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionAtLeast15(c.text), c.expected) << (c.text ? c.text : "(null)");
}
