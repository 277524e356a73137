#pragma once

#include "host/Export.h"

#include <string>

namespace CorvaleNS {

// The stand-in's own, not part of the engine's interface: the loader with
// which the hosts of this repository (the samples, the tests) load the
// plug-in.
// A renderer plug-in loaded at run time: the constructor loads the library
// and calls its LoadPlugin, the destructor calls UnloadPlugin and unloads it.
// A missing library or export throws std::runtime_error naming both. When
// LoadPlugin throws, the library is closed again (UnloadPlugin is not
// called) and the constructor throws: std::bad_alloc for std::bad_alloc,
// else std::runtime_error naming the library, with the text of the
// plug-in's exception.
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
