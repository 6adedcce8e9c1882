// What the file geodatabase benchmarks share: the workspace seam of a geodatabase folder (every
// lock granted, the default keyword, the catalog it is given) and the registration of the
// component libraries built beside the benchmark programs, and a row's value slots.
#pragma once
#include <string>
#include <vector>

#include <platform/bstring.h>
#include <interfaces/geodatabase/row_buffer.h>
#include <platform/module.h>
#include <platform/oleauto.h>

#include "storage/catalog.h"
#include "storage/workspace_seam.h"

namespace bench {

inline std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class FolderWorkspace : public folderstore::WorkspaceSeam {
 public:
  explicit FolderWorkspace(const std::string& folder) : folder_(Wide(folder)) {}
  HRESULT get_PathName(BSTR* path) override { return BString(folder_.c_str()).CopyTo(path); }
  HRESULT get_ConnectionProperties(IPropertySet** properties) override {
    *properties = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetDatafileConfiguration(const wchar_t*, folderstore::DatafileConfiguration&) override {
    return S_OK;
  }
  HRESULT CreateSpatialReference(ISpatialReference*, int32_t& id) override {
    id = 1;
    return S_OK;
  }
  HRESULT DatabaseVersion(int32_t* version) override {
    if (catalog) return catalog->DatabaseVersion(version);
    *version = 5;
    return S_OK;
  }
  bool DatafileValid(const wchar_t* name, const folderstore::Datafile* datafile) override {
    return catalog && catalog->DatafileValid(name, datafile);
  }
  HRESULT AcquireSchemaLock(const wchar_t*, folderstore::SchemaLockLevel) override { return S_OK; }
  HRESULT ChangeSchemaLock(const wchar_t*, folderstore::SchemaLockLevel) override { return S_OK; }
  HRESULT FreeSchemaLock(const wchar_t*) override { return S_OK; }
  HRESULT SetLock(const wchar_t*, folderstore::LockManagerType) override { return S_OK; }
  HRESULT ValidateIdentifier(const wchar_t*, int32_t) override { return S_OK; }
  bool IsScratch() override { return false; }
  HRESULT FreeLock(const wchar_t*, folderstore::LockManagerType) override { return S_OK; }
  HRESULT GetRelease(LONG* major, LONG* minor, LONG* bugfix) override {
    *major = 3, *minor = 0, *bugfix = 0;
    return S_OK;
  }
  HRESULT RenameLocks(const wchar_t*) override { return S_OK; }
  HRESULT InsertDefaultKeywords(int32_t) override { return S_OK; }
  HRESULT ReacquireDatafile(const wchar_t*) override { return S_OK; }
  folderstore::Catalog* GetCatalog() override { return catalog; }

  folderstore::Catalog* catalog = nullptr;  // not owned

 private:
  std::wstring folder_;
};

// Registers the component libraries of the folder (the build's lib folder) into the registry
// folder that OVIX_REGISTRY_DIR names; false when one does not load or register.
inline bool RegisterLibraries(const std::string& libraries) {
  for (const char* name :
       {"ovix_strataform", "ovix_xml", "ovix_objects", "ovix_geometry", "ovix_recordkit"}) {
    const std::wstring path = Wide(libraries + "/lib" + name + ".so");
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) return false;
    using Entry = HRESULT (*)();
    auto call = reinterpret_cast<Entry>(GetProcAddress(module, "ovixDllRegisterServer"));
    const HRESULT hr = call ? call() : E_FAIL;
    FreeLibrary(module);
    if (FAILED(hr)) return false;
  }
  return true;
}

// One value slot per field, cleared at the end.
struct Row {
  explicit Row(size_t fields) : values(fields) {
    for (auto& slot : values) VariantInit(&slot.value);
  }
  ~Row() {
    for (auto& slot : values) VariantClear(&slot.value);
  }
  std::vector<tagFieldValue> values;
};

}  // namespace bench
