// The geodatabase folder and its lifecycle: creating, opening, closing, deleting and renaming the
// geodatabase, its marker file and change counters, and the numbering of its system tables.
#include <geostore/geomodel_util.h>
#include <ids/geodatabase/workspaces.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/workspaces.h>
#include <recordkitlib/recordkit_util.h>
#include <recordkitlib/system_table_names.h>
#include <platform/com_ptr.h>
#include <zyqcore/file.h>

#include <cwctype>
#include <filesystem>
#include <set>
#include <system_error>

#include "storage/auto_lock.h"
#include "storage/catalog.h"
#include "storage/fgdb_system_tables.h"
#include "storage/marker_file.h"
#include "storage/scan_context.h"
#include "storage/workspace_seam.h"

namespace folderstore {

namespace {

// The releases whose catalog format is known, with that format (the release table of upgrades).
struct FormatRow {
  Release release;
  fgdbVersion format;
};
constexpr FormatRow kFormatRows[] = {
    {{2, 2, -1}, 2}, {{2, 2, -2}, 2}, {{2, 2, -3}, 2}, {{2, 2, -4}, 2}, {{2, 2, 0}, 2},
    {{2, 3, 0}, 2},  {{2, 4, -1}, 2}, {{3, 0, -1}, 4}, {{3, 0, 0}, 5},
};

std::filesystem::path NativePath(const String& path) {
  return std::filesystem::path(path.ToMultiByte());
}

}  // namespace

Catalog::Catalog(WorkspaceSeam* workspace, const wchar_t* folder)
    : workspace_(workspace), folder_(folder ? folder : L"") {}

Catalog::~Catalog() {
  CloseDatabase();
  rowBuffer_.reset();
  timestamps_.Close();
}

HRESULT Catalog::ReleaseToCreate(const wchar_t* versionToCreate, LONG& major, LONG& minor,
                                 LONG& bugfix) {
  if (!versionToCreate || !*versionToCreate) {
    return recordkitlib::RecordkitUtil::ChainError(
        GDB_E_RELEASE_NOT_CREATABLE, IID_IWorkspace,
        L"No release to create the geodatabase at: set the connection property "
        L"\"VERSIONTOCREATE\" to \"9.2\", \"9.3\" or \"10.0\".");
  }
  const HRESULT hr =
      geostore::GeomodelUtil::GetReleaseToCreate(92, versionToCreate, major, minor, bugfix);
  if (FAILED(hr)) {
    return recordkitlib::RecordkitUtil::ChainError(
        hr, IID_IWorkspace,
        L"The connection property \"VERSIONTOCREATE\" names no release a geodatabase can be "
        L"created at: give \"9.2\", \"9.3\" or \"10.0\".");
  }
  return S_OK;
}

GUID Catalog::XOR_GUID(const GUID& a, const GUID& b) {
  GUID result;
  result.Data1 = a.Data1 ^ b.Data1;
  result.Data2 = static_cast<uint16_t>(a.Data2 ^ b.Data2);
  result.Data3 = static_cast<uint16_t>(a.Data3 ^ b.Data3);
  for (int i = 0; i < 8; ++i) result.Data4[i] = static_cast<uint8_t>(a.Data4[i] ^ b.Data4[i]);
  return result;
}

HRESULT Catalog::DatabaseVersion(fgdbVersion* version) const {
  if (!version) return E_POINTER;
  *version = format_;
  return S_OK;
}

LONG Catalog::SystemTableNumber(const wchar_t* name) const {
  const auto found = systemTables_.find(name ? name : L"");
  return found == systemTables_.end() ? -1 : found->second;
}

void Catalog::SetupSystemTableIDs(bool itemCatalogSchema) {
  LONG number = 0;
  for (const SystemTableEntry& entry : fgdbSystemTables)
    systemTables_[entry.definition->name] = ++number;
  if (itemCatalogSchema) {
    for (const SystemTableEntry& entry : gdbSystemTables)
      systemTables_[entry.definition->name] = ++number;
  } else {
    for (const SystemTableEntry& entry : gdbLegacySystemTables)
      systemTables_[entry.definition->name] = ++number;
  }
}

HRESULT Catalog::CreateDatabase(LONG major, LONG minor, LONG bugfix) {
  const std::filesystem::path folder = NativePath(folder_.GetPathName());
  std::error_code error;
  const bool created = std::filesystem::create_directory(folder, error);
  if (!created && !std::filesystem::is_directory(folder, error)) return E_FAIL;
  // What a folder that was there already holds, which a failed creation leaves alone.
  std::set<std::filesystem::path> before;
  if (!created) {
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      before.insert(entry.path());
  }

  const HRESULT hr = CreateDatabaseTables(major, minor, bugfix);
  if (FAILED(hr)) {
    // A geodatabase that could not be made is not left half-made.
    CloseDatabase();
    format_ = 0;
    rowBuffer_.reset();
    systemTables_.clear();
    if (created) {
      std::filesystem::remove_all(folder, error);
    } else {
      std::vector<std::filesystem::path> made;
      for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!before.count(entry.path())) made.push_back(entry.path());
      }
      for (const auto& path : made) std::filesystem::remove_all(path, error);
    }
  }
  return hr;
}

