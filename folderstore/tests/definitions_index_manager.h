// DefinitionsIndexManager: an index manager for tests that keeps a table's index definitions in
// memory (an index set made by class identifier) and has no index objects or files: nothing is
// indexed, searched, emptied or rebuilt. Deleting a field drops the definitions that cover it.
// Tests derive from it to record what a table hands its index manager.
#pragma once
#include <ids/geodatabase/indexes.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <zyqcore/create_instance.h>

#include "storage/index_manager_seam.h"

namespace folderstore {

class DefinitionsIndexManager : public IndexManagerSeam {
 public:
  // E_* when the index set cannot be made.
  HRESULT Initialize() {
    return ZyqCreateInstance(CLSID_Indexes, nullptr, CLSCTX_INPROC_SERVER, IidOf<IIndexesEdit>(),
                             indexes_.put_void());
  }

  HRESULT GetIndexes(IIndexes** indexes) override {
    if (!indexes) return E_POINTER;
    *indexes = indexes_.get();
    if (*indexes) (*indexes)->AddRef();
    return indexes_ ? S_OK : E_UNEXPECTED;
  }
  HRESULT AddIndex(IIndex* index) override {
    return indexes_ ? indexes_->AddIndex(index) : E_UNEXPECTED;
  }
  HRESULT DeleteIndex(IIndex* index) override {
    return indexes_ ? indexes_->DeleteIndex(index) : E_UNEXPECTED;
  }
  HRESULT FieldAdded(IField*) override { return S_OK; }
  HRESULT FieldDeleted(const wchar_t* fieldName) override {
    if (!indexes_) return E_UNEXPECTED;
    return Guarded([&]() -> HRESULT {
      ComPtr<IEnumIndex> covering;
      HRESULT hr = indexes_->FindIndexesByFieldName(BString(fieldName), covering.put());
      if (FAILED(hr) || !covering) return S_OK;
      for (;;) {
        ComPtr<IIndex> index;
        if (covering->Next(index.put()) != S_OK || !index) break;
        indexes_->DeleteIndex(index.get());
      }
      return S_OK;
    });
  }
  HRESULT SetLoadOnlyMode(bool) override { return S_OK; }
  HRESULT TruncateIndexes() override { return S_OK; }
  HRESULT CloseIndexes() override { return S_OK; }
  HRESULT RefreshIndexCaches() override { return S_OK; }
  bool IndexesNeedUpgrade() override { return false; }
  HRESULT RebuildIndexes() override { return S_OK; }
  HRESULT UpgradeIndexesFile() override { return S_OK; }
  int32_t SpatialIndexVersion() override { return 2; }
  HRESULT SetupInputValue(LONG, VARIANT&) override { return S_OK; }
  HRESULT SetInputValue(LONG, VARIANT&) override { return S_FALSE; }
  HRESULT SetOutputValue(LONG, VARIANT&) override { return S_FALSE; }
  HRESULT ReleaseValues() override { return S_OK; }
  bool HasIndex(LONG) override { return false; }
  bool HasIndexes() override { return false; }
  HRESULT Insert(LONG) override { return S_OK; }
  HRESULT Update(LONG) override { return S_OK; }
  HRESULT Delete(LONG) override { return S_OK; }
  // No index answers: no set; without a spatial index object the spatial search fails.
  HRESULT SearchAttributeIndex(recordkitlib::SqlNodeWhere*, IFIDSet** result) override {
    return NoSet(result, S_OK);
  }
  HRESULT SearchSpatialIndex(IEnvelope*, IFIDSet** result) override {
    return NoSet(result, E_FAIL);
  }
  HRESULT SearchXMLIndex(const wchar_t*, XPathQuery*, IFIDSet** result) override {
    return NoSet(result, S_FALSE);
  }
  HRESULT GetMinValue(const wchar_t*, Variant&) override { return E_FAIL; }
  HRESULT GetMaxValue(const wchar_t*, Variant&) override { return E_FAIL; }
  HRESULT BuildSpatialIndexIfNeeded() override { return S_OK; }

 private:
  static HRESULT NoSet(IFIDSet** result, HRESULT answer) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return answer;
  }

  ComPtr<IIndexesEdit> indexes_;
};

}  // namespace folderstore
