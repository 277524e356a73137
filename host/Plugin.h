#pragma once

#include "host/Export.h"

#include <string>

namespace CorvaleNS {

// A renderer plug-in loaded at run time: the constructor loads the library
// and calls its LoadPlugin, the destructor calls UnloadPlugin and unloads it.
// A missing library or export throws std::runtime_error naming both.
class CORVALE_API CPlugin {
public:
    explicit CPlugin(const std::string& path);
    ~CPlugin();
    CPlugin(const CPlugin&) = delete;
    CPlugin& operator=(const CPlugin&) = delete;

    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
    void* m_library;
    void (*m_unload)();
};

} // namespace CorvaleNS
