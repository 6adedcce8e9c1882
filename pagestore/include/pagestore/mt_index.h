// Paged B-tree index of one attribute: entries (key, 32-bit value) in key order, equal keys in
// value order. Two formats share the class family: the classic one (MTIndex: 2048-byte big-endian
// nodes, the root in the last block) and the NG one (MTIndexNG: 4096-byte little-endian nodes, the
// root in block 1, a free list of released nodes and a 22-byte trailer describing the key).
// Results are HRESULTs; one thread uses an index at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <pagestore/field_types.h>
#include <pagestore/mt_key.h>
#include <platform/oleauto.h>
#include <recordkitlib/sql_predicates.h>

namespace recordkitlib {
class ExternalSort;
class RecNumSet;
}  // namespace recordkitlib

namespace pagestore {

class FileHandle;
class MTBulkKeys;
class MTIndex;

// Arguments of MTIndex::Open, with the values of the file-creation call they stand for.
namespace mtfile {
inline constexpr DWORD GenericRead = 0x80000000u;
inline constexpr DWORD GenericWrite = 0x40000000u;
inline constexpr DWORD ShareRead = 1;
inline constexpr DWORD ShareWrite = 2;
inline constexpr DWORD CreateNew = 1;
inline constexpr DWORD CreateAlways = 2;
inline constexpr DWORD OpenExisting = 3;
inline constexpr DWORD OpenAlways = 4;
}  // namespace mtfile

// How a field's type becomes a key kind: native, text keys of up to 160 or of up to 80 bytes.
enum MTTypeMap : int32_t { MTTypeMapNative = 0, MTTypeMapText160 = 1, MTTypeMapText80 = 2 };

// A node short read or write.
inline constexpr HRESULT MT_E_SHORTIO = static_cast<HRESULT>(0x80040211u);

// One node buffer of an index, kept in host order; a position walks its entries.
class OVIX_EXPORT MTNode {
 public:
  explicit MTNode(MTIndex& index) : index_(index) {}

  HRESULT CreateNode();  // a zeroed buffer, position 0, no block
  HRESULT ReadNode(int32_t block);
  HRESULT Commit();
  void Trim();

  int32_t Brother() const { return Word(0); }
  int32_t Count() const { return Word(1); }
  int32_t FirstChild() const { return Word(2); }
  int32_t Value(int32_t i) const { return Word(3 + i); }
  void SetBrother(int32_t v) { SetWord(0, v); }
  void SetCount(int32_t v) { SetWord(1, v); }
  void SetFirstChild(int32_t v) { SetWord(2, v); }
  void SetValue(int32_t i, int32_t v) { SetWord(3 + i, v); }
  bool IsLeaf() const { return FirstChild() == 0; }
  // The child left of key i (the leftmost child for key 0).
  int32_t ChildLeftOf(int32_t i) const { return i == 0 ? FirstChild() : Value(i - 1); }
  int32_t GetLastIndex() const { return Count() > 0 ? Value(Count() - 1) : FirstChild(); }

  uint8_t* GetKeyPtr(int32_t i);
  const uint8_t* GetKeyPtr(int32_t i) const;
  // Reads key i into a key (text copied into the key) by the index's kind.
  void GetKey(int32_t i, MTKey& key) const;
  void SetKey(int32_t i, const MTKey& key);
  // Key i as text (the index's text buffer, valid until the next read) or as a number.
  const wchar_t* KeyText(int32_t i) const;
  double KeyNumber(int32_t i) const;
  int64_t KeyInt64(int32_t i) const;

  // Search comparison of key i with a key (floating tolerance); pair comparison (exact, then
  // value).
  int Compare(int32_t i, const MTKey& key) const;
  int ComparePair(int32_t i, const MTKey& key, int32_t value) const;
  int32_t FindFirst(const MTKey& key) const;  // first key not below; Count() when none
  int32_t FindLast(const MTKey& key) const;   // last key not above; -1 when none
  bool FindExact(const MTKey& key, int32_t value, int32_t& position) const;
  bool IsLastNode(const MTKey& key, bool inclusive) const;

  void Insert(int32_t p, const MTKey& key, int32_t value);
  void Delete(int32_t p, bool& wasLast);
  // Moves entries so that this node keeps half of the two; the right node gets the rest.
  void Rebalance(MTNode& right);
  void Rebalance(MTNode& middle, MTNode& right);
  void Merge(MTNode& right);
  void Clear();

  int32_t block = -1;
  int32_t pos = 0;
  bool clean = true;

