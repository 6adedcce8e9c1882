// MTreeNG: the attribute index of one field of an index definition, an ".atx" B-tree file beside
// the table file (pagestore's MTIndexNG) whose keys are the field's values and whose record
// numbers are object IDs. The functional form LOWER(field) of a text field keys the lower-cased
// text, so that case-insensitive terms can use it. Null values have no key. A missing file, a file
// keyed for another field type, or a failed key insert or delete deletes the file and answers
// kIndexNeedsRebuild, after which the index manager rebuilds the index from the table's rows.
// Searches by where clause keep IndexInfo's default here.
#pragma once
#include <memory>

#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/indexes.h>
#include <pagestore/mt_index.h>
#include <platform/com_ptr.h>
#include <zyqcore/string.h>

#include "indexes/index_info.h"

namespace folderstore {

class Datafile;

// The key kind (MTDataType) that an index file records for each field type, by ovixFieldType;
// 0 for the types that make no key.
extern const int32_t kValidKeyTypes[13];

// Stores a key's value in a variant: text as VT_BSTR, 16-bit integers as VT_I2 (a VT_BOOL value
// keeps its type), 32-bit integers as VT_I4 (VT_BOOL, VT_ERROR keep their type), 64-bit integers
// as VT_CY with the integer's eight bytes, floats as VT_R4, doubles and dates as VT_R8 (a VT_DATE
// value keeps its type); a key of any other kind leaves the value unchanged.
HRESULT VariantFromMTKey(Variant& value, const pagestore::MTKey& key);

class MTreeNG : public IndexInfo {
 public:
  // Over the table file at tablePath; `field` is the definition's field (null when the caller
  // keys the file itself). The file is "<table>.<index>.atx", or "<table>.<index>.<field>.atx"
  // when the definition has several fields. The definition is made ascending and non-unique.
  MTreeNG(Datafile* datafile, const wchar_t* tablePath, IIndex* index, IField* field,
          bool severalFields);
  ~MTreeNG() override;
  MTreeNG(const MTreeNG&) = delete;
  MTreeNG& operator=(const MTreeNG&) = delete;

  bool IsSpatial() override { return false; }
  LONG GetType() override { return 2; }
  HRESULT AddField(LONG fieldPosition, IField* field) override;
  HRESULT DeleteIndex() override;
  HRESULT CloseIndex() override;
  HRESULT Truncate() override;
  HRESULT RefreshCache() override;
  std::vector<LONG> GetFieldIndexes() override { return {fieldPosition_}; }
  HRESULT Insert(LONG objectId, tagFieldValue* values) override;
  HRESULT Delete(LONG objectId, tagFieldValue* values) override;
  HRESULT Update(LONG objectId, tagFieldValue* oldValues, tagFieldValue* newValues) override;
  HRESULT StartLoadOnlyMode(RebuildType type) override;
  HRESULT EndLoadOnlyMode() override;
  HRESULT GetMinValue(Variant& value) override;
  HRESULT GetMaxValue(Variant& value) override;

  // Opens the existing file for reading, or for writing when asked; kIndexNeedsRebuild when the
  // file is missing or keyed for another field type (the file is then deleted).
  HRESULT OpenIndex(bool forWriting);

  const String& GetPath() const { return path_; }
  // The table field that terms must name: the definition's field without its function.
  const String& GetIndexedFieldName() const { return indexedFieldName_; }
  bool IsLowerCase() const { return lowerCase_; }
  LONG GetFieldPosition() const { return fieldPosition_; }

 protected:
  pagestore::MTIndexNG& Tree() { return *tree_; }
  bool IsOpen() const { return open_; }

 private:
  // Inserts or deletes the key of the row's value at the bound position.
  HRESULT ChangeKey(LONG objectId, tagFieldValue* values, bool insert);
  // Creates or opens the file for writing, keyed for the field definition's type.
  HRESULT CreateForField();

  LONG fieldPosition_ = -1;
  String path_;
  std::unique_ptr<pagestore::MTIndexNG> tree_;
  bool lowerCase_ = false;
  String indexedFieldName_;
  bool open_ = false;
  bool openForWriting_ = false;
  ComPtr<IField> field_;
  Datafile* datafile_ = nullptr;
  RebuildType rebuildType_ = KeepEntries;
};

}  // namespace folderstore
