// An attribute index file (".atx") of one field of a table, searched by SQL predicate. Bulk builds
// go through MTreeIndexBuilder; opening, creating, single inserts and deletes and searches go
// through an index engine that reads and updates the same file format.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <pagestore/mt_index.h>
#include <pagestore/mtree_index_builder.h>
#include <platform/oleauto.h>

namespace recordkitlib {
class RecNumSet;
}  // namespace recordkitlib

namespace pagestore {

class OVIX_EXPORT MTreeIndex {
 public:
  enum Mode : int32_t { ModeClosed = 1, ModeCreated = 2, ModeBulk = 3 };
  // What the index needs of its field.
  struct FieldInfo {
    FieldType type = FieldInteger;
    VARTYPE varType = VT_I4;
    int32_t length = 0;
    int32_t precision = 0;
    int32_t scale = 0;
  };
  // The key description: start, width, item type (2 character, others numeric) and decimals.
  struct KeyDescription {
    int32_t start = 0;
    int32_t width = 0;
    int32_t itemType = 0;
    int32_t decimals = 0;
  };

  MTreeIndex();
  ~MTreeIndex();
  MTreeIndex(const MTreeIndex&) = delete;
  MTreeIndex& operator=(const MTreeIndex&) = delete;

  static bool IndexExists(const std::wstring& path);
  static bool DeleteIndex(const std::wstring& path);

  HRESULT SetupFieldProperties(const FieldInfo& field);
  HRESULT Create(const std::wstring& path, const FieldInfo& field, bool bulk);
  HRESULT Open(const std::wstring& path, const FieldInfo& field, Mode mode);
  void Close();

  HRESULT InsertEntry(const VARIANT& value, int32_t recordId);
  HRESULT DeleteEntry(const VARIANT& value, int32_t recordId);
  HRESULT Search(VARIANT** values, int32_t count, ovixSQLPredicates predicate,
                 recordkitlib::RecNumSet* ids);

  const KeyDescription& Description() const { return description_; }
  Mode GetMode() const { return mode_; }

 private:
  class Engine;
  HRESULT OpenEngine(const std::wstring& path, DWORD disposition);
  bool IsCharacter() const { return description_.itemType == 2; }

  KeyDescription description_;
  FieldInfo field_;
  Mode mode_ = ModeClosed;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<MTreeIndexBuilder> builder_;
};

}  // namespace pagestore