 private:
  friend class MTIndex;
  int32_t Word(int32_t i) const;
  void SetWord(int32_t i, int32_t v);
  void MoveEntries(MTNode& from, int32_t fromPos, MTNode& to, int32_t toPos, int32_t count);
  MTIndex& index_;
  std::vector<uint8_t> buffer_;
};

// A search position on the leaf level.
// A walk along the leaves from the place a search found. Every step to a right brother counts
// against the number of nodes the file can hold, from the search to the end of the walk, so that a
// damaged chain of brothers that loops answers E_FAIL instead of walking for ever.
class OVIX_EXPORT MTSearch {
 public:
  MTSearch() = default;
  bool IsValid() const { return valid_; }
  HRESULT Next(MTKey& key, int32_t& value);
  HRESULT ReadTo(const MTKey& bound, bool inclusive, recordkitlib::RecNumSet* ids);
  HRESULT SkipTo(const MTKey& bound, bool inclusive);
  HRESULT ReadToEnd(recordkitlib::RecNumSet* ids);

 private:
  friend class MTIndex;
  // Moves the walk's node to its right brother; E_FAIL past the number of nodes of the file.
  HRESULT StepToBrother();
  bool valid_ = false;
  MTIndex* index_ = nullptr;
  MTNode* node_ = nullptr;
  int64_t steps_ = 0;
};

class OVIX_EXPORT MTIndex {
 public:
  static constexpr int32_t kMaxLevels = 20;

  MTIndex(MTDataType kind, int32_t length, uint32_t codePage);
  virtual ~MTIndex();
  MTIndex(const MTIndex&) = delete;
  MTIndex& operator=(const MTIndex&) = delete;

  void SetDataType(MTDataType kind, int32_t length);
  // The key kind of a field of that type and length; fields that make no key give kind 0.
  void SetDataType(FieldType type, int32_t length, MTTypeMap map);
  HRESULT Open(const wchar_t* path, DWORD access, DWORD share, void* security, DWORD disposition,
               DWORD flags, void* templateFile);
  HRESULT Close();
  HRESULT RefreshCache();
  bool IsEmpty();
  bool IsOpen() const { return file_ != nullptr; }

  HRESULT Insert(const MTKey& key, int32_t value);
  HRESULT Delete(const MTKey& key, int32_t value);

  HRESULT Search(const MTKey& key, bool first, MTSearch& search);
  HRESULT SearchFirst(MTSearch& search);
  HRESULT Search(VARIANT** values, int32_t count, ovixSQLPredicates predicate,
                 recordkitlib::RecNumSet* ids);
  HRESULT GetMinKey(MTKey& key);
  HRESULT GetMaxKey(MTKey& key);
  HRESULT SearchKeyValue(const MTKey& key, int32_t value);

  // A bulk load sorts its entries in memory while they take at most the budget's bytes (a
  // 32-bit integer key takes 8, a 64-bit one 16), and through temporary runs of about that size
  // beyond it.
  static constexpr size_t kDefaultBulkLoadBudget = size_t{1} << 30;
  void SetBulkLoadBudget(size_t bytes) { bulkBudget_ = bytes; }
  HRESULT StartBulkLoad(int32_t expected);
  HRESULT BulkInsert(const MTKey& key, int32_t value);
  HRESULT FinishBulkLoad(bool keepExisting);

  virtual bool Validate();
  void SetTrace(bool on) { trace_ = on; }
  HRESULT ReplayTrace(const wchar_t* path);

  MTDataType DataType() const { return kind_; }
  int32_t KeyLength() const { return keyLength_; }
  int32_t MaxKeys() const { return maxKeys_; }
  int32_t NodeSize() const { return nodeSize_; }
  int32_t Depth() const { return depth_; }
  int32_t RootBlock() const { return rootBlock_; }
  bool IsTruncated() const { return truncated_; }
  int64_t Size() const;
  const std::wstring& TracePath() const { return tracePath_; }

 protected:
  MTIndex(MTDataType kind, int32_t length, uint32_t codePage, int32_t nodeSize);

  virtual bool IsLE() const { return false; }
  virtual void CalculateMaxKeys();
  virtual HRESULT SetupCache();
  virtual HRESULT ReadMetadata() { return S_OK; }
  virtual HRESULT WriteMetadata() { return S_OK; }
  virtual void ResetEntryCount() {}
  virtual void IncrementEntryCount() {}
  virtual void DecrementEntryCount() {}
  virtual HRESULT AssignNewNodeIndex(int32_t& block);
  virtual void AddToFreeList(MTNode& node) {}
  virtual HRESULT PrepareToGrowTree(int32_t& a, int32_t& b);
  virtual int32_t GetStartBlockForBulkLoad() const { return 1; }
  virtual HRESULT PostBulkLoad();
  bool ValidateTree();

