#include "host/Plugin.h"

#include <stdexcept>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace CorvaleNS {

namespace {

void* openLibrary(const std::string& path, std::string& error)
{
#if defined(_WIN32)
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module)
        error = "error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
#else
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* text = dlerror();
        error = text ? text : "unknown error";
    }
    return library;
#endif
}

void* findSymbol(void* library, const char* name)
{
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}

void closeLibrary(void* library)
{
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(library));
#else
    dlclose(library);
#endif
}

} // namespace

CPlugin::CPlugin(const std::string& path) : m_path(path), m_library(nullptr), m_unload(nullptr)
{
    std::string error;
    m_library = openLibrary(path, error);
    if (!m_library)
        throw std::runtime_error("cannot load renderer plug-in '" + path + "': " + error);
    auto load = reinterpret_cast<void (*)()>(findSymbol(m_library, "LoadPlugin"));
    m_unload = reinterpret_cast<void (*)()>(findSymbol(m_library, "UnloadPlugin"));
    if (!load || !m_unload) {
        closeLibrary(m_library);
        throw std::runtime_error("renderer plug-in '" + path + "' has no export '" +
                                 (load ? "UnloadPlugin" : "LoadPlugin") + "'");
    }
    load();
}

CPlugin::~CPlugin()
{
    m_unload();
    closeLibrary(m_library);
}

} // namespace CorvaleNS
