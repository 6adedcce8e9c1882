// An attribute index file (".atx") of one field of a table, searched by SQL predicate into an ID
// set. Bulk builds go through MTreeIndexBuilder; opening, creating, single inserts and deletes and
// searches go through an index engine that reads and updates the same file format.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/id_sets.h>
#include <pagestore/mt_index.h>
#include <pagestore/mtree_index_builder.h>
#include <platform/oleauto.h>

namespace pagestore {

class OVIX_EXPORT MTreeIndex {
 public:
  enum Mode : int32_t { ModeClosed = 1, ModeCreated = 2, ModeBulk = 3 };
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

  // The key description from the field's variant type, length, precision and scale; E_FAIL (the
  // description unchanged) for a type that cannot be indexed, the field's failure when it cannot
  // tell them.
  HRESULT SetupFieldProperties(IField* field);
  HRESULT Create(const std::wstring& path, IField* field, bool bulk);
  HRESULT Open(const std::wstring& path, IField* field, Mode mode);
  void Close();

  HRESULT InsertEntry(const VARIANT& value, int32_t recordId);
  HRESULT DeleteEntry(const VARIANT& value, int32_t recordId);
  // Adds the record ids of the entries that meet the predicate with the values to `ids`. The
  // values of IN and NOT IN are sorted in place.
  HRESULT Search(VARIANT** values, int32_t count, ovixSQLPredicates predicate, IFIDSet* ids);

  const KeyDescription& Description() const { return description_; }
  Mode GetMode() const { return mode_; }

 private:
  // What the index keeps of its field.
  struct FieldInfo {
    FieldType type = FieldInteger;
    VARTYPE varType = VT_I4;
    int32_t length = 0;
    int32_t precision = 0;
    int32_t scale = 0;
  };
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
