// Vertex declarations: how CreateDeclaration groups elements by stream and
// works out their offsets. Plain data, so no context is needed: the static
// copy of the plug-in builds them.
#include "plugin/OGLRenderer.h"
#include "resources/DeclarationTypes.h"
#include "resources/OGLDeclaration.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace CorvaleNS;

namespace {

// One element as a declaration holds it, flattened to plain integers so that the expected tables
// and the lists read back through Flatten can be compared and printed alike. The usage and type
// are signed integers rather than enums because some rows hold values without an enumerator, such
// as usage 9.
struct Stored {
    std::uint32_t stream;
    std::int32_t usage;
    std::int32_t type;
    std::uint32_t offset;
};

// One row of the table run by OffsetsPerStream. The order of the expected elements matters, since
// the vectors are compared position by position: streams ascending, and input order kept within a
// stream.
struct DeclarationCase {
    const char* name;
    std::vector<TDeclarationElement> input;
    std::vector<Stored> expected;  // every stored element, grouped by stream in stream order
};

// Builds an input element from raw integers, so that rows can also carry usages and types outside
// the enums, such as usage 7 or type -1, which an enum field would not accept without a cast.
TDeclarationElement E(std::int32_t stream, std::int32_t usage, std::int32_t type)
{
    return {stream, static_cast<TDeclUsage>(usage), static_cast<TDeclType>(type)};
}

// An element's offset is the sum of the sizes of the elements stored before it in the same stream:
// 4, 8, 12 and 16 bytes for one to four floats, 4 for UBYTE4 and 24 for DOUBLE3. The row with
// every type thus runs 0, 4, 12, 24, 40, 44, 68; the doubles start at 44, which is no multiple of
// 8, so padding would fail the row. An element left out adds nothing: with type 6 first, the
// normal lands at 0 and the colour at 12.
const DeclarationCase kCases[] = {
    {"no elements", {}, {}},
    {"mixed streams: colour after a texture set of stream 1 follows the normal",
     {E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3), E(0, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3),
      E(1, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2), E(0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4)},
     {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3, 0},
      {0, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3, 12},
      {0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4, 24},
      {1, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2, 0}}},
    {"same usage twice in one stream: both kept, in order",
     {E(0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2), E(0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2)},
     {{0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2, 0}, {0, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2, 8}}},
    {"every type's size, no alignment",
     {E(2, DECL_USAGE_POSITION, DECL_TYPE_FLOAT1), E(2, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT2),
      E(2, DECL_USAGE_COLOR, DECL_TYPE_FLOAT3), E(2, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT4),
      E(2, DECL_USAGE_TEXCOORD1, DECL_TYPE_UBYTE4), E(2, DECL_USAGE_TEXCOORD2, DECL_TYPE_DOUBLE3),
      E(2, DECL_USAGE_TEXCOORD3, DECL_TYPE_FLOAT1)},
     {{2, DECL_USAGE_POSITION, DECL_TYPE_FLOAT1, 0},
      {2, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT2, 4},
      {2, DECL_USAGE_COLOR, DECL_TYPE_FLOAT3, 12},
      {2, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT4, 24},
      {2, DECL_USAGE_TEXCOORD1, DECL_TYPE_UBYTE4, 40},
      {2, DECL_USAGE_TEXCOORD2, DECL_TYPE_DOUBLE3, 44},
      {2, DECL_USAGE_TEXCOORD3, DECL_TYPE_FLOAT1, 68}}},
    {"double3 advances 24, ubyte4 4",
     {E(5, DECL_USAGE_POSITION, DECL_TYPE_DOUBLE3), E(5, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4),
      E(5, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3)},
     {{5, DECL_USAGE_POSITION, DECL_TYPE_DOUBLE3, 0},
      {5, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4, 24},
      {5, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3, 28}}},
    {"usage above 6 is stored and takes its room",
     {E(3, 9, DECL_TYPE_FLOAT4), E(3, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3), E(3, 7, DECL_TYPE_FLOAT1),
      E(3, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3)},
     {{3, 9, DECL_TYPE_FLOAT4, 0},
      {3, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3, 16},
      {3, 7, DECL_TYPE_FLOAT1, 28},
      {3, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3, 32}}},
    {"all eight streams, interleaved input",
     {E(7, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3), E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT2),
      E(6, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4), E(1, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3),
      E(5, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2), E(2, DECL_USAGE_TEXCOORD1, DECL_TYPE_FLOAT1),
      E(4, DECL_USAGE_TEXCOORD2, DECL_TYPE_FLOAT4), E(3, DECL_USAGE_TEXCOORD3, DECL_TYPE_DOUBLE3),
      E(7, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4), E(0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4)},
     {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT2, 0},
      {0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4, 8},
      {1, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3, 0},
      {2, DECL_USAGE_TEXCOORD1, DECL_TYPE_FLOAT1, 0},
      {3, DECL_USAGE_TEXCOORD3, DECL_TYPE_DOUBLE3, 0},
      {4, DECL_USAGE_TEXCOORD2, DECL_TYPE_FLOAT4, 0},
      {5, DECL_USAGE_TEXCOORD0, DECL_TYPE_FLOAT2, 0},
      {6, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4, 0},
      {7, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3, 0},
      {7, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4, 12}}},
    // Mended: these would index past the eight lists or the type table.
    {"stream above 7 or negative is left out and moves nothing",
     {E(8, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3), E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3),
      E(-1, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3), E(1000, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3),
      E(0, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3)},
     {{0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3, 0}, {0, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3, 12}}},
    {"type above 5 or negative is left out and moves nothing",
     {E(0, DECL_USAGE_POSITION, 6), E(0, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3), E(0, DECL_USAGE_COLOR, -1),
      E(0, DECL_USAGE_TEXCOORD0, 0x7fffffff), E(0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4)},
     {{0, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT3, 0}, {0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4, 12}}},
};

