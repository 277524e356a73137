#pragma once

namespace CorvaleNS {

// Whether a GL_VERSION text starts with a number of at least 1.5, read as a
// stream reads a float ("1.5.0 Mesa" reads 1.5). No text, or text that does
// not start with a number, is below 1.5.
bool VersionAtLeast15(const char* versionText);

// Whether `needle` occurs anywhere in `text`: a plain substring search, so a
// longer extension name that starts with the needle counts as well.
bool ContainsText(const char* text, const char* needle);

} // namespace CorvaleNS
