// OIDIndexInfo: the object-ID index of a table. It has no file of its own: a row's object ID is its
// record number in the table's record file, and the record file keeps the index of which numbers
// are live on every row change. The object answers the smallest and largest object IDs from that
// record index, which it asks of the table each time (compaction replaces the record file).
#pragma once
#include <zyqcore/string.h>

#include "indexes/index_info.h"

namespace folderstore {

class StandardDatafile;

class OIDIndexInfo : public IndexInfo {
 public:
  explicit OIDIndexInfo(StandardDatafile* table) : table_(table) {}

  bool IsSpatial() override { return false; }
  LONG GetType() override { return 16; }
  // Keeps the field's name; the position stays -1.
  HRESULT AddField(LONG fieldPosition, IField* field) override;
  HRESULT DeleteIndex() override { return S_OK; }
  HRESULT CloseIndex() override;
  HRESULT Truncate() override { return S_OK; }
  HRESULT RefreshCache() override { return S_OK; }
  std::vector<LONG> GetFieldIndexes() override { return {fieldPosition_}; }
  HRESULT Insert(LONG, tagFieldValue*) override { return S_OK; }
  HRESULT Delete(LONG, tagFieldValue*) override { return S_OK; }
  HRESULT Update(LONG, tagFieldValue*, tagFieldValue*) override { return S_OK; }
  HRESULT StartLoadOnlyMode(RebuildType) override { return S_OK; }
  HRESULT EndLoadOnlyMode() override { return S_OK; }
  // No spatial answer: S_FALSE and no set.
  HRESULT Search(IEnvelope*, IFIDSet** result) override;
  using IndexInfo::Search;
  // The smallest live object ID as VT_I4, -1 for a table without rows.
  HRESULT GetMinValue(Variant& value) override;
  // The largest object ID live or reserved as VT_I4, 0 when there is none.
  HRESULT GetMaxValue(Variant& value) override;

  const String& GetFieldName() const { return fieldName_; }

 private:
  StandardDatafile* table_ = nullptr;
  String fieldName_;
  LONG fieldPosition_ = -1;
};

}  // namespace folderstore
