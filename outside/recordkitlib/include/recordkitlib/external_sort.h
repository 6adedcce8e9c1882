// Sorts more elements than fit in its memory budget: elements are gathered in memory, sorted runs
// are spilled to temporary files when the budget is reached, and the runs are merged on output.
// The sort is stable: elements that compare equal come out in the order they were added.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include <platform/api.h>

namespace recordkitlib {

class OVIX_EXPORT ExternalSort {
 public:
  struct SortElement {
    size_t length;
    const void* data;
  };
  using CompareFunction = int (*)(const SortElement* a, const SortElement* b);

  ExternalSort();
  ~ExternalSort();
  ExternalSort(const ExternalSort&) = delete;
  ExternalSort& operator=(const ExternalSort&) = delete;

  // memoryBudget: bytes of elements held in memory before a run is spilled; maxMergeRuns: the
  // most runs merged at once (more runs are first merged into fewer). Negative on failure.
  int Init(CompareFunction compare, size_t memoryBudget, int maxMergeRuns);
  // Copies one element. 0 on success, negative on failure (not initialised, already sorted, I/O).
  int Add(size_t length, const void* bytes);
  // Ends the input and prepares the output. Negative on failure.
  int Sort();
  // 0 while it hands out the next element in order (the pointer stays valid until the next call),
  // nonzero at the end or on failure.
  int Next(size_t& length, const void*& data);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace recordkitlib
