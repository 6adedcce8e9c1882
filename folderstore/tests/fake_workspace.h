// FakeWorkspace: the workspace seam for the storage layer's tests: a folder, a catalog format,
// every lock granted, configuration keywords answered from the default keyword table, spatial
// references registered under increasing IDs, and the data files the "catalog" holds.
#pragma once
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <interfaces/geodatabase/result_codes.h>
#include <platform/bstring.h>
#include <test_support/build_paths.h>

#include "storage/catalog.h"
#include "storage/workspace_seam.h"

namespace folderstore {

class FakeWorkspace : public WorkspaceSeam {
 public:
  explicit FakeWorkspace(const std::string& folder, int32_t catalogFormat = 5)
      : folder_(test_support::Widen(folder)), format_(catalogFormat) {}

  HRESULT get_PathName(BSTR* path) override { return BString(folder_.c_str()).CopyTo(path); }
  HRESULT get_ConnectionProperties(IPropertySet** properties) override {
    *properties = nullptr;
    return E_NOTIMPL;
  }

  // The keyword's own parameters, then those of "DEFAULTS" behind it.
  HRESULT GetDatafileConfiguration(const wchar_t* keyword,
                                   DatafileConfiguration& configuration) override {
    ++configurationCalls;
    String name(keyword ? keyword : L"");
    name.MakeUpper();
    auto take = [&](const wchar_t* parameter, String& slot) {
      auto own = keywords_.find({name.str(), parameter});
      auto fallback = keywords_.find({L"DEFAULTS", parameter});
      if (own != keywords_.end())
        slot = own->second.c_str();
      else if (fallback != keywords_.end())
        slot = fallback->second.c_str();
    };
    take(L"CHARACTER_FORMAT", configuration.characterFormat);
    take(L"GEOMETRY_FORMAT", configuration.geometryFormat);
    take(L"GEOMETRY_STORAGE", configuration.geometryStorage);
    take(L"BLOB_STORAGE", configuration.blobStorage);
    take(L"MAX_FILE_SIZE", configuration.maxFileSize);
    return S_OK;
  }
  // Sets (or with an empty value removes) one parameter of a keyword.
  void SetKeyword(const std::wstring& keyword, const std::wstring& parameter,
                  const std::wstring& value) {
    if (value.empty())
      keywords_.erase({keyword, parameter});
    else
      keywords_[{keyword, parameter}] = value;
  }

  HRESULT CreateSpatialReference(ISpatialReference* reference, int32_t& id) override {
    id = ++lastSpatialReferenceId;
    return S_OK;
  }
  // With a catalog, its format and its cache answer; otherwise the fake's own.
  HRESULT DatabaseVersion(int32_t* version) override {
    if (catalog) return catalog->DatabaseVersion(version);
    if (format_ == 0) return GDB_E_NO_CATALOG;
    *version = format_;
    return S_OK;
  }
  void SetDatabaseVersion(int32_t format) { format_ = format; }
  bool DatafileValid(const wchar_t* tableName, const Datafile* datafile) override {
    if (catalog) return catalog->DatafileValid(tableName, datafile);
    return cached.count({std::wstring(tableName), datafile}) != 0;
  }

  // Schema locks are granted and counted by name; raising one to exclusive answers
  // `exclusiveResult`.
  HRESULT AcquireSchemaLock(const wchar_t* name, SchemaLockLevel) override {
    ++schemaLocks[name];
    return S_OK;
  }
  HRESULT ChangeSchemaLock(const wchar_t*, SchemaLockLevel level) override {
    return level == SchemaLockShared ? S_OK : exclusiveResult;
  }
  HRESULT FreeSchemaLock(const wchar_t* name) override {
    --schemaLocks[name];
    return S_OK;
  }
  HRESULT SetLock(const wchar_t*, LockManagerType) override { return S_OK; }
  HRESULT ValidateIdentifier(const wchar_t* name, int32_t) override {
    return name && *name ? S_OK : E_INVALIDARG;
  }
  bool IsScratch() override { return false; }
  HRESULT FreeLock(const wchar_t*, LockManagerType) override { return S_OK; }
  HRESULT GetRelease(LONG* major, LONG* minor, LONG* bugfix) override {
    *major = release[0];
    *minor = release[1];
    *bugfix = release[2];
    return S_OK;
  }
  // The folder moved: data files made from now on take the new path.
  HRESULT RenameLocks(const wchar_t* newFolder) override {
    folder_ = newFolder;
    return S_OK;
  }
  HRESULT InsertDefaultKeywords(int32_t) override { return insertDefaultsResult; }
  HRESULT ReacquireDatafile(const wchar_t* tableName) override {
    reacquired.emplace_back(tableName);
    return S_OK;
  }
  Catalog* GetCatalog() override { return catalog; }

  // The release GetRelease reports, what InsertDefaultKeywords answers, the tables whose classes
  // were told to take their data file anew, and the catalog GetCatalog gives.
  LONG release[3] = {3, 0, 0};
  std::map<std::wstring, int> schemaLocks;
  HRESULT exclusiveResult = S_OK;
  HRESULT insertDefaultsResult = S_OK;
  std::vector<std::wstring> reacquired;
  Catalog* catalog = nullptr;

  int configurationCalls = 0;
  int32_t lastSpatialReferenceId = 0;
  // The data files the catalog holds, by table name.
  std::set<std::pair<std::wstring, const Datafile*>> cached;

 private:
  std::wstring folder_;
  int32_t format_;
  std::map<std::pair<std::wstring, std::wstring>, std::wstring> keywords_ = {
      {{L"DEFAULTS", L"CHARACTER_FORMAT"}, L"UTF8"},
      {{L"DEFAULTS", L"GEOMETRY_FORMAT"}, L"Compressed"},
      {{L"DEFAULTS", L"GEOMETRY_STORAGE"}, L"InLine"},
      {{L"DEFAULTS", L"BLOB_STORAGE"}, L"InLine"},
      {{L"DEFAULTS", L"MAX_FILE_SIZE"}, L"1TB"},
      {{L"TEXT_UTF16", L"CHARACTER_FORMAT"}, L"UTF16"},
      {{L"MAX_FILE_SIZE_4GB", L"MAX_FILE_SIZE"}, L"4GB"},
      {{L"MAX_FILE_SIZE_256TB", L"MAX_FILE_SIZE"}, L"256TB"},
      {{L"GEOMETRY_OUTOFLINE", L"GEOMETRY_STORAGE"}, L"OutOfLine"},
      {{L"BLOB_OUTOFLINE", L"BLOB_STORAGE"}, L"OutOfLine"},
  };
};

}  // namespace folderstore
