// XMLIndex: no side tables exist here; see the header.
#include "indexes/xml_index.h"

namespace folderstore {

HRESULT XMLIndex::CreateIndex(WorkspaceSeam*, const String&, IIndex*) { return E_NOTIMPL; }

HRESULT XMLIndex::OpenIndex(WorkspaceSeam*, const String&, const String&, IIndex*) {
  return E_NOTIMPL;
}

HRESULT XMLIndex::DeleteIndex() { return E_NOTIMPL; }

HRESULT XMLIndex::TruncateIndex() { return E_NOTIMPL; }

HRESULT XMLIndex::InsertDocument(LONG, VARIANT&) { return E_NOTIMPL; }

HRESULT XMLIndex::DeleteDocument(LONG) { return E_NOTIMPL; }

HRESULT XMLIndex::UpdateDocument(LONG objectId, VARIANT& document) {
  HRESULT hr = DeleteDocument(objectId);
  if (FAILED(hr)) return hr;
  hr = InsertDocument(objectId, document);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT XMLIndex::Search(XPathQuery* query, bool& combined, IFIDSet** result) {
  if (!query || !result) return E_POINTER;
  combined = false;
  *result = nullptr;
  return E_NOTIMPL;
}

}  // namespace folderstore
