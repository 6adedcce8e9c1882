// IndexManagerSeam: what a standard table file asks of its index manager (the manager of its index
// definitions file and index files). Made once per table by SetupIndexes through MakeIndexManager.
// Until the index manager with its index files is built, MakeIndexManager gives
// DefinitionsIndexManager, which keeps the table's index definitions in memory and has no index
// file to fill, search, empty or rebuild.
#pragma once
#include <cstdint>
#include <memory>

#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/indexes.h>
#include <platform/com_ptr.h>
#include <platform/types.h>
#include <zyqcore/string.h>

namespace folderstore {

class StandardDatafile;
class WorkspaceSeam;

class IndexManagerSeam {
 public:
  virtual ~IndexManagerSeam() = default;

  // The index definitions, with a new reference.
  virtual HRESULT GetIndexes(IIndexes** indexes) = 0;
  virtual HRESULT AddIndex(IIndex* index) = 0;
  virtual HRESULT DeleteIndex(IIndex* index) = 0;
  virtual HRESULT FieldAdded(IField* field) = 0;
  virtual HRESULT FieldDeleted(const wchar_t* fieldName) = 0;
  virtual HRESULT SetLoadOnlyMode(bool mode) = 0;
  virtual HRESULT TruncateIndexes() = 0;
  virtual HRESULT CloseIndexes() = 0;
  virtual HRESULT RefreshIndexCaches() = 0;
  virtual bool IndexesNeedUpgrade() = 0;
  virtual HRESULT RebuildIndexes() = 0;
  virtual HRESULT UpgradeIndexesFile() = 0;
  virtual int32_t SpatialIndexVersion() = 0;
};

// The index manager of the table; null when it cannot be made.
std::unique_ptr<IndexManagerSeam> MakeIndexManager(WorkspaceSeam* workspace,
                                                   StandardDatafile* table, const String& tableName,
                                                   const String& tablePath);

// The index definitions of a table in memory (an index set made by class identifier); no index
// files. Deleting a field drops the definitions that cover it.
class DefinitionsIndexManager : public IndexManagerSeam {
 public:
  // E_* when the index set cannot be made.
  HRESULT Initialize();

  HRESULT GetIndexes(IIndexes** indexes) override;
  HRESULT AddIndex(IIndex* index) override;
  HRESULT DeleteIndex(IIndex* index) override;
  HRESULT FieldAdded(IField* field) override { return S_OK; }
  HRESULT FieldDeleted(const wchar_t* fieldName) override;
  HRESULT SetLoadOnlyMode(bool mode) override { return S_OK; }
  HRESULT TruncateIndexes() override { return S_OK; }
  HRESULT CloseIndexes() override { return S_OK; }
  HRESULT RefreshIndexCaches() override { return S_OK; }
  bool IndexesNeedUpgrade() override { return false; }
  HRESULT RebuildIndexes() override { return S_OK; }
  HRESULT UpgradeIndexesFile() override { return S_OK; }
  int32_t SpatialIndexVersion() override { return 2; }

 private:
  ComPtr<IIndexesEdit> indexes_;
};

}  // namespace folderstore
