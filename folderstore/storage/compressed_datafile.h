// CompressedDatafile: the data file of a compressed read-only table. Such a table is read by an
// outside reader module that is not part of this system, so a compressed table here has no reader:
// it cannot be opened or read (GDB_E_NO_COMPRESSED_READER), reports no rows, and refuses every
// change as any compressed table does (GDB_E_COMPRESSED_READ_ONLY).
#pragma once
#include "storage/datafile.h"

namespace folderstore {

class CompressedDatafile : public Datafile {
 public:
  CompressedDatafile(WorkspaceSeam* workspace, const String& tableName, const String& fileName);

  HRESULT Create(IFields* fields, const wchar_t* configurationKeyword) override;
  HRESULT Open(Mode mode) override;
  void Close() override {}
  HRESULT Delete(bool removeIndexes) override;
  using Datafile::Delete;
  HRESULT Rename(const String& newName) override;
  HRESULT Truncate() override;
  HRESULT Copy(const wchar_t* folder, const wchar_t* baseName) override;
  bool IsOpen() const override { return false; }
  HRESULT AddField(IField* field) override;
  HRESULT DeleteField(const wchar_t* fieldName) override;
  HRESULT FieldSetModified() override;
  LONG GetRowCount() override { return 0; }
  LONG GetMinRowID() override { return 0; }
  LONG GetMaxRowID() override { return 0; }
  // A table that cannot be opened leaves the value as it was: S_OK.
  HRESULT GetMinFieldValue(const wchar_t* fieldName, Variant& value) override;
  HRESULT GetMaxFieldValue(const wchar_t* fieldName, Variant& value) override;
  HRESULT AddIndex(IIndex* index) override;
  HRESULT DeleteIndex(IIndex* index) override;
  HRESULT ReadRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) override;
  HRESULT ReadNextRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) override;
  HRESULT InsertRow(tagFieldValue* values, LONG& objectId, bool assignObjectId,
                    bool makeGlobalId) override;
  HRESULT UpdateRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) override;
  HRESULT UpdateRows(ScanContext& context, tagFieldValue* values, LONG* fieldMap) override;
  HRESULT DeleteRow(ScanContext& context) override;
  HRESULT DeleteRows(ScanContext& context) override;
  HRESULT Flush() override;
  HRESULT FlushHeader() override;
  bool IsRowDeleted(LONG objectId) override { return false; }
  HRESULT PutExtent(WKSEnvelope& extent) override;
  HRESULT PutMExtent(double minimum, double maximum) override;
  HRESULT PutZExtent(double minimum, double maximum) override;
  HRESULT PutSpatialReference(ISpatialReference* reference) override;
  HRESULT PutRasterSpatialReference(ISpatialReference* reference) override;
  HRESULT CompactFile() override { return S_OK; }
  DatafileFormat GetFormat() const override { return Compressed; }
  HRESULT InitializeScanContext(ScanContext& context, LONG* fieldMap) override;
  HRESULT SetupIndexes() override;
  HRESULT SearchOIDIndex(IFIDSet* ids, ScanContext& context) override;
  HRESULT SearchAttributeIndexes(recordkitlib::SqlNodeWhere* where, ScanContext& context) override;
  using Datafile::SearchAttributeIndexes;
  HRESULT SearchSpatialIndex(IEnvelope* envelope, ScanContext& context) override;
  HRESULT SearchXMLIndex(const wchar_t* fieldName, XPathQuery* query,
                         ScanContext& context) override {
    return S_FALSE;
  }
};

}  // namespace folderstore
