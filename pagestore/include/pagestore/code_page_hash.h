// Hash: a chained map with a fixed number of buckets, used by the code page converter for its
// language-driver maps and the reverse map of an upper-half table. An entry's hash value is its key
// shifted right by 4 bits; the entries of a bucket stay in ascending order of hash value.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pagestore {

template <class Key, class KeyArg, class Value, class ValueArg>
class Hash {
 public:
  explicit Hash(unsigned buckets = 17) : heads_(buckets ? buckets : 1, nullptr) {}
  ~Hash() { RemoveAll(); }
  Hash(const Hash&) = delete;
  Hash& operator=(const Hash&) = delete;

  void SetAt(KeyArg key, ValueArg value) {
    const uint64_t h = HashOf(key);
    Entry** link = &heads_[h % heads_.size()];
    while (*link && (*link)->hash < h) link = &(*link)->next;
    for (Entry** walk = link; *walk && (*walk)->hash == h; walk = &(*walk)->next) {
      if ((*walk)->key == key) {
        (*walk)->value = value;
        return;
      }
      link = &(*walk)->next;
    }
    *link = new Entry{key, value, *link, h};
    ++count_;
  }

  bool Lookup(KeyArg key, Value& value) const {
    const uint64_t h = HashOf(key);
    for (const Entry* e = heads_[h % heads_.size()]; e && e->hash <= h; e = e->next) {
      if (e->hash == h && e->key == key) {
        value = e->value;
        return true;
      }
    }
    return false;
  }

  size_t GetCount() const { return count_; }

  void RemoveAll() {
    for (Entry*& head : heads_) {
      while (head) {
        Entry* next = head->next;
        delete head;
        head = next;
      }
    }
    count_ = 0;
  }

 private:
  struct Entry {
    Key key;
    Value value;
    Entry* next;
    uint64_t hash;
  };
  static uint64_t HashOf(KeyArg key) { return static_cast<uint64_t>(key) >> 4; }

  std::vector<Entry*> heads_;
  size_t count_ = 0;
};

}  // namespace pagestore
