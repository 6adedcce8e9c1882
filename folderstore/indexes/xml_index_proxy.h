// XMLIndexProxy: the index object (kind 5) that adapts the XML column index of one field to the
// index manager. It opens the XML index for each operation and closes it afterwards (unless the
// XML index reports a bulk load); a null XML value is not indexed.
#pragma once
#include <memory>

#include <platform/com_ptr.h>

#include "indexes/index_info.h"
#include "indexes/xml_index.h"

namespace folderstore {

class WorkspaceSeam;

class XMLIndexProxy : public IndexInfo {
 public:
  // Keeps its arguments (a reference on the definition) and opens the XML index; a failed open is
  // not reported, every later operation opens again.
  XMLIndexProxy(WorkspaceSeam* workspace, const String& tableName, const String& oidFieldName,
                LONG fieldPosition, IIndex* index);
  ~XMLIndexProxy() override;

  bool IsSpatial() override { return false; }
  LONG GetType() override { return 5; }
  HRESULT AddField(LONG, IField*) override { return S_OK; }
  HRESULT DeleteIndex() override;
  HRESULT CloseIndex() override;
  HRESULT Truncate() override;
  HRESULT RefreshCache() override { return S_OK; }
  std::vector<LONG> GetFieldIndexes() override { return {fieldPosition_}; }
  HRESULT Insert(LONG objectId, tagFieldValue* values) override;
  HRESULT Delete(LONG objectId, tagFieldValue* values) override;
  HRESULT Update(LONG objectId, tagFieldValue* oldValues, tagFieldValue* newValues) override;
  HRESULT StartLoadOnlyMode(RebuildType type) override;
  HRESULT EndLoadOnlyMode() override;
  using IndexInfo::Search;
  // S_FALSE when the XML index combined the sets of several conditions.
  HRESULT Search(XPathQuery* query, IFIDSet** result) override;

  HRESULT OpenIndex();
  HRESULT CreateIndex();

 private:
  // Closes the XML index unless it is loading in bulk.
  void CloseUnlessLoading();

  WorkspaceSeam* workspace_;
  String tableName_;
  String oidFieldName_;
  ComPtr<IIndex> index_;
  LONG fieldPosition_;
  std::unique_ptr<XMLIndex> xmlIndex_;
};

}  // namespace folderstore
