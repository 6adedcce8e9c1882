// The chained hash table under the indexed pools: a bucket count fixed at construction, an ID going
// to bucket (ID as unsigned) modulo that count, each chain kept in ascending unsigned ID order and
// each ID present once. Values are owned by their entries (a ComPtr value keeps its reference).
// A walk position names the bucket and the least ID it may still yield there, never an entry, so
// removing the entry a walk stands on cannot leave the walk pointing at freed memory.
#pragma once
#include <platform/types.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace recordkit {

template <class V>
class IdHashTable {
 public:
  struct Entry {
    LONG key;
    V value;
    std::unique_ptr<Entry> next;
  };
  struct Position {
    int32_t bucket = 0;  // -1 once the walk is over
    uint64_t order = 0;  // the least unsigned ID still to be met in that bucket
  };

  explicit IdHashTable(int32_t bucketCount) : buckets_(static_cast<size_t>(bucketCount)) {}
  ~IdHashTable() { Clear(); }
  IdHashTable(const IdHashTable&) = delete;
  IdHashTable& operator=(const IdHashTable&) = delete;

  int32_t Size() const { return count_; }

  // The entry of `key`, or null.
  Entry* Find(LONG key) const {
    for (Entry* e = buckets_[BucketOf(key)].get(); e && Order(e->key) <= Order(key);
         e = e->next.get()) {
      if (e->key == key) return e;
    }
    return nullptr;
  }

  // The entry of `key`, linked in before the first entry with a larger ID when it is new.
  Entry* Insert(LONG key, bool* isNew) {
    std::unique_ptr<Entry>* link = &buckets_[BucketOf(key)];
    while (*link && Order((*link)->key) < Order(key)) link = &(*link)->next;
    if (*link && (*link)->key == key) {
      *isNew = false;
      return link->get();
    }
    auto entry = std::make_unique<Entry>(Entry{key, V{}, std::move(*link)});
    *link = std::move(entry);
    ++count_;
    *isNew = true;
    return link->get();
  }

  // Unlinks the entry of `key` and hands it over (null when absent), so that its value is let go
  // only after the table is consistent again.
  std::unique_ptr<Entry> Remove(LONG key) {
    std::unique_ptr<Entry>* link = &buckets_[BucketOf(key)];
    while (*link && Order((*link)->key) < Order(key)) link = &(*link)->next;
    if (!*link || (*link)->key != key) return nullptr;
    std::unique_ptr<Entry> removed = std::move(*link);
    *link = std::move(removed->next);
    --count_;
    return removed;
  }

  // Empties the table; the chains are detached before any value is let go.
  void Clear() {
    std::vector<std::unique_ptr<Entry>> chains;
    chains.reserve(buckets_.size());
    for (auto& head : buckets_) {
      if (head) chains.push_back(std::move(head));
    }
    count_ = 0;
    for (auto& chain : chains) {
      // Unlinks iteratively so that a long chain does not recurse in destructors.
      while (chain) chain = std::move(chain->next);
    }
  }

  // The next entry of a walk, moving the position past it; null at the end.
  Entry* Step(Position* position) const {
    while (position->bucket >= 0 && position->bucket < static_cast<int32_t>(buckets_.size())) {
      for (Entry* e = buckets_[static_cast<size_t>(position->bucket)].get(); e; e = e->next.get()) {
        if (Order(e->key) >= position->order) {
          position->order = uint64_t{Order(e->key)} + 1;
          return e;
        }
      }
      ++position->bucket;
      position->order = 0;
    }
    position->bucket = -1;
    return nullptr;
  }

 private:
  static ULONG Order(LONG key) { return static_cast<ULONG>(key); }
  size_t BucketOf(LONG key) const { return Order(key) % buckets_.size(); }

  std::vector<std::unique_ptr<Entry>> buckets_;
  int32_t count_ = 0;
};

}  // namespace recordkit
