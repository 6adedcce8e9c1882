// SkipList: the object-ID index of an in-memory class, a skip list of pointers to row records in
// ascending object-ID order. Node heights are drawn in chunks of 128 from a generator with the
// fixed seed 1, so that P(height > k) falls by four per level. Two records of the same object ID
// are both kept; the one entered last is found first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <platform/api.h>

#include "geostore/inmemory/row_record_array.h"

namespace geostore {

class OVIX_EXPORT SkipList {
 public:
  static constexpr int kMaxLevel = 12;

  SkipList();
  ~SkipList();
  SkipList(const SkipList&) = delete;
  SkipList& operator=(const SkipList&) = delete;

  // Enters the record before the first entry whose object ID is not less than its own; false when
  // no node can be had (the list is left as it was).
  bool Insert(RowRecord_st* record);
  // The entry of that object ID, or null.
  RowRecord_st* Find(int32_t oid) const;
  // Removes the entry that Find answers for that object ID; false when there is none.
  bool Remove(int32_t oid);
  // Empties the list and frees its nodes.
  void Clear();
  int32_t Count() const { return count_; }

  // Walks the entries in ascending object-ID order.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (Node* node = header_.next[0]; node; node = node->next[0]) visit(node->entry());
  }

 private:
  // A node is its entry word followed by as many links as its height: nodes other than the header
  // are allocated with only that many of the declared links. The entry word holds the record of a
  // node in the list, and the height of a node waiting in the free list (which links through its
  // lowest link), so that a node costs 8 bytes more than its links.
  struct Node {
    uintptr_t word;
    Node* next[kMaxLevel];

    RowRecord_st* entry() const { return reinterpret_cast<RowRecord_st*>(word); }
  };
  static size_t NodeSize(int height) {
    return offsetof(Node, next) + sizeof(Node*) * static_cast<size_t>(height);
  }
  bool PrepareChunk();
  // The last node before `oid` at each level.
  void Predecessors(int32_t oid, Node** path) const;

  Node header_{};
  int level_ = 1;
  int32_t count_ = 0;
  Node* freeNodes_ = nullptr;
  std::vector<Node*> chunks_;
  std::minstd_rand random_{1};
};

}  // namespace geostore
