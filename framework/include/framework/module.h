// The state that each component library keeps for itself: its module lock count, the module that
// holds its message texts, and the names of its type library. The framework is compiled into every
// component library with hidden visibility, so each library has its own copy of these.
#pragma once
#include <platform/guid.h>
#include <platform/module.h>

namespace framework {

// Live objects derived from Unknown plus outstanding LockServer(TRUE) calls; a library may unload
// only while it is zero. Changed only by interlocked increment and decrement.
extern volatile LONG g_lockCount;
// The module whose string table holds the library's message texts; set by the entry point at load.
extern HINSTANCE g_hResInstance;

// Nonzero increments g_lockCount, zero decrements it; answers S_OK.
HRESULT S_LockServer(int lock);
// Nonzero while g_lockCount is above zero.
BOOL S_ServerLocked();
// Called when the library is detached from the process; nothing is tracked, so it does nothing.
void ReportLeaks();

// This library's module handle (the one its code and string table live in).
HMODULE ThisModule();
// The module to load message texts from: g_hResInstance, else this library.
HINSTANCE ResourceModule();

}  // namespace framework

// The library's type library, defined by each library that registers through the generic entry
// points (ovixDllRegisterServer passes them to ZyqRegisterServer).
extern const GUID* const g_typeLibraryId;
extern const wchar_t* const g_typeLibraryName;
