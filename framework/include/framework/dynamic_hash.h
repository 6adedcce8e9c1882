// A chained hash table whose buckets grow through a list of primes as entries are added. The
// entries of a bucket are kept in ascending order of their hash values, so a failed lookup stops at
// the first larger hash.
#pragma once
#include <cwchar>
#include <cwctype>
#include <new>
#include <string>

#include <platform/guarded.h>
#include <platform/heap.h>
#include <zyqcore/string.h>

namespace framework {

namespace ovixSystem {

// Bucket counts, primes roughly doubling.
inline constexpr uint32_t g_size[30] = {
    3,        7,         11,        23,        47,        97,        193,      383,
    769,      1531,      3067,      6143,      12281,     24571,     49157,    98299,
    196613,   393209,    786433,    1572869,   3145721,   6291449,   12582917, 25165813,
    50331653, 100663291, 201326611, 402653189, 805306357, 1610612741};

// Hash of a wide text: for each character, multiply by 37 and add its code.
inline uint32_t HashText(const wchar_t* text, bool ignoreCase) {
  uint32_t hash = 0;
  for (; text && *text; ++text) {
    wchar_t c =
        ignoreCase ? static_cast<wchar_t>(std::towupper(static_cast<wint_t>(*text))) : *text;
    hash = hash * 37u + static_cast<uint32_t>(c);
  }
  return hash;
}

// How a key type hashes and compares; wide-text keys compare exactly.
template <class Key>
struct DynamicHashTraits {
  static uint32_t Hash(const Key& key) { return HashText(key.c_str(), false); }
  static bool Equal(const Key& a, const Key& b) { return a == b; }
};

template <class Key, class KeyArg, class Value, class ValueArg,
          class Traits = DynamicHashTraits<Key>>
class DynamicHash {
 public:
  struct Entry {
    Key key;
    Value value;
    Entry* next;
    uint32_t hash;
  };

  // Three buckets, load factor 0.667; std::bad_alloc when the buckets cannot be had.
  DynamicHash() {
    buckets_ = AllocateBuckets(bucketCount_);
    if (!buckets_) throw std::bad_alloc();
    threshold_ = static_cast<int32_t>(loadFactor_ * bucketCount_);
  }
  // Sized for `expected` entries: the first bucket count of at least expected / 0.667 (127
  // entries give 193 buckets, which hold 128 before the table grows).
  explicit DynamicHash(int32_t expected) {
    const auto wanted = static_cast<uint32_t>(expected > 0 ? expected / loadFactor_ : 0);
    while (sizeIndex_ < 29 && g_size[sizeIndex_] < wanted) ++sizeIndex_;
    bucketCount_ = g_size[sizeIndex_];
    buckets_ = AllocateBuckets(bucketCount_);
    if (!buckets_) throw std::bad_alloc();
    threshold_ = static_cast<int32_t>(loadFactor_ * bucketCount_);
  }
  ~DynamicHash() {
    Clear();
    HeapFree(GetProcessHeap(), 0, buckets_);
  }
  DynamicHash(const DynamicHash&) = delete;
  DynamicHash& operator=(const DynamicHash&) = delete;

  int32_t Count() const { return count_; }
  uint32_t BucketCount() const { return bucketCount_; }

  // The value stored for the key; false when absent.
  bool Lookup(KeyArg key, Value* value) const {
    Entry* before = nullptr;
    Entry* found = Find(key, Traits::Hash(key), &before);
    if (found && value) *value = found->value;
    return found != nullptr;
  }

  // Removes the key's entry; false when absent.
  bool Remove(KeyArg key) {
    const uint32_t hash = Traits::Hash(key);
    Entry** link = &buckets_[hash % bucketCount_];
    for (; *link; link = &(*link)->next) {
      Entry* entry = *link;
      if (entry->hash > hash) break;
      if (entry->hash == hash && Traits::Equal(entry->key, key)) {
        *link = entry->next;
        delete entry;
        --count_;
        return true;
      }
    }
    return false;
  }

  // Frees every entry; the buckets stay.
  void Clear() {
    for (uint32_t b = 0; b < bucketCount_; ++b) {
      for (Entry* entry = buckets_[b]; entry;) {
        Entry* next = entry->next;
        delete entry;
        entry = next;
      }
      buckets_[b] = nullptr;
    }
    count_ = 0;
  }

