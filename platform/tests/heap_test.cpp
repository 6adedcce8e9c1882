#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <platform/com.h>
#include <platform/heap.h>
#include <platform/oleauto.h>

#include "heap_fault_guard.h"

namespace {

TEST(Heap, SizesContentsAndZeroFill) {
  HANDLE heap = GetProcessHeap();
  auto* block = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 10));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(block[i], 0);
  EXPECT_EQ(HeapSize(heap, 0, block), 10u);
  std::memset(block, 0xAB, 10);

  block = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, block, 1000));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(HeapSize(heap, 0, block), 1000u);
  EXPECT_EQ(block[9], 0xAB);
  EXPECT_EQ(block[10], 0);
  EXPECT_EQ(block[999], 0);
  EXPECT_TRUE(HeapFree(heap, 0, block));
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
}

TEST(Heap, PrivateHeapsOwnTheirBlocks) {
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_NE(heap, nullptr);
  ASSERT_NE(heap, GetProcessHeap());
  void* freed = HeapAlloc(heap, 0, 16);
  void* moved = HeapReAlloc(heap, 0, HeapAlloc(heap, 0, 8), 4096);
  void* left = HeapAlloc(heap, 0, 32);
  ASSERT_TRUE(freed && moved && left);
  // A block is freed only through its own heap.
  EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, freed));
  EXPECT_TRUE(HeapFree(heap, 0, freed));
  EXPECT_FALSE(HeapFree(heap, 0, freed));
  // Destroying the heap frees what is left in it (the leak checker would see it otherwise).
  EXPECT_TRUE(HeapDestroy(heap));
  EXPECT_FALSE(HeapDestroy(GetProcessHeap()));
}

TEST(Heap, FaultInjectionReachesEveryAllocator) {
  HANDLE heap = GetProcessHeap();
  void* block = HeapAlloc(heap, 0, 8);
  ASSERT_NE(block, nullptr);
  {
    HeapFaultGuard guard(2);
    void* a = HeapAlloc(heap, 0, 8);
    void* b = CoTaskMemAlloc(8);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(HeapAlloc(heap, 0, 8), nullptr);
    EXPECT_EQ(HeapReAlloc(heap, 0, block, 64), nullptr);
    EXPECT_EQ(CoTaskMemAlloc(8), nullptr);
    EXPECT_EQ(CoTaskMemRealloc(b, 64), nullptr);
    EXPECT_EQ(SysAllocString(L"x"), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_UI1, 0, 4), nullptr);
    // Freeing still works, and a failed reallocation left its block alone.
    HeapFree(heap, 0, a);
    CoTaskMemFree(b);
    EXPECT_EQ(HeapSize(heap, 0, block), 8u);
  }
  void* after = HeapAlloc(heap, 0, 8);
  EXPECT_NE(after, nullptr);
  HeapFree(heap, 0, after);
  HeapFree(heap, 0, block);
}

TEST(Heap, FaultInjectionCountsAcrossThreads) {
  constexpr int kAllowed = 1000;
  constexpr int kThreads = 8;
  constexpr int kTries = 400;
  std::atomic<int> succeeded{0};
  {
    HeapFaultGuard guard(kAllowed);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < kTries; ++i) {
          if (void* p = HeapAlloc(GetProcessHeap(), 0, 4)) {
            ++succeeded;
            HeapFree(GetProcessHeap(), 0, p);
          }
        }
      });
    }
    for (auto& t : threads) t.join();
  }
  EXPECT_EQ(succeeded.load(), kAllowed);
}

TEST(TaskMemory, ReallocFromNullAllocatesAndToZeroFrees) {
  auto* p = static_cast<char*>(CoTaskMemRealloc(nullptr, 4));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "abc", 4);
  p = static_cast<char*>(CoTaskMemRealloc(p, 4096));
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "abc");
  EXPECT_EQ(CoTaskMemRealloc(p, 0), nullptr);
  CoTaskMemFree(nullptr);
}

}  // namespace