HRESULT Catalog::CreateDatabaseTables(LONG major, LONG minor, LONG bugfix) {
  const Release release = {major, minor, bugfix};
  fgdbVersion format = 2;
  if (IsAtOrAbove(release, {3, 0, 0}))
    format = 5;
  else if (IsAtOrAbove(release, {3, 0, -1}))
    format = 4;
  else if (IsAtOrAbove(release, {2, 4, -5}))
    format = 3;

  GUID databaseGuid = GUID_NULL;
  if (format <= 3 && FAILED(CoCreateGuid(&databaseGuid))) return E_FAIL;
  HRESULT hr = MarkerFile::Write(folder_, format, databaseGuid);
  if (FAILED(hr)) return hr;
  format_ = format;
  databaseGuid_ = databaseGuid;
  hr = timestamps_.Create(folder_);
  if (FAILED(hr)) return hr;

  for (const SystemTableEntry& entry : fgdbSystemTables) {
    if (!entry.BelongsTo(release)) continue;
    hr = CreateSystemTable(entry.definition);
    if (SUCCEEDED(hr) && entry.definition == &s_tblDBTune)
      hr = workspace_->InsertDefaultKeywords(format);
    if (FAILED(hr)) return hr;
  }
  const bool itemCatalog = IsAtOrAbove(release, {2, 4, -2});
  const SystemTableEntry* schema = itemCatalog ? gdbSystemTables : gdbLegacySystemTables;
  const int count = itemCatalog ? kGdbSystemTableCount : kGdbLegacySystemTableCount;
  for (int i = 0; i < count; ++i) {
    if (!schema[i].BelongsTo(release)) continue;
    hr = schema[i].isVirtual ? CreateVirtualSystemTable(schema[i].definition)
                             : CreateSystemTable(schema[i].definition);
    if (FAILED(hr)) return hr;
  }
  if (!itemCatalog) {
    hr = WriteReleaseRow(major, minor, bugfix);
    if (FAILED(hr)) return hr;
  }
  SetupSystemTableIDs(itemCatalog);
  if (systemCatalog_) systemCatalog_->Close();
  return hr;
}

HRESULT Catalog::WriteReleaseRow(LONG major, LONG minor, LONG bugfix) {
  AutoLock schemaLock(workspace_, recordkitlib::c_tnRelease, SchemaLockShared);
  HRESULT hr = schemaLock.AcquireLock();
  if (FAILED(hr)) return hr;
  Datafile* release = nullptr;
  hr = GetDatafile(recordkitlib::c_tnRelease, AccessWrite, &release);
  if (FAILED(hr)) return hr;
  ComPtr<IFields> fields;
  hr = release->GetFieldSet(fields.put());
  std::unique_ptr<FieldValues> row = SUCCEEDED(hr) ? FieldValues::ForFields(fields.get()) : nullptr;
  if (SUCCEEDED(hr) && (!row || row->Count() < 3)) hr = E_FAIL;
  if (SUCCEEDED(hr)) {
    const LONG numbers[] = {major, minor, bugfix};
    for (int i = 0; i < 3; ++i) {
      (*row)[i].value.vt = VT_I4;
      (*row)[i].value.lVal = numbers[i];
      (*row)[i].status = ovixFieldValueStatusSet;
    }
    AutoLock rowLock(workspace_, recordkitlib::c_tnRelease, LockChangeCatalog);
    hr = rowLock.AcquireLock();
    LONG objectId = -1;
    if (SUCCEEDED(hr)) hr = release->InsertRow(row->Values(), objectId, true, true);
  }
  const HRESULT released = ReleaseDatafile(recordkitlib::c_tnRelease);
  return FAILED(hr) ? hr : (FAILED(released) ? released : S_OK);
}

