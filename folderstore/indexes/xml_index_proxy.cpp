#include "indexes/xml_index_proxy.h"

#include <new>

namespace folderstore {

XMLIndexProxy::XMLIndexProxy(WorkspaceSeam* workspace, const String& tableName,
                             const String& oidFieldName, LONG fieldPosition, IIndex* index)
    : workspace_(workspace),
      tableName_(tableName),
      oidFieldName_(oidFieldName),
      index_(index),
      fieldPosition_(fieldPosition) {
  OpenIndex();
}

XMLIndexProxy::~XMLIndexProxy() = default;

HRESULT XMLIndexProxy::OpenIndex() {
  if (!xmlIndex_) {
    xmlIndex_.reset(new (std::nothrow) XMLIndex);
    if (!xmlIndex_) return E_OUTOFMEMORY;
  }
  return xmlIndex_->OpenIndex(workspace_, tableName_, oidFieldName_, index_.get());
}

HRESULT XMLIndexProxy::CreateIndex() {
  if (!xmlIndex_) {
    xmlIndex_.reset(new (std::nothrow) XMLIndex);
    if (!xmlIndex_) return E_OUTOFMEMORY;
  }
  return xmlIndex_->CreateIndex(workspace_, tableName_, index_.get());
}

void XMLIndexProxy::CloseUnlessLoading() {
  if (!xmlIndex_->InLoadOnlyMode()) xmlIndex_->CloseIndex();
}

HRESULT XMLIndexProxy::DeleteIndex() {
  HRESULT hr = OpenIndex();
  if (FAILED(hr)) return hr;
  return xmlIndex_->DeleteIndex();
}

HRESULT XMLIndexProxy::CloseIndex() { return xmlIndex_ ? xmlIndex_->CloseIndex() : S_OK; }

HRESULT XMLIndexProxy::Truncate() {
  HRESULT hr = OpenIndex();
  if (FAILED(hr)) return hr;
  hr = xmlIndex_->TruncateIndex();
  xmlIndex_->CloseIndex();
  return hr;
}

HRESULT XMLIndexProxy::Insert(LONG objectId, tagFieldValue* values) {
  if (fieldPosition_ == -1 || values[fieldPosition_].value.vt == VT_NULL) return S_FALSE;
  HRESULT hr = OpenIndex();
  if (FAILED(hr)) return hr;
  hr = xmlIndex_->InsertDocument(objectId, values[fieldPosition_].value);
  CloseUnlessLoading();
  return hr;
}

HRESULT XMLIndexProxy::Delete(LONG objectId, tagFieldValue* values) {
  if (fieldPosition_ == -1 || values[fieldPosition_].value.vt == VT_NULL) return S_FALSE;
  HRESULT hr = OpenIndex();
  if (FAILED(hr)) return hr;
  hr = xmlIndex_->DeleteDocument(objectId);
  xmlIndex_->CloseIndex();
  return hr;
}

HRESULT XMLIndexProxy::Update(LONG objectId, tagFieldValue* oldValues, tagFieldValue* newValues) {
  if (fieldPosition_ == -1) return S_FALSE;
  if (oldValues[fieldPosition_].value.vt == VT_NULL) return Insert(objectId, newValues);
  if (newValues[fieldPosition_].value.vt == VT_NULL) return Delete(objectId, oldValues);
  HRESULT hr = OpenIndex();
  if (FAILED(hr)) return hr;
  hr = xmlIndex_->UpdateDocument(objectId, newValues[fieldPosition_].value);
  CloseUnlessLoading();
  return hr;
}

HRESULT XMLIndexProxy::StartLoadOnlyMode(RebuildType type) {
  if (FAILED(OpenIndex())) {
    HRESULT hr = CreateIndex();
    if (FAILED(hr)) return hr;
  }
  if (type == StartEmpty) xmlIndex_->TruncateIndex();
  return xmlIndex_->StartLoadOnlyMode();
}

HRESULT XMLIndexProxy::EndLoadOnlyMode() {
  if (!xmlIndex_) return S_OK;
  HRESULT hr = xmlIndex_->EndLoadOnlyMode();
  xmlIndex_->CloseIndex();
  return hr;
}

HRESULT XMLIndexProxy::Search(XPathQuery* query, IFIDSet** result) {
  HRESULT hr = OpenIndex();
  if (FAILED(hr)) return hr;
  bool combined = false;
  hr = xmlIndex_->Search(query, combined, result);
  xmlIndex_->CloseIndex();
  if (FAILED(hr)) return hr;
  return combined ? S_FALSE : S_OK;
}

}  // namespace folderstore
