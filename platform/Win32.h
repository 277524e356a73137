// The few window-system calls the renderer and its hosts use.
// On Windows these are the system's own; on Linux the platform library offers
// the same names over EGL (headless pbuffers on the surfaceless platform).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#  define VELK_PLATFORM_API
#else

#  if defined(VELK_PLATFORM_BUILD)
#    define VELK_PLATFORM_API __attribute__((visibility("default")))
#  else
#    define VELK_PLATFORM_API
#  endif

struct HWND__;
struct HDC__;
struct HGLRC__;
typedef HWND__* HWND;
typedef HDC__* HDC;
typedef HGLRC__* HGLRC;
typedef int BOOL;
typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef unsigned int UINT;
typedef const char* LPCSTR;
typedef void (*PROC)();

#  ifndef TRUE
#    define TRUE 1
#  endif
#  ifndef FALSE
#    define FALSE 0
#  endif

#  define PFD_DOUBLEBUFFER 0x00000001
#  define PFD_DRAW_TO_WINDOW 0x00000004
#  define PFD_SUPPORT_OPENGL 0x00000020
#  define PFD_TYPE_RGBA 0
#  define PFD_MAIN_PLANE 0

#  define MB_OK 0x00000000u
#  define MB_ICONINFORMATION 0x00000040u
#  define IDOK 1

#  pragma pack(push, 1)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#  pragma pack(pop)

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};

static_assert(sizeof(BITMAPFILEHEADER) == 14, "BMP file header is 14 bytes");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BMP information header is 40 bytes");
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "pixel format descriptor is 40 bytes");

extern "C" {
VELK_PLATFORM_API HDC GetDC(HWND window);
VELK_PLATFORM_API int ReleaseDC(HWND window, HDC dc);
VELK_PLATFORM_API BOOL DeleteDC(HDC dc);
VELK_PLATFORM_API HDC CreateCompatibleDC(HDC dc);
VELK_PLATFORM_API HWND WindowFromDC(HDC dc);
VELK_PLATFORM_API BOOL DestroyWindow(HWND window);
VELK_PLATFORM_API int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
VELK_PLATFORM_API BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
VELK_PLATFORM_API int DescribePixelFormat(HDC dc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* descriptor);
VELK_PLATFORM_API BOOL SwapBuffers(HDC dc);
VELK_PLATFORM_API HGLRC wglCreateContext(HDC dc);
VELK_PLATFORM_API BOOL wglMakeCurrent(HDC dc, HGLRC context);
VELK_PLATFORM_API BOOL wglDeleteContext(HGLRC context);
VELK_PLATFORM_API HGLRC wglGetCurrentContext();
VELK_PLATFORM_API HDC wglGetCurrentDC();
VELK_PLATFORM_API PROC wglGetProcAddress(LPCSTR name);
VELK_PLATFORM_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
}

#endif // !_WIN32

// Calls of our own, on every platform.
extern "C" {
// A window that renders without being shown: an EGL pbuffer on Linux (no
// display needed), a hidden window on Windows. Destroy it with DestroyWindow.
VELK_PLATFORM_API HWND CreateOffscreenWindow(int width, int height);

// An on-screen window (an X11 window on Linux); null when no display exists.
VELK_PLATFORM_API HWND CreateScreenWindow(int width, int height, const char* title);

// Hooks into the calls the plug-in makes (on Windows they patch the imports
// of the program's own modules, the plug-in it loads included; set them before
// the plug-in is loaded).
//
// The message box handler is a supported call for hosts, for an unattended
// host above all, whose boxes nobody would answer: it sees each box instead
// of stderr and returns the button pressed; null restores the default, which
// prints the box and answers IDOK (never modal). The tests use it to read the
// boxes.
typedef int (*MessageBoxHandler)(HWND owner, const char* text, const char* caption, UINT style);
VELK_PLATFORM_API void SetMessageBoxHandler(MessageBoxHandler handler);

// The rest is for the tests. A proc-address hook sees every wglGetProcAddress
// result and may replace it (a test makes an entry point "missing" by
// returning null); null removes it.
typedef PROC (*ProcAddressHook)(const char* name, PROC found);
VELK_PLATFORM_API void SetProcAddressHook(ProcAddressHook hook);

// What the last ChoosePixelFormat and the last SetPixelFormat call were
// given (on Windows: calls from the program's own modules, the plug-in among
// them). A call with a null descriptor is not recorded.
typedef struct PixelFormatRecord {
    unsigned calls;                    // calls recorded so far; 0: none, the rest is zero
    HDC dc;
    int format;                        // ChoosePixelFormat's answer, SetPixelFormat's argument
    PIXELFORMATDESCRIPTOR descriptor;  // a copy of the descriptor passed
} PixelFormatRecord;
enum { PIXEL_FORMAT_CHOOSE = 0, PIXEL_FORMAT_SET = 1 };
// The record of PIXEL_FORMAT_CHOOSE or PIXEL_FORMAT_SET; any other value
// gives an empty record.
VELK_PLATFORM_API PixelFormatRecord GetPixelFormatRecord(int call);

// A pool of contexts, for tests that make a great many (the whole-program
// fuzzer): a new context costs the driver its set-up and the compilation of
// its fixed-function shaders again. While the pool is on, wglDeleteContext
// keeps the context instead of destroying it (its handle is gone all the
// same), reset to the state of a new context: every object deleted, the
// attribute and matrix stacks emptied, every piece of state at its initial
// value, the current vertex values set, no error queued (see docs/PLATFORM.md
// for what that covers); one whose default texture holds an image, which
// nothing can delete, is destroyed instead. wglCreateContext hands a kept
// context of the same display and pixel format back under a new handle, and
// its next wglMakeCurrent gives it the surface's viewport and scissor box.
// freshEvery 0 turns the pool off and destroys the kept contexts; n > 0 turns
// it on, and every n-th wglCreateContext makes a new context all the same,
// which is destroyed when deleted (the kept ones keep their compiled
// shaders). Linux only: on Windows the call does nothing.
VELK_PLATFORM_API void SetContextPool(unsigned freshEvery);

typedef struct ContextPoolRecord {
    unsigned kept;       // contexts kept by wglDeleteContext since the pool was turned on
    unsigned recycled;   // contexts wglCreateContext handed back from the pool
    unsigned made;       // contexts wglCreateContext made new while the pool was on
    unsigned refused;    // contexts destroyed instead: a default texture (name 0) held an image
    unsigned waiting;    // contexts in the pool now
} ContextPoolRecord;
VELK_PLATFORM_API ContextPoolRecord GetContextPoolRecord(void);

// Converts Windows-1252 text to UTF-8 (what the message boxes print).
// Writes at most size - 1 bytes and a terminating NUL; returns the full length.
VELK_PLATFORM_API std::size_t Cp1252ToUtf8(const char* text, char* out, std::size_t size);
}
