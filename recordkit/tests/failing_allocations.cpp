// operator new of this test program: it hands every request to the operator new that it replaces
// (the sanitizer's or the standard library's), except the one allocation a test asked to fail.
#include "failing_allocations.h"

#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <new>

namespace {

// Allocations left before the one that fails; negative when none is to fail.
std::atomic<long> g_left{-1};
std::atomic<bool> g_reached{false};

using NewFunction = void* (*)(std::size_t);

NewFunction Replaced() {
  static std::atomic<NewFunction> next{nullptr};
  NewFunction found = next.load();
  if (!found) {
    found = reinterpret_cast<NewFunction>(dlsym(RTLD_NEXT, "_Znwm"));
    next.store(found);
  }
  return found;
}

bool TakeAllocation() {
  long left = g_left.load();
  for (;;) {
    if (left < 0) return true;
    if (left == 0) {
      if (g_left.compare_exchange_weak(left, -1)) {
        g_reached.store(true);
        return false;
      }
      continue;
    }
    if (g_left.compare_exchange_weak(left, left - 1)) return true;
  }
}

}  // namespace

namespace recordkit {

void FailLanguageAllocationAfter(long count) {
  g_reached.store(false);
  g_left.store(count < 0 ? -1 : count);
}

bool StopFailingLanguageAllocations() {
  g_left.store(-1);
  return g_reached.exchange(false);
}

}  // namespace recordkit

void* operator new(std::size_t bytes) {
  if (!TakeAllocation()) throw std::bad_alloc();
  NewFunction next = Replaced();
  if (!next) throw std::bad_alloc();
  return next(bytes);
}
