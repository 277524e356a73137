// A vertex declaration: per vertex stream, the elements a vertex of that
// stream carries, each with its usage, data type and byte offset. Plain data;
// building, reading and destroying it makes no OpenGL call.
#pragma once

#include "host/Resources.h"
#include "host/Types.h"

#include <cstdint>
#include <vector>

namespace CorvaleNS {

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
    // and the element is dropped.
    void AddElement(std::uint32_t stream, const TStreamElement& element);

    // The elements of the stream in stored order, or null for a stream above 7.
    const std::vector<TStreamElement>* GetStreamElements(std::uint32_t stream) const
    {
        return stream < kStreamCount ? &m_streams[stream] : nullptr;
    }

private:
    std::vector<TStreamElement> m_streams[kStreamCount];
};

#pragma pack(pop)

} // namespace CorvaleNS
