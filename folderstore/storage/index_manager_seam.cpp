#include "storage/index_manager_seam.h"

#include <ids/geodatabase/indexes.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <zyqcore/create_instance.h>

namespace folderstore {

std::unique_ptr<IndexManagerSeam> MakeIndexManager(WorkspaceSeam*, StandardDatafile*, const String&,
                                                   const String&) {
  auto manager = std::make_unique<DefinitionsIndexManager>();
  if (FAILED(manager->Initialize())) return nullptr;
  return manager;
}

HRESULT DefinitionsIndexManager::Initialize() {
  return ZyqCreateInstance(CLSID_Indexes, nullptr, CLSCTX_INPROC_SERVER, IidOf<IIndexesEdit>(),
                           indexes_.put_void());
}

HRESULT DefinitionsIndexManager::GetIndexes(IIndexes** indexes) {
  if (!indexes) return E_POINTER;
  *indexes = indexes_.get();
  if (*indexes) (*indexes)->AddRef();
  return indexes_ ? S_OK : E_UNEXPECTED;
}

HRESULT DefinitionsIndexManager::AddIndex(IIndex* index) {
  if (!indexes_) return E_UNEXPECTED;
  return indexes_->AddIndex(index);
}

HRESULT DefinitionsIndexManager::DeleteIndex(IIndex* index) {
  if (!indexes_) return E_UNEXPECTED;
  return indexes_->DeleteIndex(index);
}

HRESULT DefinitionsIndexManager::FieldDeleted(const wchar_t* fieldName) {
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

// No index answers: no set. Without a spatial index object the spatial search fails.
HRESULT DefinitionsIndexManager::SearchAttributeIndex(recordkitlib::SqlNodeWhere*,
                                                      IFIDSet** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return S_OK;
}

HRESULT DefinitionsIndexManager::SearchSpatialIndex(IEnvelope*, IFIDSet** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return E_FAIL;
}

HRESULT DefinitionsIndexManager::SearchXMLIndex(const wchar_t*, XPathQuery*, IFIDSet** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return S_FALSE;
}

}  // namespace folderstore