HRESULT Catalog::OpenDatabase() {
  std::vector<BYTE> marker;
  HRESULT hr = MarkerFile::Load(folder_, marker);
  if (FAILED(hr)) return hr;
  hr = workspace_->AcquireSchemaLock(gdbLock, SchemaLockShared);
  if (FAILED(hr)) return hr;
  gdbLockHeld_ = true;
  auto fail = [this](HRESULT code) {
    workspace_->FreeSchemaLock(gdbLock);
    gdbLockHeld_ = false;
    return code;
  };
  fgdbVersion format = 0;
  GUID databaseGuid = GUID_NULL;
  hr = MarkerFile::Parse(marker, format, databaseGuid);
  if (FAILED(hr)) return fail(hr);
  format_ = format;
  databaseGuid_ = databaseGuid;
  timestamps_.Open(folder_);

  if (!systemCatalog_) {
    String fileName;
    GetFileName(1, false, fileName);
    Datafile* datafile = nullptr;
    hr = MakeDatafile(recordkitlib::c_tnSystemCatalog, fileName, Datafile::Standard, &datafile);
    if (FAILED(hr)) return fail(hr);
    std::unique_ptr<Datafile> owned(datafile);
    hr = owned->Open(Datafile::Read);
    if (FAILED(hr)) return fail(hr);
    DatafileCacheEntry& entry = cache_[CacheKey(recordkitlib::c_tnSystemCatalog)];
    entry.datafile = std::move(owned);
    entry.useCount = 1;
    entry.tableNumber = 1;
    systemCatalog_ = entry.datafile.get();
  } else {
    hr = systemCatalog_->Open(Datafile::Read);
    if (FAILED(hr)) return fail(hr);
  }
  if (!rowBuffer_) {
    ComPtr<IFields> fields;
    hr = systemCatalog_->GetFieldSet(fields.put());
    if (SUCCEEDED(hr)) rowBuffer_ = FieldValues::ForFields(fields.get());
    if (!rowBuffer_) {
      systemCatalog_->Close();
      return fail(FAILED(hr) ? hr : E_FAIL);
    }
  }

  // The schema: the first row named GDB_Items or GDB_Release decides.
  hr = ScanCatalogNames([this](const String& name) {
    const bool items = name.CompareNoCase(recordkitlib::c_tnCatalogItems) == 0;
    if (!items && name.CompareNoCase(recordkitlib::c_tnRelease) != 0) return false;
    SetupSystemTableIDs(items);
    return true;
  });
  systemCatalog_->Close();
  if (FAILED(hr)) return fail(hr);
  return S_OK;
}

HRESULT Catalog::ScanCatalogNames(const std::function<bool(const String& name)>& visit) {
  ScanContext context(0);
  HRESULT hr = systemCatalog_->ExecuteScan(context, rowBuffer_->FieldMap());
  while (SUCCEEDED(hr)) {
    rowBuffer_->Release();
    hr = systemCatalog_->ReadNextRow(context, rowBuffer_->Values(), rowBuffer_->FieldMap());
    if (hr != S_OK) break;
    const VARIANT& name = (*rowBuffer_)[1].value;
    if (name.vt == VT_BSTR && name.bstrVal && visit(String(name.bstrVal))) break;
  }
  rowBuffer_->Release();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT Catalog::CloseDatabase() {
  EmptyCache();
  timestamps_.Close();
  if (gdbLockHeld_ && workspace_) workspace_->FreeSchemaLock(gdbLock);
  gdbLockHeld_ = false;
  return S_OK;
}

void Catalog::EmptyCache() {
  // The entries go first, then the data files: a data file's destructor closes its files.
  std::map<std::wstring, DatafileCacheEntry> entries;
  entries.swap(cache_);
  systemCatalog_ = nullptr;
  entries.clear();
}

HRESULT Catalog::DeleteDatabase() {
  HRESULT hr = workspace_->ChangeSchemaLock(gdbLock, SchemaLockExclusive);
  if (FAILED(hr)) return hr;
  CloseDatabase();
  if (File::DeleteDirectory(folder_)) return S_OK;
  FileSystemPath marker(folder_);
  marker.AppendFile(L"gdb");
  if (marker.Exists()) {
    OpenDatabase();
    return E_FAIL;
  }
  return S_FALSE;
}

HRESULT Catalog::RenameDatabase(const wchar_t* newFolder) {
  if (!newFolder || !*newFolder) return E_INVALIDARG;
  HRESULT hr = workspace_->ChangeSchemaLock(gdbLock, SchemaLockExclusive);
  if (FAILED(hr)) return hr;
  CloseDatabase();
  const std::filesystem::path target = NativePath(String(newFolder));
  std::error_code error;
  const bool targetExists = std::filesystem::exists(target, error);
  if (!targetExists) std::filesystem::rename(NativePath(folder_.GetPathName()), target, error);
  if (targetExists || error) {
    OpenDatabase();
    return targetExists ? GDB_E_TARGET_EXISTS : E_FAIL;
  }
  hr = workspace_->RenameLocks(newFolder);
  if (FAILED(hr)) return hr;
  folder_ = FileSystemPath(newFolder);
  return OpenDatabase();
}

bool Catalog::NeedsFormatUpgrade() {
  if (format_ == 5 || format_ == 1) return false;
  LONG major = 0, minor = 0, bugfix = 0;
  if (FAILED(workspace_->GetRelease(&major, &minor, &bugfix))) return false;
  for (int row = static_cast<int>(std::size(kFormatRows)) - 1; row >= 0; --row) {
    const Release& release = kFormatRows[row].release;
    if (release.major == major && release.minor == minor && release.bugfix == bugfix)
      return format_ < kFormatRows[row].format;
  }
  return false;
}

HRESULT Catalog::MakeDatafile(const String& name, const String& fileName,
                              Datafile::DatafileFormat format, Datafile** datafile) {
  return Datafile::CreateInstance(workspace_, name, fileName, format, datafile);
}

std::wstring Catalog::CacheKey(const wchar_t* name) {
  std::wstring key(name ? name : L"");
  for (wchar_t& ch : key) ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
  return key;
}

}  // namespace folderstore
