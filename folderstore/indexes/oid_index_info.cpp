#include "indexes/oid_index_info.h"

#include <pagestore/vfile_ng.h>
#include <platform/bstring.h>

#include "indexes/mtree_ng.h"
#include "storage/standard_datafile.h"

namespace folderstore {

namespace {

// The table's record file, whose record index says which object IDs are live; null when the table
// has none open.
pagestore::VFileNG* RecordFile(StandardDatafile* table) {
  if (!table || table->GetRecordFileCount() == 0) return nullptr;
  pagestore::VFileNG* file = table->GetRecordFile(0);
  return file && file->IsOpen() ? file : nullptr;
}

// Stores an object ID as a 32-bit integer key would be stored.
HRESULT StoreObjectId(Variant& value, int32_t objectId) {
  return VariantFromMTKey(value, pagestore::MTKey(objectId));
}

}  // namespace

HRESULT OIDIndexInfo::AddField(LONG, IField* field) {
  if (!field) return E_POINTER;
  BString name;
  const HRESULT hr = field->get_Name(&name);
  if (FAILED(hr)) return hr;
  fieldName_ = String(name.get());
  return S_OK;
}

// The record index belongs to the record file, which opens and closes it with itself: closing it
// under an open record file would make every later read find its row deleted. There is nothing of
// this object's own to close.
HRESULT OIDIndexInfo::CloseIndex() { return S_OK; }

HRESULT OIDIndexInfo::Search(IEnvelope*, IFIDSet** result) {
  if (result) *result = nullptr;
  return S_FALSE;
}

HRESULT OIDIndexInfo::GetMinValue(Variant& value) {
  pagestore::VFileNG* file = RecordFile(table_);
  return StoreObjectId(value, file ? file->GetMinRecordNumber() : -1);
}

HRESULT OIDIndexInfo::GetMaxValue(Variant& value) {
  pagestore::VFileNG* file = RecordFile(table_);
  return StoreObjectId(value, file ? file->GetMaxRecordNumber(true) : 0);
}

}  // namespace folderstore
