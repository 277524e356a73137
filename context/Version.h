#pragma once

namespace CorvaleNS {

// Whether a GL_VERSION text starts with a number of at least 1.5, read as a
// stream reads a float ("1.5.0 Mesa" reads 1.5). No text, or text that does
// not start with a number, is below 1.5.
bool VersionAtLeast15(const char* versionText);

// Whether a GL_VERSION text starts with "major.minor" of at least the given
// pair ("4.5 (Compatibility Profile)" reads 4.5): white space skipped, then
// digits, a point and digits. No text, any other start, or a number past
// int's range is below every pair. Allocates nothing, so it cannot throw or
// fail for want of memory.
bool VersionAtLeast(const char* versionText, int major, int minor);

// Whether `needle` occurs anywhere in `text`: a plain substring search, so a
// longer extension name that starts with the needle counts as well.
bool ContainsText(const char* text, const char* needle);

} // namespace CorvaleNS
