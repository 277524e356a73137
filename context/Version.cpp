#include "context/Version.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace CorvaleNS {

namespace {

bool IsClassicSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Read as a stream reads a float in the classic locale, without a stream: a
// stream allocates and turns a failed allocation into a failed read, which
// would answer "below 1.5" instead of letting std::bad_alloc reach the host.
// This allocates nothing, so it cannot throw. The stream's rules: white space
// skipped; then the longest start of a sign, digits with at most one point,
// and an exponent once digits were seen; that whole text must be a number
// (so "1e" is none), and one past the float's range is none either.
bool VersionAtLeast15(const char* versionText)
{
    if (versionText == nullptr)
        return false;
    const char* p = versionText;
    while (IsClassicSpace(*p))
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false, point = false;
    for (;; ++p) {
        if (IsDigit(*p))
            digits = true;
        else if (*p == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits && (*p == 'e' || *p == 'E')) {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        while (IsDigit(*p))
            ++p;
    }
    // from_chars takes a minus but no plus.
    if (*start == '+')
        ++start;
    float version = 0.0f;
    const std::from_chars_result read = std::from_chars(start, p, version);
    if (read.ec != std::errc() || read.ptr != p)
        return false;
    return version >= 1.5f;
}

// Without the C runtime's sscanf: the one of the Windows build's runtime
// takes a working buffer from malloc for each number and writes through it
// unchecked, so a refused allocation there is a write through null inside
// CreateContext, where the host must see std::bad_alloc or nothing at all.
bool VersionAtLeast(const char* versionText, int major, int minor)
{
    if (versionText == nullptr)
        return false;
    const char* p = versionText;
    while (IsClassicSpace(*p))
        ++p;
    const char* end = p + std::strlen(p);
    int readMajor = 0;
    int readMinor = 0;
    // from_chars takes a minus for an int: each number must start with a digit.
    if (!IsDigit(*p))
        return false;
    const std::from_chars_result first = std::from_chars(p, end, readMajor);
    if (first.ec != std::errc() || *first.ptr != '.' || !IsDigit(first.ptr[1]))
        return false;
    const std::from_chars_result second = std::from_chars(first.ptr + 1, end, readMinor);
    if (second.ec != std::errc())
        return false;
    return readMajor > major || (readMajor == major && readMinor >= minor);
}

bool ContainsText(const char* text, const char* needle)
{
    return text != nullptr && needle != nullptr && std::strstr(text, needle) != nullptr;
}

} // namespace CorvaleNS
