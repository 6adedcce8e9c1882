// VirtualDatafile: the data file of a system table that has no file yet. Its field set comes from
// the catalog's static definition of the table; it has no rows, scans end at once, and writes are
// refused until the catalog turns the table into a table file on its first write.
#pragma once
#include "storage/datafile.h"

namespace folderstore {

class VirtualDatafile : public Datafile {
 public:
  VirtualDatafile(WorkspaceSeam* workspace, const String& tableName, const String& fileName);

  HRESULT Create(IFields* fields, const wchar_t* configurationKeyword) override;
  HRESULT Open(Mode mode) override;
  void Close() override {}
  HRESULT Delete(bool removeIndexes) override { return S_FALSE; }
  using Datafile::Delete;
  HRESULT Rename(const String& newName) override { return S_FALSE; }
  HRESULT Truncate() override { return S_FALSE; }
  bool IsOpen() const override { return true; }
  HRESULT AddField(IField* field) override { return E_NOTIMPL; }
  HRESULT DeleteField(const wchar_t* fieldName) override { return E_NOTIMPL; }
  HRESULT FieldSetModified() override { return E_NOTIMPL; }
  LONG GetRowCount() override { return 0; }
  LONG GetMinRowID() override { return 0; }
  LONG GetMaxRowID() override { return 0; }
  HRESULT AddIndex(IIndex* index) override { return S_FALSE; }
  HRESULT DeleteIndex(IIndex* index) override { return S_FALSE; }
  HRESULT ReadRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) override;
  HRESULT ReadNextRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) override;
  HRESULT InsertRow(tagFieldValue* values, LONG& objectId, bool assignObjectId,
                    bool makeGlobalId) override;
  HRESULT UpdateRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) override;
  HRESULT UpdateRows(ScanContext& context, tagFieldValue* values, LONG* fieldMap) override;
  HRESULT DeleteRow(ScanContext& context) override { return E_NOTIMPL; }
  HRESULT DeleteRows(ScanContext& context) override { return E_NOTIMPL; }
  HRESULT Flush() override { return S_FALSE; }
  HRESULT FlushHeader() override { return S_FALSE; }
  bool IsRowDeleted(LONG objectId) override { return false; }
  HRESULT PutExtent(WKSEnvelope& extent) override { return S_FALSE; }
  HRESULT PutMExtent(double minimum, double maximum) override { return S_FALSE; }
  HRESULT PutZExtent(double minimum, double maximum) override { return S_FALSE; }
  HRESULT PutSpatialReference(ISpatialReference* reference) override { return S_FALSE; }
  HRESULT PutRasterSpatialReference(ISpatialReference* reference) override { return S_FALSE; }
  HRESULT CompactFile() override { return S_OK; }
  DatafileFormat GetFormat() const override { return Virtual; }
  // Attaches a new VirtualContext to the scan context.
  HRESULT InitializeScanContext(ScanContext& context, LONG* fieldMap) override;
  // Makes an empty index set when none is held.
  HRESULT SetupIndexes() override;
  HRESULT SearchOIDIndex(IFIDSet* ids, ScanContext& context) override { return S_FALSE; }
  HRESULT SearchAttributeIndexes(recordkitlib::SqlNodeWhere* where, ScanContext& context) override {
    return S_FALSE;
  }
  using Datafile::SearchAttributeIndexes;
  HRESULT SearchSpatialIndex(IEnvelope* envelope, ScanContext& context) override { return S_FALSE; }
  HRESULT SearchXMLIndex(const wchar_t* fieldName, XPathQuery* query,
                         ScanContext& context) override {
    return S_FALSE;
  }
};

}  // namespace folderstore
