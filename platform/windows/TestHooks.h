// Test hooks that only Windows needs, beside those of platform/Win32.h.
#pragma once

#include <cstddef>

extern "C" {

// An allocation hook answers every malloc of the C runtime made by the
// program's own modules and by the libraries loaded beside them: the plug-in,
// and the compiler's runtime DLLs whose operator new the plug-in uses (a
// program's own operator new replaces only its own on Windows). It returns the
// memory, or null to refuse; `allocate` is the real malloc. Null removes it.
typedef void* (*AllocationHook)(std::size_t size, void* (*allocate)(std::size_t));
void SetAllocationHook(AllocationHook hook);

} // extern "C"
