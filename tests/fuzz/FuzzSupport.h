// What the fuzz targets share: the renderer with a real context, made once
// per process, and a reader that takes values off the fuzzer's bytes.
#pragma once

#include "host/Corvale.h"
#include "platform/GL.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace velk_fuzz {

// The renderer of the statically linked plug-in (LoadPlugin), with a context
// on a 64x64 offscreen window, capabilities detected, viewport set. Made on
// the first call; every later call returns the same renderer. Each target
// calls it once at the start of every input: the platform's context pool is
// on from then (SetContextPool), so that a context the renderer deletes is
// kept and handed back, reset, by its next CreateContext, except in one
// input in 64, whose contexts are all new (every one with
// VELK_FUZZ_NEW_CONTEXTS=1).
CorvaleNS::IRenderer& Renderer();

// The 64x64 offscreen window of that context; a target that shuts the
// context down makes the next one on it (GetDC, CreateContext).
HWND Window();

// Reads glGetError until GL_NO_ERROR; true when nothing was queued.
bool NoGLError();

// Ends the process with a message: the fuzzer (or the corpus replay) records
// the input as a failure.
[[noreturn]] void Fail(const char* what);

// Values taken in order off the input; past its end every value is zero.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_left(size) {}

    template <typename T>
    T Take()
    {
        T value{};
        const std::size_t n = sizeof(T) < m_left ? sizeof(T) : m_left;
        if (n)
            std::memcpy(&value, m_data, n);
        m_data += n;
        m_left -= n;
        return value;
    }

    std::size_t Left() const { return m_left; }
    const std::uint8_t* Rest() const { return m_data; }

private:
    const std::uint8_t* m_data;
    std::size_t m_left;
};

// Runs one indexed glBegin draw and checks its out-of-range rule: the
// exception, with its exact message, exactly when an index is past the
// vertices (`outside`).
template <typename Draw>
void CheckOutOfRange(bool outside, Draw draw)
{
    bool thrown = false;
    try {
        draw();
    } catch (const std::out_of_range& e) {
        thrown = true;
        if (std::string(e.what()) != "invalid vector<T> subscript")
            Fail("out_of_range with another message");
    }
    if (thrown != outside)
        Fail(thrown ? "out_of_range without an index past the vertices"
                    : "no out_of_range for an index past the vertices");
}

} // namespace velk_fuzz
