#include "nameobjects/class_info_cache.h"

#include <interfaces/geodatabase/workspaces.h>
#include <recordkitlib/object_class_lookup.h>

#include "nameobjects/name_support.h"

namespace recordkit {

namespace names {
namespace {

HRESULT OpenedWorkspace(const ClassInfoCache::Opener& open, ComPtr<IWorkspace>* workspace) {
  ComPtr<IUnknown> opened;
  HRESULT hr = open(&opened);
  if (FAILED(hr)) return hr;
  *workspace = QueryAs<IWorkspace>(opened.get());
  return *workspace ? S_OK : E_FAIL;
}

}  // namespace

HRESULT ClassInfoCache::ObjectClassID(const Opener& open, BSTR className, LONG* id) {
  if (!id) return E_POINTER;
  if (idKnown_) {
    *id = id_;
    return S_OK;
  }
  ComPtr<IWorkspace> workspace;
  HRESULT hr = OpenedWorkspace(open, &workspace);
  if (FAILED(hr)) return hr;
  hr = recordkitlib::RecordkitUtil::GetObjectClassID(workspace.get(), className, id, nullptr);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) {
    *id = -1;
    return S_FALSE;
  }
  id_ = *id;
  idKnown_ = true;
  return S_OK;
}

HRESULT ClassInfoCache::PutObjectClassID(LONG id) {
  if (id < -1) return E_INVALIDARG;
  id_ = id;
  idKnown_ = true;
  return S_OK;
}

HRESULT ClassInfoCache::ModelName(const Opener& open, BSTR className, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  if (!modelNameKnown_) {
    ComPtr<IWorkspace> workspace;
    HRESULT hr = OpenedWorkspace(open, &workspace);
    if (FAILED(hr)) return hr;
    BSTR learnt = nullptr;
    hr = recordkitlib::RecordkitUtil::GetObjectClassModelName(workspace.get(), className, &learnt);
    if (SUCCEEDED(hr)) hr = Assign(&modelName_, learnt);
    SysFreeString(learnt);
    if (FAILED(hr)) return hr;
    modelNameKnown_ = true;
  }
  return CopyOut(modelName_, name);
}

HRESULT ClassInfoCache::PutModelName(BSTR name) {
  HRESULT hr = Assign(&modelName_, name);
  if (SUCCEEDED(hr)) modelNameKnown_ = true;
  return hr;
}

}  // namespace names

}  // namespace recordkit
