// Texture creation and Update on the call stream: what is not sent, the
// unpack alignment around each upload, the compressed sizes.
#include "support/Trace.h"

#include <gtest/gtest.h>

#include <string>

using velk_test::FilterCalls;
using velk_test::TraceScenario;
using Calls = std::vector<std::string>;

namespace {

// The call-trace programs are built on Linux only, where traces are recorded.
using TextureCalls = testing::Test;

// One upload as Update sends it: bound, byte-aligned rows, the call, the
// alignment put back, unbound.
Calls upload(const std::string& name, const std::string& call)
{
    return {"glBindTexture(GL_TEXTURE_2D, " + name + ")",
            "glGetIntegerv(GL_UNPACK_ALIGNMENT, &4)",
            "glPixelStorei(GL_UNPACK_ALIGNMENT, 1)",
            call,
            "glPixelStorei(GL_UNPACK_ALIGNMENT, 4)",
            "glBindTexture(GL_TEXTURE_2D, 0)"};
}

Calls operator+(Calls a, const Calls& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(TextureCalls, FormatOutsideTheTableMakesNoCall)
{
    EXPECT_EQ(TraceScenario("texture_format_outside"), Calls{});
}

TEST_F(TextureCalls, CreationSetsEveryParameterBeforeAllocatingTheLevels)
{
    EXPECT_EQ(TraceScenario("texture_create_dxtc1"),
              (Calls{"glGenTextures(1, &1)",
                     "glBindTexture(GL_TEXTURE_2D, 1)",
                     "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)",
                     "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR)",
                     "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 3)",
                     "glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1)",
                     "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE)",
                     "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE)",
                     "glTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL)",
                     "glTexImage2D(GL_TEXTURE_2D, 1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 4, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL)",
                     "glTexImage2D(GL_TEXTURE_2D, 2, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL)",
                     "glTexImage2D(GL_TEXTURE_2D, 3, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL)",
                     "glBindTexture(GL_TEXTURE_2D, 0)"}));
}

TEST_F(TextureCalls, AlignmentIsOneForTheUploadOnly)
{
    EXPECT_EQ(TraceScenario("texture_update_odd_width"),
              upload("1", "glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 5, 3, GL_LUMINANCE, GL_UNSIGNED_BYTE, blob(15))"));
}

TEST_F(TextureCalls, PartialRectanglesAreCutClippedOrSkipped)
{
    EXPECT_EQ(TraceScenario("texture_update_partial"),
              upload("1", "glTexSubImage2D(GL_TEXTURE_2D, 0, 8, 8, 16, 16, GL_BGRA, GL_UNSIGNED_BYTE, blob(1024))") +
                  upload("1", "glTexSubImage2D(GL_TEXTURE_2D, 0, 60, 0, 4, 6, GL_BGRA, GL_UNSIGNED_BYTE, blob(96))"));
}

TEST_F(TextureCalls, CompressedSizesFollowTheBlocks)
{
    const std::string dxt1 = "GL_COMPRESSED_RGBA_S3TC_DXT1_EXT", dxt5 = "GL_COMPRESSED_RGBA_S3TC_DXT5_EXT";
    EXPECT_EQ(TraceScenario("texture_update_compressed"),
              upload("1", "glCompressedTexSubImage2DARB(GL_TEXTURE_2D, 0, 0, 0, 64, 64, " + dxt1 + ", 2048, blob(2048))") +
                  upload("2", "glCompressedTexSubImage2DARB(GL_TEXTURE_2D, 0, 0, 0, 64, 64, " + dxt5 + ", 4096, blob(4096))") +
                  upload("2", "glCompressedTexSubImage2DARB(GL_TEXTURE_2D, 0, 4, 8, 8, 4, " + dxt5 + ", 32, blob(32))") +
                  upload("3", "glCompressedTexSubImage2DARB(GL_TEXTURE_2D, 0, 0, 0, 6, 6, " + dxt1 + ", 32, blob(32))") +
                  upload("4", "glCompressedTexSubImage2DARB(GL_TEXTURE_2D, 0, 4, 0, 4, 4, " + dxt5 + ", 16, blob(16))"));
}

TEST_F(TextureCalls, RebuildSendsTheWholeImageThroughGlu)
{
    const Calls calls = TraceScenario("texture_update_rebuild");
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "glBindTexture(GL_TEXTURE_2D, 1)");
    EXPECT_EQ(calls[2], "glPixelStorei(GL_UNPACK_ALIGNMENT, 1)");
    EXPECT_EQ(calls[calls.size() - 2], "glPixelStorei(GL_UNPACK_ALIGNMENT, 4)");
    EXPECT_EQ(calls.back(), "glBindTexture(GL_TEXTURE_2D, 0)");
    EXPECT_EQ(FilterCalls(calls, {"glTexSubImage2D"}), Calls{});
    EXPECT_EQ(FilterCalls(calls, {"glTexImage2D(GL_TEXTURE_2D"}),
              (Calls{"glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, blob(16384))",
                     "glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 32, 32, 0, GL_BGRA, GL_UNSIGNED_BYTE, blob(4096))",
                     "glTexImage2D(GL_TEXTURE_2D, 2, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, blob(1024))",
                     "glTexImage2D(GL_TEXTURE_2D, 3, GL_RGBA8, 8, 8, 0, GL_BGRA, GL_UNSIGNED_BYTE, blob(256))",
                     "glTexImage2D(GL_TEXTURE_2D, 4, GL_RGBA8, 4, 4, 0, GL_BGRA, GL_UNSIGNED_BYTE, blob(64))",
                     "glTexImage2D(GL_TEXTURE_2D, 5, GL_RGBA8, 2, 2, 0, GL_BGRA, GL_UNSIGNED_BYTE, blob(16))",
                     "glTexImage2D(GL_TEXTURE_2D, 6, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, blob(4))"}));
}
