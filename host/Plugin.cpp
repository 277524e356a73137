/*
 * Loads a renderer library and ties its lifetime to one object. Three helpers hide the Windows and
 * dlopen calls behind a void* handle that is null on failure. The constructor opens the library,
 * resolves both exports, then runs LoadPlugin; the destructor undoes this in reverse.
 */
#include "host/Plugin.h"

#include <new>
#include <stdexcept>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace CorvaleNS {

namespace {

void* OpenLibrary(const std::string& path, std::string& error)
{
#if defined(_WIN32)
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module)
        error = "error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
#else
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the library's symbols from resolving those of libraries loaded later.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror clears its message on return, so it is called once and the pointer kept for the
        // null test.
        const char* text = dlerror();
        error = text ? text : "unknown error";
    }
    return library;
#endif
}

void* FindSymbol(void* library, const char* name)
{
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}

void CloseLibrary(void* library)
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
    m_library = OpenLibrary(path, error);
    if (!m_library)
        throw std::runtime_error("cannot load renderer plug-in '" + path + "': " + error);
    auto load = reinterpret_cast<void (*)()>(FindSymbol(m_library, "LoadPlugin"));
    // Resolved before load runs, so a library that could not be shut down is refused before it
    // sets anything up.
    m_unload = reinterpret_cast<void (*)()>(FindSymbol(m_library, "UnloadPlugin"));
    if (!load || !m_unload) {
        // The destructor does not run for a constructor that throws, so the handle is closed by
        // hand here. With both exports absent, the message names LoadPlugin.
        CloseLibrary(m_library);
        throw std::runtime_error("renderer plug-in '" + path + "' has no export '" +
                                 (load ? "UnloadPlugin" : "LoadPlugin") + "'");
    }
    // A LoadPlugin that throws leaves nothing loaded. Its exception may be of
    // a type the library defines, whose code goes with the library: only its
    // text is kept, and the library is closed once the handler has ended.
    enum class Failure { none, memory, other } failure = Failure::none;
    std::string what;
    try {
        load();
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler has to stay first.
        failure = Failure::memory;
    } catch (const std::exception& e) {
        failure = Failure::other;
        what = e.what();
    } catch (...) {
        failure = Failure::other;
        what = "not a standard exception";
    }
    if (failure == Failure::none)
        return;
    CloseLibrary(m_library);
    m_library = nullptr;
    if (failure == Failure::memory)
        throw std::bad_alloc();
    throw std::runtime_error("renderer plug-in '" + path + "' failed to load: " + what);
}

CPlugin::~CPlugin()
{
    // Runs before the close because its code lives in the library. A finished constructor
    // guarantees both members are non-null.
    m_unload();
    CloseLibrary(m_library);
}

} // namespace CorvaleNS
