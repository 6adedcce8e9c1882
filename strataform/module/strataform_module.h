// The module state of the proxy/stub library: its module handle, the identifier of its type
// library, its lock count, and the eleven component categories that it registers.
#pragma once
#include <platform/comcat.h>
#include <platform/module.h>

struct StrataformModule {
  HINSTANCE module = nullptr;
  const GUID* typeLibraryId = nullptr;
  volatile LONG lockCount = 0;

  void Init(HINSTANCE instance, const GUID* libid);
  void Term();
  LONG Lock() { return __atomic_add_fetch(&lockCount, 1, __ATOMIC_SEQ_CST); }
  LONG Unlock() { return __atomic_sub_fetch(&lockCount, 1, __ATOMIC_SEQ_CST); }
  LONG GetLockCount() const { return __atomic_load_n(&lockCount, __ATOMIC_SEQ_CST); }
  // The library's module: the one given at load, else the one that holds this code.
  HINSTANCE Instance() const;
};

extern StrataformModule g_strataformModule;

inline constexpr ULONG kComponentCategoryCount = 11;
// The categories that the geodatabase's classes are filed under, locale 0x409.
extern CATEGORYINFO __g_ComponentCategories[kComponentCategoryCount];
