#include "geostore/inmemory/skip_list.h"

#include <platform/heap.h>

#include <new>

namespace geostore {

namespace {

constexpr int kNodesPerChunk = 128;

// Cumulative probabilities of the extra height e = 0 .. 11: entry k is 1 - 2^-(2k+3), the last 1.
double Cumulative(int k) {
  if (k >= SkipList::kMaxLevel - 1) return 1.0;
  return 1.0 - 1.0 / static_cast<double>(uint64_t{1} << (2 * k + 3));
}

}  // namespace

SkipList::SkipList() = default;

SkipList::~SkipList() { Clear(); }

void SkipList::Clear() {
  for (Node* chunk : chunks_) HeapFree(GetProcessHeap(), 0, chunk);
  chunks_.clear();
  freeNodes_ = nullptr;
  for (Node*& link : header_.next) link = nullptr;
  level_ = 1;
  count_ = 0;
}

bool SkipList::PrepareChunk() {
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  int heights[kNodesPerChunk];
  size_t bytes = 0;
  for (int& height : heights) {
    const double draw = uniform(random_);
    int extra = 0;
    while (extra < kMaxLevel - 1 && draw >= Cumulative(extra)) ++extra;
    height = extra + 1;
    bytes += NodeSize(height);
  }
  auto* chunk = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, bytes));
  if (!chunk) return false;
  try {
    chunks_.push_back(reinterpret_cast<Node*>(chunk));
  } catch (const std::bad_alloc&) {
    HeapFree(GetProcessHeap(), 0, chunk);
    return false;
  }
  // The nodes lie one after another, each as long as its height needs; the free list takes them in
  // order, each keeping its height in its entry word.
  Node** link = &freeNodes_;
  for (int height : heights) {
    auto* node = reinterpret_cast<Node*>(chunk);
    node->word = static_cast<uintptr_t>(height);
    node->next[0] = nullptr;
    *link = node;
    link = &node->next[0];
    chunk += NodeSize(height);
  }
  return true;
}

void SkipList::Predecessors(int32_t oid, Node** path) const {
  Node* node = const_cast<Node*>(&header_);
  for (int level = kMaxLevel - 1; level >= level_; --level) path[level] = node;
  for (int level = level_ - 1; level >= 0; --level) {
    while (node->next[level] && node->next[level]->entry()->oid < oid) node = node->next[level];
    path[level] = node;
  }
}

bool SkipList::Insert(RowRecord_st* record) {
  if (!record) return false;
  if (!freeNodes_ && !PrepareChunk()) return false;
  Node* node = freeNodes_;
  freeNodes_ = node->next[0];
  const int height = static_cast<int>(node->word);
  Node* path[kMaxLevel];
  Predecessors(record->oid, path);
  node->word = reinterpret_cast<uintptr_t>(record);
  for (int level = 0; level < height; ++level) {
    node->next[level] = path[level]->next[level];
    path[level]->next[level] = node;
  }
  if (height > level_) level_ = height;
  ++count_;
  return true;
}

RowRecord_st* SkipList::Find(int32_t oid) const {
  Node* path[kMaxLevel];
  Predecessors(oid, path);
  Node* found = path[0]->next[0];
  return found && found->entry()->oid == oid ? found->entry() : nullptr;
}

bool SkipList::Remove(int32_t oid) {
  Node* path[kMaxLevel];
  Predecessors(oid, path);
  Node* found = path[0]->next[0];
  if (!found || found->entry()->oid != oid) return false;
  // The found node is the first of its object ID, so at every level it is linked at (0 up to its
  // height) it directly follows that level's predecessor: unlinking there gives its height back.
  int height = 0;
  while (height < kMaxLevel && path[height]->next[height] == found) {
    path[height]->next[height] = found->next[height];
    ++height;
  }
  found->word = static_cast<uintptr_t>(height);
  found->next[0] = freeNodes_;
  freeNodes_ = found;
  --count_;
  return true;
}

}  // namespace geostore
