// Texture creation and Update on the call stream: what is not sent, the
// unpack state and the unit's binding around each upload, the compressed
// sizes.
#include "support/Trace.h"

#include <gtest/gtest.h>

#include <string>

using velk_test::FilterCalls;
using velk_test::TraceScenario;
using Calls = std::vector<std::string>;

namespace {

// The call-trace programs are built on Linux only, where traces are recorded.
using TextureCalls = testing::Test;

// The unpack state an upload runs under, as the pixel store sets it from
// OpenGL's defaults: byte-aligned rows, `rows` (row length, skipped pixels,
// skipped rows) where OpenGL finds the rectangle in the host's data, every
// other value read and found at its default, no pixel buffer bound.
// `restore` the calls that put the defaults back after the transfer.
Calls unpackState(const std::vector<int>& rows, Calls& restore)
{
    Calls calls = {"glGetIntegerv(GL_UNPACK_ALIGNMENT, &4)", "glPixelStorei(GL_UNPACK_ALIGNMENT, 1)"};
    restore = {"glPixelStorei(GL_UNPACK_ALIGNMENT, 4)"};
    const char* const names[] = {"GL_UNPACK_ROW_LENGTH", "GL_UNPACK_SKIP_PIXELS", "GL_UNPACK_SKIP_ROWS"};
    for (int i = 0; i < 3; ++i) {
        calls.push_back(std::string("glGetIntegerv(") + names[i] + ", &0)");
        const int value = i < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(i)] : 0;
        if (value != 0) {
            calls.push_back(std::string("glPixelStorei(") + names[i] + ", " + std::to_string(value) + ")");
            restore.insert(restore.begin(), std::string("glPixelStorei(") + names[i] + ", 0)");
        }
    }
    for (const char* name : {"GL_UNPACK_SWAP_BYTES", "GL_UNPACK_LSB_FIRST", "GL_UNPACK_COMPRESSED_BLOCK_WIDTH",
                             "GL_UNPACK_COMPRESSED_BLOCK_HEIGHT", "GL_UNPACK_COMPRESSED_BLOCK_DEPTH",
                             "GL_UNPACK_COMPRESSED_BLOCK_SIZE", "GL_PIXEL_UNPACK_BUFFER_BINDING"})
        calls.push_back(std::string("glGetIntegerv(") + name + ", &0)");
    return calls;
}

// One upload as Update sends it: the unit's binding read, the texture
// bound, the unpack state set, the call, everything put back as found.
Calls upload(const std::string& name, const std::string& call, const std::vector<int>& rows = {})
{
    Calls restore;
    Calls calls = {"glGetIntegerv(GL_TEXTURE_BINDING_2D, &0)", "glBindTexture(GL_TEXTURE_2D, " + name + ")"};
    const Calls state = unpackState(rows, restore);
    calls.insert(calls.end(), state.begin(), state.end());
    calls.push_back(call);
    calls.insert(calls.end(), restore.begin(), restore.end());
    calls.push_back("glBindTexture(GL_TEXTURE_2D, 0)");
    return calls;
}

Calls operator+(Calls a, const Calls& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(TextureCalls, FormatOutsideTheTableOrSideBeyondTheLimitMakesNoCall)
{
    EXPECT_EQ(TraceScenario("texture_format_outside"), Calls{});
}

// Every parameter is set before the levels are allocated, under the pixel
// store (no pixel buffer of the host's may feed them), and generation is
// switched on only once every level exists: before, each allocation would
// have the driver generate the chain from undefined data.
TEST_F(TextureCalls, CreationAllocatesTheLevelsThenSwitchesGenerationOn)
{
    // No pixels are read: of the unpack state only the pixel buffer counts.
    const Calls state = {"glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &0)"};
    Calls expected = {"glGenTextures(1, &1)",
                      "glGetIntegerv(GL_TEXTURE_BINDING_2D, &0)",
                      "glBindTexture(GL_TEXTURE_2D, 1)",
                      "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)",
                      "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR)",
                      "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 3)",
                      "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE)",
                      "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE)"};
    expected.insert(expected.end(), state.begin(), state.end());
    expected.insert(
        expected.end(),
        {"glTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL)",
         "glTexImage2D(GL_TEXTURE_2D, 1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 4, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL)",
         "glTexImage2D(GL_TEXTURE_2D, 2, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL)",
         "glTexImage2D(GL_TEXTURE_2D, 3, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL)"});
    expected.insert(expected.end(), {"glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1)",
                                     "glBindTexture(GL_TEXTURE_2D, 0)"});
    EXPECT_EQ(TraceScenario("texture_create_dxtc1"), expected);
}

TEST_F(TextureCalls, AlignmentIsOneForTheUploadOnly)
{
    EXPECT_EQ(TraceScenario("texture_update_odd_width"),
              upload("1", "glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 5, 3, GL_LUMINANCE, GL_UNSIGNED_BYTE, blob(15))",
                     {5, 0, 0}));
}

// A rectangle is read where it lies in the host's 64-pixel rows, no cut-out
// (the blob is what OpenGL may read from the image's start: up to the last
// pixel sent); one reaching beyond the texture is clipped; one that misses
// sends nothing.
TEST_F(TextureCalls, PartialRectanglesAreReadInPlaceClippedOrSkipped)
{
    EXPECT_EQ(TraceScenario("texture_update_partial"),
              upload("1", "glTexSubImage2D(GL_TEXTURE_2D, 0, 8, 8, 16, 16, GL_BGRA, GL_UNSIGNED_BYTE, blob(5984))",
                     {64, 8, 8}) +
                  upload("1", "glTexSubImage2D(GL_TEXTURE_2D, 0, 60, 0, 4, 6, GL_BGRA, GL_UNSIGNED_BYTE, blob(1536))",
                         {64, 60, 0}));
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
    ASSERT_GE(calls.size(), 10u);
    // GLU reads the whole image by 64-pixel rows under the store; it then
    // sets and puts back unpack values of its own, between ours.
    Calls restore;
    Calls start = {"glGetIntegerv(GL_TEXTURE_BINDING_2D, &0)", "glBindTexture(GL_TEXTURE_2D, 1)"};
    const Calls state = unpackState({64, 0, 0}, restore);
    start.insert(start.end(), state.begin(), state.end());
    ASSERT_GE(calls.size(), start.size() + restore.size() + 1);
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + static_cast<long>(start.size())), start);
    restore.push_back("glBindTexture(GL_TEXTURE_2D, 0)");
    EXPECT_EQ(Calls(calls.end() - static_cast<long>(restore.size()), calls.end()), restore);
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