  HRESULT ReadBlock(int32_t block, uint8_t* buffer);
  HRESULT WriteBlock(int32_t block, const uint8_t* buffer);
  HRESULT ReadNode(int32_t level, int32_t block);
  MTNode* Level(int32_t level) { return levels_[level].get(); }
  MTNode* GetScratchNode();
  void ReleaseScratchNode() { scratchInUse_ = false; }
  HRESULT CreateRootNode();
  // Hands the entries held in memory to the external sort, in the order they came in.
  HRESULT MoveBulkKeysToSort();
  HRESULT DoSearchFirst(int32_t& leafLevel);
  HRESULT DoSearchKey(const MTKey& key, bool first);
  HRESULT DoSearchKeyValue(int32_t level, const MTKey& key, int32_t value, int& direction);
  HRESULT DoInsert(int32_t level, const MTKey& key, int32_t value);
  HRESULT SplitThree(int32_t level, MTNode& left, MTNode& right, int32_t p, const MTKey& key,
                     int32_t value);
  HRESULT GrowTree(const MTKey& key, int32_t value);
  HRESULT DoUpdate(int32_t level, const MTKey& key);
  HRESULT DoDelete(int32_t level);
  HRESULT ShrinkTree();
  HRESULT FindInParent(int32_t level, int32_t childBlock);
  HRESULT UpdateBrother(MTNode& node);
  void Trace(wchar_t operation, const MTKey& key, int32_t value);
  void ReleaseNodes();

  friend class MTNode;
  friend class MTSearch;

  MTDataType kind_ = MTDataTypeNone;
  int32_t keyLength_ = 0;
  int32_t maxKeys_ = 0;
  int32_t minKeys_ = 0;
  int32_t keyOffset_ = 0;
  int32_t rootBlock_ = 0;
  uint32_t codePage_ = 0;
  bool truncated_ = false;
  int32_t nodeSize_;
  int32_t depth_ = 0;
  std::unique_ptr<FileHandle> file_;
  std::unique_ptr<MTNode> levels_[kMaxLevels];
  std::unique_ptr<MTNode> scratch_;
  bool scratchInUse_ = false;
  mutable wchar_t keyText_[MTKey::kMaxText + 1] = {};
  bool bulk_ = false;
  std::unique_ptr<recordkitlib::ExternalSort> sort_;
  // Numeric entries of a bulk load while they fit the budget; then they go to sort_.
  std::unique_ptr<MTBulkKeys> bulkKeys_;
  size_t bulkBudget_ = kDefaultBulkLoadBudget;
  // Classic 16-bit keys are reversed in 32-bit units; attribute index files reverse each key.
  bool shortKeysByUnit_ = true;
  bool trace_ = false;
  FILE* traceFile_ = nullptr;
  std::wstring tracePath_;
};

class OVIX_EXPORT MTIndexNG : public MTIndex {
 public:
  MTIndexNG();
  HRESULT Create(const wchar_t* path, MTDataType kind, int32_t length);
  // Creates or opens the index of a field: dates become double keys and strings 16-bit text.
  HRESULT Create(const wchar_t* path, FieldType type, int32_t length);
  bool Validate() override;
  int32_t EntryCount() const { return entryCount_; }
  int32_t FreeListHead() const { return freeHead_; }

 protected:
  bool IsLE() const override { return true; }
  void CalculateMaxKeys() override;
  HRESULT SetupCache() override;
  HRESULT ReadMetadata() override;
  HRESULT WriteMetadata() override;
  void ResetEntryCount() override { entryCount_ = 0; }
  void IncrementEntryCount() override { ++entryCount_; }
  void DecrementEntryCount() override {
    if (entryCount_ > 0) --entryCount_;
  }
  HRESULT AssignNewNodeIndex(int32_t& block) override;
  void AddToFreeList(MTNode& node) override;
  HRESULT PrepareToGrowTree(int32_t& a, int32_t& b) override;
  int32_t GetStartBlockForBulkLoad() const override { return 2; }
  HRESULT PostBulkLoad() override;

 private:
  int32_t entryCount_ = 0;
  int32_t freeHead_ = 0;
};

}  // namespace pagestore
