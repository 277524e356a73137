// A vertex declaration: per vertex stream, the elements a vertex of that
// stream carries, each with its usage, data type and byte offset. Plain data;
// building, reading and destroying it makes no OpenGL call.
#pragma once

#include "host/Resources.h"
#include "host/Types.h"
#include "platform/GL.h"

#include <cstdint>
#include <vector>

namespace CorvaleNS {

struct TDeclTypeRow;

// What one element feeds, worked out once when it is stored: its client array
// (one bit of TClientArray) and the arguments of the array's pointer call but
// the stride. Elements that feed no array have none.
struct TArrayFeed {
    std::uint32_t offset;  // bytes from the start of a vertex of its stream
    GLint components;
    GLenum glType;
    std::uint8_t array;
};

#pragma pack(push, 1)

// One element as the declaration stores it.
struct TStreamElement {
    TDeclUsage usage;
    TDeclType type;
    std::uint32_t offset;  // bytes from the start of a vertex of its stream
};
static_assert(sizeof(TStreamElement) == 12, "three 32-bit fields");

class COGLDeclaration : public IDeclaration {
public:
    static constexpr std::uint32_t kStreamCount = 8;

    COGLDeclaration() = default;
    ~COGLDeclaration() override;

    // Appends a copy to the list of the stream; a stream above 7 has no list,
    // and the element is dropped. An element whose type is outside the table
    // is kept and feeds no array.
    void AddElement(std::uint32_t stream, const TStreamElement& element);
    // Appends a host's element where the previous element of its stream ends
    // (no alignment; elements of other streams do not move it). An element
    // outside the eight streams or of a type outside the table would index
    // past the lists or the type table: it is left out, and moves nothing.
    void AppendElement(const TDeclarationElement& element);

    // The elements of the stream in stored order, or null for a stream above 7.
    const std::vector<TStreamElement>* GetStreamElements(std::uint32_t stream) const
    {
        return stream < kStreamCount ? &m_streams[stream] : nullptr;
    }
    // The arrays the stream's elements feed, in stored order (an element that
    // feeds none is not in it), or null for a stream above 7.
    const std::vector<TArrayFeed>* GetStreamFeeds(std::uint32_t stream) const
    {
        return stream < kStreamCount ? &m_feeds[stream] : nullptr;
    }

private:
    // Both lists of a stream that is in range; type null for one outside the table.
    void Store(std::uint32_t stream, const TStreamElement& element, const TDeclTypeRow* type);

    std::vector<TStreamElement> m_streams[kStreamCount];
    std::vector<TArrayFeed> m_feeds[kStreamCount];
    // Where the next element of each stream that AppendElement lays out begins.
    std::uint32_t m_ends[kStreamCount] = {};
};

#pragma pack(pop)

} // namespace CorvaleNS