// Walks the streams from 0 upwards and appends each list in its own order, which gives the order
// the expected rows are written in. Streams without elements add nothing to the result.
std::vector<Stored> Flatten(const COGLDeclaration& declaration)
{
    std::vector<Stored> all;
    for (std::uint32_t stream = 0; stream < COGLDeclaration::kStreamCount; ++stream) {
        const auto* list = declaration.GetStreamElements(stream);
        // Every stream below kStreamCount must have a list, if an empty one. A null list would
        // otherwise pass for an empty stream in the comparison. ASSERT_NE cannot be used here,
        // because it returns without a value and this function returns a vector.
        EXPECT_NE(list, nullptr) << "stream " << stream;
        if (list == nullptr)
            continue;
        for (const TStreamElement& e : *list)
            all.push_back({stream, e.usage, e.type, e.offset});
    }
    return all;
}

// Compares all four fields. It stands in the same namespace as Stored so that the comparison of
// two vectors finds it by argument-dependent lookup; PrintTo below is found by GoogleTest the same
// way.
bool operator==(const Stored& a, const Stored& b)
{
    return a.stream == b.stream && a.usage == b.usage && a.type == b.type && a.offset == b.offset;
}

// Lets a failed comparison list readable fields; GoogleTest would otherwise print the raw bytes of
// the struct.
void PrintTo(const Stored& s, std::ostream* os)
{
    *os << "{stream " << s.stream << ", usage " << s.usage << ", type " << s.type << ", offset " << s.offset << "}";
}

} // namespace

TEST(Declarations, OffsetsPerStream)
{
    COGLRenderer renderer;  // no context: declarations make no OpenGL call
    for (const DeclarationCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // For the row without elements the count is 0, and data() of an empty vector may be null.
        std::unique_ptr<IDeclaration> made(
            renderer.CreateDeclaration(c.input.data(), static_cast<std::uint32_t>(c.input.size())));
        ASSERT_NE(made, nullptr);
        // The stored lists are read through the concrete class, so the interface pointer is cast
        // back. A null result ends the whole test, and the rows after it are not run.
        const auto* declaration = dynamic_cast<const COGLDeclaration*>(made.get());
        ASSERT_NE(declaration, nullptr);
        EXPECT_EQ(Flatten(*declaration), c.expected);
    }
}

TEST(Declarations, NullArrayIsNoElements)
{
    COGLRenderer renderer;
    // The count says three elements but there is no array to read them from. The null pointer must
    // win over the count: a declaration is still returned, with all its streams empty.
    std::unique_ptr<IDeclaration> made(renderer.CreateDeclaration(nullptr, 3));
    const auto* declaration = dynamic_cast<const COGLDeclaration*>(made.get());
    ASSERT_NE(declaration, nullptr);
    EXPECT_EQ(Flatten(*declaration), std::vector<Stored>{});
}

TEST(Declarations, StreamOutsideTheEightHasNoList)
{
    COGLDeclaration declaration;
    const TStreamElement element{DECL_USAGE_POSITION, DECL_TYPE_FLOAT3, 0};
    // 8 is the first stream past the last list, and 0xffffffff is what -1 becomes as an unsigned
    // number.
    for (std::uint32_t stream : {8u, 9u, 0xffffffffu}) {
        declaration.AddElement(stream, element);
        EXPECT_EQ(declaration.GetStreamElements(stream), nullptr) << stream;
    }
    // Stream 7 is the last one with a list. Comparing the whole declaration, not just this stream,
    // also shows that the refused elements above did not land in another list.
    declaration.AddElement(7, element);
    EXPECT_EQ(Flatten(declaration), (std::vector<Stored>{{7, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3, 0}}));
}

