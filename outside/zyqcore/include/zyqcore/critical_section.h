// ZyqCriticalSection: a recursive lock, typically a library-wide static that lives from load to
// unload.
#pragma once
#include <platform/threads.h>
#include <zyqcore/api.h>

class ZYQ_API ZyqCriticalSection {
 public:
  ZyqCriticalSection() { InitializeCriticalSection(&section_); }
  ~ZyqCriticalSection() { DeleteCriticalSection(&section_); }
  ZyqCriticalSection(const ZyqCriticalSection&) = delete;
  ZyqCriticalSection& operator=(const ZyqCriticalSection&) = delete;

  void Enter() { EnterCriticalSection(&section_); }
  void Leave() { LeaveCriticalSection(&section_); }
  bool TryEnter() { return TryEnterCriticalSection(&section_) != FALSE; }

  // Holds the lock for a scope.
  class Scope {
   public:
    explicit Scope(ZyqCriticalSection& section) : lock_(section.section_) {}

   private:
    CriticalSectionLock lock_;
  };

 private:
  CRITICAL_SECTION section_;
};
