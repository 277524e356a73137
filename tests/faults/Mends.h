// The mends of the plug-in that some fault checks need. A check whose mend is
// not in this tree yet is skipped, naming what it needs; switch the line on
// once the mend is in. VELK_FAULTS_ASSUME_MENDED=1 in the environment switches
// every one on for a run (to try a tree that has them).
#pragma once

#include <cstdlib>
#include <cstring>

namespace velk_faults {

struct TMend {
    bool in;           // the mend is in this tree
    const char* what;  // what a skipped check needs
};

// CreateContext does everything that can throw before it lets the old
// context go, or ends with no context.
constexpr TMend kCreateContextAllOrNothing{true, "CreateContext all or nothing"};
// The version text is read without a stream that swallows std::bad_alloc.
constexpr TMend kVersionWithoutStream{true, "the version parser without a stream that swallows std::bad_alloc"};
// A capture writes a whole file or none, whatever fails on the way.
constexpr TMend kCapturesWholeOrNone{true, "captures whole or none"};
// The PPM header is formatted without a stream that swallows std::bad_alloc.
constexpr TMend kPpmHeaderWithoutStream{true, "the PPM header without a failing stream"};
// GLU's out-of-memory reaches the host as std::bad_alloc.
constexpr TMend kGluOutOfMemory{true, "GLU out of memory as std::bad_alloc"};
// CreateTexture gives null when the driver names no texture.
constexpr TMend kNoTextureWithoutName{true, "CreateTexture null when the driver names no texture"};
// No capture file when no context is current.
constexpr TMend kNoCaptureWithoutContext{true, "no capture file without a context"};

inline bool Assumed()
{
    const char* value = std::getenv("VELK_FAULTS_ASSUME_MENDED");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

inline bool In(const TMend& mend)
{
    return mend.in || Assumed();
}

} // namespace velk_faults

// Skips the running test unless every mend given is in.
#define VELK_NEEDS(...)                                                                          \
    do {                                                                                         \
        for (const ::velk_faults::TMend& mend_ : {__VA_ARGS__})                                  \
            if (!::velk_faults::In(mend_))                                                        \
                GTEST_SKIP() << "needs: " << mend_.what;                                         \
    } while (0)
