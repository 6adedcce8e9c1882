// Heaps over malloc. Every block carries a small header naming its heap and its requested size, so
// that HeapSize answers what was asked for and a block given to the wrong heap is refused. Private
// heaps remember their blocks so that HeapDestroy frees what is left in them.
//
// Tests make allocations fail through PlatformFailHeapAllocationsAfter: every allocation of the
// platform (heap calls, task memory, strings, arrays) passes through HeapAlloc or HeapReAlloc.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include <platform/heap.h>
#include <platform/testing.h>

namespace {

struct Heap {
  bool isProcessHeap = false;
  std::mutex mutex;
  std::unordered_set<void*> blocks;  // private heaps only
};

// 16 bytes, so that the block after it keeps malloc's alignment.
struct alignas(16) BlockHeader {
  Heap* heap;
  size_t bytes;
};
static_assert(sizeof(BlockHeader) == 16);

Heap& ProcessHeap() {
  static Heap* heap = [] {
    auto* h = new Heap;
    h->isProcessHeap = true;
    return h;
  }();
  return *heap;
}

// Allocations left before failures start; negative when none are injected.
std::atomic<LONG> g_allocationsLeft{-1};

bool TakeAllocation() {
  LONG left = g_allocationsLeft.load();
  for (;;) {
    if (left < 0) return true;
    if (left == 0) return false;
    if (g_allocationsLeft.compare_exchange_weak(left, left - 1)) return true;
  }
}

Heap* AsHeap(HANDLE handle) { return static_cast<Heap*>(handle); }

BlockHeader* HeaderOf(const void* block) {
  return const_cast<BlockHeader*>(static_cast<const BlockHeader*>(block) - 1);
}

// A private heap knows its blocks, so a block freed twice or given to the wrong heap is refused
// without touching it; the process heap only checks the header.
bool Owns(Heap* heap, void* block) {
  if (!heap || !block) return false;
  if (heap->isProcessHeap) return HeaderOf(block)->heap == heap;
  std::lock_guard lock(heap->mutex);
  return heap->blocks.count(block) != 0;
}

void Remember(Heap* heap, void* block) {
  if (heap->isProcessHeap) return;
  std::lock_guard lock(heap->mutex);
  heap->blocks.insert(block);
}

void Forget(Heap* heap, void* block) {
  if (heap->isProcessHeap) return;
  std::lock_guard lock(heap->mutex);
  heap->blocks.erase(block);
}

}  // namespace

void PlatformFailHeapAllocationsAfter(LONG count) {
  g_allocationsLeft.store(count < 0 ? -1 : count);
}

HANDLE GetProcessHeap() { return &ProcessHeap(); }

HANDLE HeapCreate(DWORD options, size_t initialBytes, size_t maximumBytes) {
  return new (std::nothrow) Heap;
}

BOOL HeapDestroy(HANDLE handle) {
  Heap* heap = AsHeap(handle);
  if (!heap || heap->isProcessHeap) return FALSE;
  for (void* block : heap->blocks) std::free(HeaderOf(block));
  delete heap;
  return TRUE;
}

void* HeapAlloc(HANDLE handle, DWORD flags, size_t bytes) {
  Heap* heap = AsHeap(handle);
  if (!heap || bytes > SIZE_MAX - sizeof(BlockHeader) || !TakeAllocation()) return nullptr;
  void* raw = (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                         : std::malloc(sizeof(BlockHeader) + bytes);
  if (!raw) return nullptr;
  auto* header = static_cast<BlockHeader*>(raw);
  header->heap = heap;
  header->bytes = bytes;
  void* block = header + 1;
  try {
    Remember(heap, block);
  } catch (...) {
    std::free(raw);
    return nullptr;
  }
  return block;
}

void* HeapReAlloc(HANDLE handle, DWORD flags, void* block, size_t bytes) {
  Heap* heap = AsHeap(handle);
  if (!Owns(heap, block) || bytes > SIZE_MAX - sizeof(BlockHeader) || !TakeAllocation()) {
    return nullptr;
  }
  size_t oldBytes = HeaderOf(block)->bytes;
  auto* header =
      static_cast<BlockHeader*>(std::realloc(HeaderOf(block), sizeof(BlockHeader) + bytes));
  if (!header) return nullptr;  // the old block is untouched
  header->bytes = bytes;
  void* moved = header + 1;
  if ((flags & HEAP_ZERO_MEMORY) && bytes > oldBytes) {
    std::memset(static_cast<char*>(moved) + oldBytes, 0, bytes - oldBytes);
  }
  if (moved != block) {
    Forget(heap, block);
    try {
      Remember(heap, moved);
    } catch (...) {
      // The block still belongs to the caller; only HeapDestroy will not see it.
    }
  }
  return moved;
}

BOOL HeapFree(HANDLE handle, DWORD flags, void* block) {
  if (!block) return TRUE;
  Heap* heap = AsHeap(handle);
  if (!Owns(heap, block)) return FALSE;
  Forget(heap, block);
  std::free(HeaderOf(block));
  return TRUE;
}

size_t HeapSize(HANDLE handle, DWORD flags, const void* block) {
  Heap* heap = AsHeap(handle);
  if (!Owns(heap, const_cast<void*>(block))) return static_cast<size_t>(-1);
  return HeaderOf(block)->bytes;
}