  // Iteration: buckets in index order, each chain in ascending hash order; null after the last.
  const Entry* First() const { return FirstFrom(0); }
  const Entry* Next(const Entry* entry) const {
    if (entry->next) return entry->next;
    return FirstFrom(entry->hash % bucketCount_ + 1);
  }

  // Stores the value under the key, replacing the value of a key already present. E_OUTOFMEMORY
  // when the entry cannot be had; a table that cannot grow keeps the entry in its present buckets.
  HRESULT Insert(KeyArg key, ValueArg value) {
    uint32_t hash = Traits::Hash(key);
    Entry* before = nullptr;
    if (Entry* found = Find(key, hash, &before)) {
      found->value = value;
      return S_OK;
    }
    Entry* entry = nullptr;
    return Guarded([&] {
      entry = new Entry{Key(key), Value(value), nullptr, hash};
      uint32_t bucket = hash % bucketCount_;
      Add(bucket, before, before ? before->next : buckets_[bucket], entry);
      ++count_;
      return S_OK;
    });
  }

  // Links `entry` after `before` (or at its place in the bucket), then grows the table once the
  // entries reach the threshold. E_OUTOFMEMORY when the larger bucket array cannot be had; the
  // table then keeps its buckets and tries again on a later addition.
  HRESULT Add(uint32_t bucket, Entry* before, Entry* after, Entry* entry) {
    if (before) {
      before->next = entry;
      entry->next = after;
    } else {
      Entry* first = buckets_[bucket];
      if (first && first->hash < entry->hash) {
        entry->next = first->next;
        first->next = entry;
      } else {
        entry->next = first;
        buckets_[bucket] = entry;
      }
    }
    if (!growEnabled_ || count_ < threshold_ || sizeIndex_ + 1 >= 30) return S_OK;
    growEnabled_ = false;
    uint32_t newCount = g_size[sizeIndex_ + 1];
    Entry** grown = AllocateBuckets(newCount);
    if (!grown) {
      growEnabled_ = true;
      return E_OUTOFMEMORY;
    }
    for (uint32_t b = 0; b < bucketCount_; ++b) {
      for (Entry* moving = buckets_[b]; moving;) {
        Entry* next = moving->next;
        Entry** link = &grown[moving->hash % newCount];
        while (*link && (*link)->hash < moving->hash) link = &(*link)->next;
        moving->next = *link;
        *link = moving;
        moving = next;
      }
    }
    HeapFree(GetProcessHeap(), 0, buckets_);
    buckets_ = grown;
    ++sizeIndex_;
    bucketCount_ = newCount;
    threshold_ = static_cast<int32_t>(loadFactor_ * newCount);
    growEnabled_ = true;
    return S_OK;
  }

 private:
  static Entry** AllocateBuckets(uint32_t count) {
    return static_cast<Entry**>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Entry*) * count));
  }

  const Entry* FirstFrom(uint32_t bucket) const {
    for (; bucket < bucketCount_; ++bucket) {
      if (buckets_[bucket]) return buckets_[bucket];
    }
    return nullptr;
  }

  // The entry of the key, or null; `before` is the last entry with a smaller or equal hash that
  // the walk passed, after which a new entry belongs.
  Entry* Find(KeyArg key, uint32_t hash, Entry** before) const {
    *before = nullptr;
    for (Entry* entry = buckets_[hash % bucketCount_]; entry; entry = entry->next) {
      if (entry->hash > hash) break;
      if (entry->hash == hash && Traits::Equal(entry->key, key)) return entry;
      *before = entry;
    }
    return nullptr;
  }

  int32_t sizeIndex_ = 0;
  uint32_t bucketCount_ = g_size[0];
  int32_t count_ = 0;
  Entry** buckets_ = nullptr;
  bool growEnabled_ = true;
  int32_t threshold_ = 0;
  double loadFactor_ = 0.667;
};

// The framework's instances: keyed by String.
using StringLongHash = DynamicHash<String, const String&, LONG, LONG>;
using StringBoolHash = DynamicHash<String, const String&, bool, bool>;

}  // namespace ovixSystem

}  // namespace framework
