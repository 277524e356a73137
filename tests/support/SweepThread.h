// The thread an allocation sweep runs on: only its allocations count (the
// driver's threads make their own). A sweep marks its thread before it
// starts refusing; the filters ask whether an allocation comes from it.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace velk_test {

#if defined(_WIN32)
using ThreadId = DWORD;
inline ThreadId ThisThread() { return GetCurrentThreadId(); }
#else
using ThreadId = pthread_t;
inline ThreadId ThisThread() { return pthread_self(); }
#endif

inline ThreadId g_sweepThread{};

inline void MarkSweepThread() { g_sweepThread = ThisThread(); }

inline bool OnSweepThread() { return ThisThread() == g_sweepThread; }

} // namespace velk_test
