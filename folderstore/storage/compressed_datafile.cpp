// A compressed read-only table without its outside reader: every read answers that the reader is
// missing, every change that the table is read-only.
#include "storage/compressed_datafile.h"

#include <interfaces/geodatabase/result_codes.h>

namespace folderstore {

CompressedDatafile::CompressedDatafile(WorkspaceSeam* workspace, const String& tableName,
                                       const String& fileName)
    : Datafile(workspace, tableName, fileName) {}

// A compressed table is never created here; the refusal is the code the factory answers for
// compaction, which it cannot do either.
HRESULT CompressedDatafile::Create(IFields*, const wchar_t*) { return GDB_E_CANNOT_COMPACT; }

HRESULT CompressedDatafile::Open(Mode mode) {
  if (mode == ReadWrite) return GDB_E_COMPRESSED_READ_ONLY;
  return GDB_E_NO_COMPRESSED_READER;
}

HRESULT CompressedDatafile::Delete(bool) { return GDB_E_NO_COMPRESSED_READER; }
HRESULT CompressedDatafile::Rename(const String&) { return GDB_E_NO_COMPRESSED_READER; }
HRESULT CompressedDatafile::Truncate() { return GDB_E_NO_COMPRESSED_READER; }
HRESULT CompressedDatafile::Copy(const wchar_t*, const wchar_t*) {
  return GDB_E_NO_COMPRESSED_READER;
}
HRESULT CompressedDatafile::AddField(IField*) { return GDB_E_COMPRESSED_READ_ONLY; }
HRESULT CompressedDatafile::DeleteField(const wchar_t*) { return GDB_E_COMPRESSED_READ_ONLY; }
HRESULT CompressedDatafile::FieldSetModified() { return GDB_E_COMPRESSED_READ_ONLY; }
HRESULT CompressedDatafile::GetMinFieldValue(const wchar_t*, Variant&) { return S_OK; }
HRESULT CompressedDatafile::GetMaxFieldValue(const wchar_t*, Variant&) { return S_OK; }

HRESULT CompressedDatafile::AddIndex(IIndex*) {
  if (indexes_) indexes_->Release();
  indexes_ = nullptr;
  return GDB_E_NO_COMPRESSED_READER;
}

HRESULT CompressedDatafile::DeleteIndex(IIndex* index) { return AddIndex(index); }

HRESULT CompressedDatafile::ReadRow(ScanContext&, tagFieldValue*, LONG*) {
  return GDB_E_NO_COMPRESSED_READER;
}
HRESULT CompressedDatafile::ReadNextRow(ScanContext&, tagFieldValue*, LONG*) {
  return GDB_E_NO_COMPRESSED_READER;
}
HRESULT CompressedDatafile::InsertRow(tagFieldValue*, LONG&, bool, bool) {
  return GDB_E_COMPRESSED_READ_ONLY;
}
HRESULT CompressedDatafile::UpdateRow(ScanContext&, tagFieldValue*, LONG*) {
  return GDB_E_COMPRESSED_READ_ONLY;
}
HRESULT CompressedDatafile::UpdateRows(ScanContext&, tagFieldValue*, LONG*) {
  return GDB_E_COMPRESSED_READ_ONLY;
}
HRESULT CompressedDatafile::DeleteRow(ScanContext&) { return GDB_E_COMPRESSED_READ_ONLY; }
HRESULT CompressedDatafile::DeleteRows(ScanContext&) { return GDB_E_COMPRESSED_READ_ONLY; }
HRESULT CompressedDatafile::Flush() { return GDB_E_COMPRESSED_READ_ONLY; }
HRESULT CompressedDatafile::FlushHeader() { return GDB_E_COMPRESSED_READ_ONLY; }
HRESULT CompressedDatafile::PutExtent(WKSEnvelope&) { return GDB_E_COMPRESSED_READ_ONLY; }
HRESULT CompressedDatafile::PutMExtent(double, double) { return GDB_E_COMPRESSED_READ_ONLY; }
HRESULT CompressedDatafile::PutZExtent(double, double) { return GDB_E_COMPRESSED_READ_ONLY; }
HRESULT CompressedDatafile::PutSpatialReference(ISpatialReference*) {
  return GDB_E_COMPRESSED_READ_ONLY;
}
HRESULT CompressedDatafile::PutRasterSpatialReference(ISpatialReference*) {
  return GDB_E_COMPRESSED_READ_ONLY;
}
HRESULT CompressedDatafile::InitializeScanContext(ScanContext&, LONG*) {
  return GDB_E_NO_COMPRESSED_READER;
}
HRESULT CompressedDatafile::SetupIndexes() { return indexes_ ? S_OK : GDB_E_NO_COMPRESSED_READER; }
HRESULT CompressedDatafile::SearchOIDIndex(IFIDSet*, ScanContext&) {
  return GDB_E_NO_COMPRESSED_READER;
}
HRESULT CompressedDatafile::SearchAttributeIndexes(recordkitlib::SqlNodeWhere*, ScanContext&) {
  return GDB_E_NO_COMPRESSED_READER;
}
HRESULT CompressedDatafile::SearchSpatialIndex(IEnvelope*, ScanContext&) {
  return GDB_E_NO_COMPRESSED_READER;
}

}  // namespace folderstore
