// Task memory: blocks of the process heap, so that the heap's fault injection reaches them too.
#include <platform/com.h>
#include <platform/heap.h>

void* CoTaskMemAlloc(size_t bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes); }

void* CoTaskMemRealloc(void* block, size_t bytes) {
  if (!block) return CoTaskMemAlloc(bytes);
  if (bytes == 0) {
    CoTaskMemFree(block);
    return nullptr;
  }
  return HeapReAlloc(GetProcessHeap(), 0, block, bytes);
}

void CoTaskMemFree(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}
