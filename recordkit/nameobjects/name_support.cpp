#include "nameobjects/name_support.h"

#include <ids/strataform/categories.h>
#include <interfaces/system/clone.h>
#include <platform/comcat.h>
#include <recordkitlib/fdb_dataset_name.h>
#include <zyqcore/create_instance.h>

#include <interfaces/geodatabase/workspace_factory.h>

#include <new>

namespace recordkit {

namespace names {

HRESULT CopyOut(const String& text, BSTR* out) { return recordkitlib::FdbNameCopyOut(text, out); }

HRESULT Assign(String* field, BSTR text) { return recordkitlib::FdbNameAssign(field, text); }

HRESULT CopyPropertySet(IPropertySet* source, ComPtr<IPropertySet>* copy) {
  copy->reset();
  ComPtr<IClone> clonable = QueryAs<IClone>(source);
  if (!clonable) return E_FAIL;
  ComPtr<IClone> clone;
  HRESULT hr = clonable->Clone(clone.put());
  if (FAILED(hr)) return hr;
  if (!clone) return E_FAIL;
  return clone.As(copy);
}

bool IsRegisteredWorkspaceFactory(REFCLSID clsid) {
  ComPtr<ICatInformation> categories;
  if (FAILED(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                              IID_ICatInformation, categories.put_void())) ||
      !categories) {
    return false;
  }
  return categories->IsClassOfCategories(clsid, 1, &CATID_WorkspaceFactory, static_cast<ULONG>(-1),
                                         nullptr) == S_OK;
}

HRESULT CreateWorkspaceFactory(REFCLSID clsid, ComPtr<IWorkspaceFactory>* factory) {
  factory->reset();
  if (!IsRegisteredWorkspaceFactory(clsid)) return REGDB_E_CLASSNOTREG;
  return ZyqCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IWorkspaceFactory, factory->put_void());
}

HRESULT OpenNamed(IUnknown* name, ComPtr<IUnknown>* opened) {
  opened->reset();
  ComPtr<IName> opener = QueryAs<IName>(name);
  if (!opener) return E_FAIL;
  return opener->Open(opened->put());
}

HRESULT OpenWorkspace(IWorkspaceName* name, ComPtr<IUnknown>* workspace) {
  return OpenNamed(name, workspace);
}

HRESULT HandOutOpened(IUnknown* found, IUnknown** out) {
  if (!found) return E_FAIL;
  return found->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
}

HRESULT PlainMetadataKey(ovixDatasetType datasetType, const String& datasetName,
                         ovixDatasetType* type, BSTR* name) {
  *type = datasetType;
  *name = SysAllocString(datasetName.c_str());
  return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT HoldFeatureDatasetName(IDatasetName* name, ComPtr<IDatasetName>* dataset,
                               ComPtr<IWorkspaceName>* workspace) {
  ComPtr<IWorkspaceName> given;
  if (name) {
    HRESULT hr = name->get_WorkspaceName(given.put());
    if (FAILED(hr)) return hr;
  }
  *dataset = ComPtr<IDatasetName>(name);
  *workspace = std::move(given);
  return S_OK;
}

bool IsWorkspaceOfType(IWorkspaceName* name, ovixWorkspaceType wanted) {
  ovixWorkspaceType type = ovixFileSystemWorkspace;
  return name && SUCCEEDED(name->get_Type(&type)) && type == wanted;
}

bool TypeGatedInterface::Offered(IWorkspaceName* name) {
  if (state_ == 0) state_ = IsWorkspaceOfType(name, wanted_) ? 2 : 1;
  return state_ == 2;
}

HRESULT FileStatValues::PutTime(ovixDatasetFileStatTimeMode mode, LONG time) {
  if (mode >= 0 && mode < 3) times_[mode] = time;
  return S_OK;
}

HRESULT FileStatValues::GetTime(ovixDatasetFileStatTimeMode mode, LONG* time) const {
  if (!time) return E_POINTER;
  *time = mode >= 0 && mode < 3 ? times_[mode] : 0;
  return S_OK;
}

HRESULT FileStatValues::PutSize(LONG size) {
  size_ = size;
  return S_OK;
}

HRESULT FileStatValues::GetSize(LONG* size) const {
  if (!size) return E_POINTER;
  *size = size_;
  return S_OK;
}

HRESULT FileStatValues::PutMode(ovixDatasetFileStatAccessMode mode) {
  mode_ = mode;
  return S_OK;
}

HRESULT FileStatValues::GetMode(ovixDatasetFileStatAccessMode* mode) const {
  if (!mode) return E_POINTER;
  *mode = mode_;
  return S_OK;
}

}  // namespace names

}  // namespace recordkit
