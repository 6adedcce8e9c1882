// Turns the heap's fault injection off again when a test ends, however it ends.
#pragma once
#include <platform/testing.h>

struct HeapFaultGuard {
  explicit HeapFaultGuard(LONG allowed) { PlatformFailHeapAllocationsAfter(allowed); }
  ~HeapFaultGuard() { PlatformFailHeapAllocationsAfter(-1); }
  HeapFaultGuard(const HeapFaultGuard&) = delete;
  HeapFaultGuard& operator=(const HeapFaultGuard&) = delete;
};
