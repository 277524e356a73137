#include "context/Version.h"

#include <cstring>
#include <locale>
#include <sstream>
#include <string>

namespace CorvaleNS {

bool VersionAtLeast15(const char* versionText)
{
    if (versionText == nullptr)
        return false;
    std::istringstream stream{std::string(versionText)};
    stream.imbue(std::locale::classic());
    float version = 0.0f;
    if (!(stream >> version))
        return false;
    return version >= 1.5f;
}

bool ContainsText(const char* text, const char* needle)
{
    return text != nullptr && needle != nullptr && std::strstr(text, needle) != nullptr;
}

} // namespace CorvaleNS
