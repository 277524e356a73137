// The test hooks of platform/Win32.h on Windows, and the allocation hook of
// platform/windows/TestHooks.h. There a program calls the system's own
// MessageBoxA, wglGetProcAddress, ChoosePixelFormat, SetPixelFormat and
// malloc, so the hooks redirect the import table entries of the program's
// own modules (the program, the host library, the compiler's runtime DLLs
// beside them, and every library loaded later through LoadLibraryA, the
// plug-in among them: patched as soon as it is loaded, before its LoadPlugin
// runs).
// System libraries are left alone. A real message box would wait for a user:
// with no handler set, a box goes to the error stream and counts as OK, as on
// Linux. Only a program that uses one of these calls links this file.
#include "platform/Win32.h"
#include "platform/windows/TestHooks.h"

#include <tlhelp32.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

using MessageBoxFn = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
using GetProcAddressFn = PROC(WINAPI*)(LPCSTR);
using LoadLibraryFn = HMODULE(WINAPI*)(LPCSTR);
using MallocFn = void*(__cdecl*)(std::size_t);
using ChoosePixelFormatFn = int(WINAPI*)(HDC, const PIXELFORMATDESCRIPTOR*);
using SetPixelFormatFn = BOOL(WINAPI*)(HDC, int, const PIXELFORMATDESCRIPTOR*);

std::atomic<MessageBoxHandler> g_boxHandler{nullptr};
std::atomic<ProcAddressHook> g_procHook{nullptr};
std::atomic<AllocationHook> g_allocationHook{nullptr};

MessageBoxFn g_messageBox = nullptr;
GetProcAddressFn g_getProcAddress = nullptr;
LoadLibraryFn g_loadLibrary = nullptr;
MallocFn g_malloc = nullptr;
ChoosePixelFormatFn g_choosePixelFormat = nullptr;
SetPixelFormatFn g_setPixelFormat = nullptr;

std::mutex g_recordMutex;
PixelFormatRecord g_chosen{};
PixelFormatRecord g_set{};

void patchProcessModules();

int WINAPI hookedMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style)
{
    if (MessageBoxHandler handler = g_boxHandler.load())
        return handler(owner, text, caption, style);
    std::string c(Cp1252ToUtf8(caption, nullptr, 0) + 1, '\0');
    std::string t(Cp1252ToUtf8(text, nullptr, 0) + 1, '\0');
    Cp1252ToUtf8(caption, &c[0], c.size());
    Cp1252ToUtf8(text, &t[0], t.size());
    std::fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
    std::fflush(stderr);
    return IDOK;
}

PROC WINAPI hookedGetProcAddress(LPCSTR name)
{
    PROC found = g_getProcAddress(name);
    if (ProcAddressHook hook = g_procHook.load())
        return hook(name, found);
    return found;
}

void* __cdecl hookedMalloc(std::size_t size)
{
    if (AllocationHook hook = g_allocationHook.load())
        return hook(size, g_malloc);
    return g_malloc(size);
}

// The pixel-format calls are recorded, then made as they were.
int WINAPI hookedChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor)
{
    const int format = g_choosePixelFormat(dc, descriptor);
    if (descriptor != nullptr) {
        std::lock_guard<std::mutex> lock(g_recordMutex);
        g_chosen = PixelFormatRecord{g_chosen.calls + 1, dc, format, *descriptor};
    }
    return format;
}

BOOL WINAPI hookedSetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor)
{
    if (descriptor != nullptr) {
        std::lock_guard<std::mutex> lock(g_recordMutex);
        g_set = PixelFormatRecord{g_set.calls + 1, dc, format, *descriptor};
    }
    return g_setPixelFormat(dc, format, descriptor);
}

HMODULE WINAPI hookedLoadLibrary(LPCSTR path)
{
    HMODULE module = g_loadLibrary(path);
    if (module)
        patchProcessModules();  // the library and whatever it brought along
    return module;
}

// Redirects every import table entry of the module that holds `from` to `to`.
// Entries are matched by the address the loader put there, which also covers
// names forwarded to another system library; an entry already redirected no
// longer matches, so patching again changes nothing.
void patchEntries(HMODULE module, void* from, void* to)
{
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0 || dir.Size == 0)
        return;
    for (auto* desc = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name != 0;
         ++desc) {
        for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk); thunk->u1.Function != 0;
             ++thunk) {
            if (reinterpret_cast<void*>(thunk->u1.Function) != from)
                continue;
            DWORD old = 0;
            if (!VirtualProtect(&thunk->u1.Function, sizeof(thunk->u1.Function), PAGE_READWRITE, &old))
                continue;
            thunk->u1.Function = reinterpret_cast<decltype(thunk->u1.Function)>(to);
            VirtualProtect(&thunk->u1.Function, sizeof(thunk->u1.Function), old, &old);
        }
    }
}