namespace {

// The pointer call's arguments for one array, in the form the expected lists use: where the data
// starts, how many components of which OpenGL type, and which ARRAY_ value it goes to.
struct Feed {
    std::uint32_t offset;
    GLint components;
    GLenum glType;
    std::uint8_t array;
};

bool operator==(const Feed& a, const Feed& b)
{
    return a.offset == b.offset && a.components == b.components && a.glType == b.glType && a.array == b.array;
}

// The array number is a std::uint8_t, which a stream would print as a character, hence the cast to
// int. The base is set back to decimal after the type, so that what follows is not printed in
// hexadecimal.
void PrintTo(const Feed& f, std::ostream* os)
{
    *os << "{offset " << f.offset << ", " << f.components << " of 0x" << std::hex << f.glType << std::dec
        << ", array " << int(f.array) << "}";
}

// Like Flatten, but for the feeds of a single stream. A null list is reported as a failure here,
// since the empty vector returned would look like a stream that feeds nothing.
std::vector<Feed> Feeds(const COGLDeclaration& declaration, std::uint32_t stream)
{
    std::vector<Feed> feeds;
    const auto* list = declaration.GetStreamFeeds(stream);
    EXPECT_NE(list, nullptr) << "stream " << stream;
    if (list != nullptr)
        for (const TArrayFeed& f : *list)
            feeds.push_back({f.offset, f.components, f.glType, f.array});
    return feeds;
}

} // namespace

// What each element feeds is worked out once, when it is stored: the array of
// its usage where OpenGL takes its type, with the pointer call's arguments.
// Elements that feed nothing are left out of the feeds (they keep their place
// and offset among the elements); the others keep their order and offsets.
TEST(Declarations, FeedsListTheArraysTheElementsFeed)
{
    COGLRenderer renderer;
    const std::vector<TDeclarationElement> input = {
        E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT3),   // 0
        E(0, 7, DECL_TYPE_FLOAT2),                     // 12: a usage above 6 feeds nothing
        E(0, DECL_USAGE_NORMAL, DECL_TYPE_UBYTE4),     // 20: normals of bytes are refused
        E(0, DECL_USAGE_COLOR, DECL_TYPE_UBYTE4),      // 24
        E(1, DECL_USAGE_TEXCOORD2, DECL_TYPE_DOUBLE3), // stream 1 at 0
        E(0, DECL_USAGE_TEXCOORD1, DECL_TYPE_FLOAT1),  // 28
        E(0, DECL_USAGE_POSITION, DECL_TYPE_FLOAT1),   // 32: positions of one component are refused
        E(1, DECL_USAGE_COLOR, DECL_TYPE_FLOAT2),      // 24: colours of two components are refused
        E(1, DECL_USAGE_NORMAL, DECL_TYPE_FLOAT4),     // 32
        E(2, DECL_USAGE_TEXCOORD0, DECL_TYPE_UBYTE4),  // stream 2 at 0: texture coordinates of bytes are refused
    };
    std::unique_ptr<IDeclaration> made(renderer.CreateDeclaration(input.data(), static_cast<std::uint32_t>(input.size())));
    const auto* declaration = dynamic_cast<const COGLDeclaration*>(made.get());
    ASSERT_NE(declaration, nullptr);
    // Stream 0 stores six elements and feeds three arrays. The colour stays at 24 although the two
    // elements before it feed nothing: 12 for the position, 8 for usage 7 and 4 for the normal.
    EXPECT_EQ(Feeds(*declaration, 0), (std::vector<Feed>{{0, 3, GL_FLOAT, ARRAY_VERTEX},
                                                         {24, 4, GL_UNSIGNED_BYTE, ARRAY_COLOR},
                                                         {28, 1, GL_FLOAT, ARRAY_TEXCOORD}}));
    // TEXCOORD2 here and TEXCOORD1 in stream 0 both feed the one ARRAY_TEXCOORD. The refused
    // colour at 24 still takes its 8 bytes, so the normal starts at 32.
    EXPECT_EQ(Feeds(*declaration, 1),
              (std::vector<Feed>{{0, 3, GL_DOUBLE, ARRAY_TEXCOORD}, {32, 4, GL_FLOAT, ARRAY_NORMAL}}));
    // Stream 2 holds an element that feeds nothing and the later streams hold none; both give an
    // empty list, not a null one.
    for (std::uint32_t stream = 2; stream < COGLDeclaration::kStreamCount; ++stream)
        EXPECT_EQ(Feeds(*declaration, stream), std::vector<Feed>{}) << stream;
    EXPECT_EQ(declaration->GetStreamFeeds(COGLDeclaration::kStreamCount), nullptr);
    // Every element is still stored, feeding or not.
    EXPECT_EQ(Flatten(*declaration).size(), input.size());

    // Elements added one by one: one of a type outside the table is kept and
    // feeds nothing; the others feed at the offset given.
    COGLDeclaration added;
    // CreateDeclaration leaves such a type out, whereas AddElement stores it.
    added.AddElement(3, TStreamElement{DECL_USAGE_COLOR, static_cast<TDeclType>(6), 0});
    // AddElement takes the offset as given and does not work it out from the elements before it,
    // so 40 must come back unchanged.
    added.AddElement(3, TStreamElement{DECL_USAGE_COLOR, DECL_TYPE_FLOAT4, 40});
    // A stream past the eight is dropped, which is why two elements are counted below and not
    // three.
    added.AddElement(9, TStreamElement{DECL_USAGE_COLOR, DECL_TYPE_FLOAT4, 0});
    EXPECT_EQ(Feeds(added, 3), (std::vector<Feed>{{40, 4, GL_FLOAT, ARRAY_COLOR}}));
    EXPECT_EQ(Flatten(added).size(), 2u);
}