bool startsWithFolder(const std::string& path, const char* folder, UINT length)
{
    if (length == 0 || path.size() <= length)
        return false;
    for (UINT i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(path[i])) != std::tolower(static_cast<unsigned char>(folder[i])))
            return false;
    return path[length] == '\\' || path[length] == '/';
}

// The Windows folder holds the system's libraries (Wine's built-in ones too).
bool isSystemModule(HMODULE module)
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return true;
    char windows[MAX_PATH] = {};
    const UINT windowsLength = GetWindowsDirectoryA(windows, MAX_PATH);
    return windowsLength < MAX_PATH && startsWithFolder(path, windows, windowsLength);
}

void patchModule(HMODULE module)
{
    if (isSystemModule(module))
        return;
    patchEntries(module, reinterpret_cast<void*>(g_messageBox), reinterpret_cast<void*>(&hookedMessageBox));
    patchEntries(module, reinterpret_cast<void*>(g_getProcAddress), reinterpret_cast<void*>(&hookedGetProcAddress));
    patchEntries(module, reinterpret_cast<void*>(g_loadLibrary), reinterpret_cast<void*>(&hookedLoadLibrary));
    patchEntries(module, reinterpret_cast<void*>(g_malloc), reinterpret_cast<void*>(&hookedMalloc));
    patchEntries(module, reinterpret_cast<void*>(g_choosePixelFormat),
                 reinterpret_cast<void*>(&hookedChoosePixelFormat));
    patchEntries(module, reinterpret_cast<void*>(g_setPixelFormat), reinterpret_cast<void*>(&hookedSetPixelFormat));
}

void patchProcessModules()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    MODULEENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry))
        patchModule(entry.hModule);
    CloseHandle(snapshot);
}

template <typename F>
F systemCall(const char* library, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(LoadLibraryA(library), name)));
}

void installPatches()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_messageBox = systemCall<MessageBoxFn>("user32.dll", "MessageBoxA");
        g_getProcAddress = systemCall<GetProcAddressFn>("opengl32.dll", "wglGetProcAddress");
        g_loadLibrary = systemCall<LoadLibraryFn>("kernel32.dll", "LoadLibraryA");
        g_malloc = systemCall<MallocFn>("msvcrt.dll", "malloc");
        g_choosePixelFormat = systemCall<ChoosePixelFormatFn>("gdi32.dll", "ChoosePixelFormat");
        g_setPixelFormat = systemCall<SetPixelFormatFn>("gdi32.dll", "SetPixelFormat");
        patchProcessModules();
    });
}

// Patched from the program's start: a box shown before any hook is set must
// not wait for a user either.
const bool g_patchedAtStart = (installPatches(), true);

} // namespace

extern "C" {

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    installPatches();
    g_boxHandler.store(handler);
}

void SetProcAddressHook(ProcAddressHook hook)
{
    installPatches();
    g_procHook.store(hook);
}

void SetAllocationHook(AllocationHook hook)
{
    installPatches();
    g_allocationHook.store(hook);
}

PixelFormatRecord GetPixelFormatRecord(int call)
{
    installPatches();
    std::lock_guard<std::mutex> lock(g_recordMutex);
    if (call == PIXEL_FORMAT_CHOOSE)
        return g_chosen;
    if (call == PIXEL_FORMAT_SET)
        return g_set;
    return PixelFormatRecord{};
}

// No pool on Windows: the system's contexts are made and deleted as asked.
void SetContextPool(unsigned) {}

ContextPoolRecord GetContextPoolRecord(void)
{
    return ContextPoolRecord{};
}

std::size_t Cp1252ToUtf8(const char* text, char* out, std::size_t size)
{
    const char* source = text ? text : "";
    const int length = static_cast<int>(std::strlen(source));
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (length > 0)
        MultiByteToWideChar(1252, 0, source, length, &wide[0], length);
    // Bytes the code page leaves undefined become U+FFFD, as on Linux.
    for (int i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(source[i]);
        if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D)
            wide[static_cast<std::size_t>(i)] = 0xFFFD;
    }
    std::string result;
    if (length > 0) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
        result.assign(static_cast<std::size_t>(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, &result[0], bytes, nullptr, nullptr);
    }
    if (out != nullptr && size > 0) {
        const std::size_t n = result.size() < size - 1 ? result.size() : size - 1;
        std::memcpy(out, result.data(), n);
        out[n] = '\0';
    }
    return result.size();
}

} // extern "C"
