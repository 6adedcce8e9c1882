// The tables of the catalog: names resolved through the system catalog, table file names, table
// creation, renaming and deletion, statistics and change counters, and the cache of open data
// files shared through use counts.
#include <ids/geodatabase/workspaces.h>
#include <interfaces/geodatabase/result_codes.h>
#include <recordkitlib/recordkit_util.h>
#include <recordkitlib/system_table_names.h>
#include <zyqcore/directory_cursor.h>
#include <zyqcore/file_stat.h>
#include <zyqcore/guid.h>
#include <zyqcore/variant.h>

#include <cwchar>
#include <cwctype>

#include "storage/auto_lock.h"
#include "storage/catalog.h"
#include "storage/scan_context.h"
#include "storage/workspace_seam.h"

namespace folderstore {

namespace {

constexpr wchar_t kDeltaPrefix[] = L"DELTA_";
constexpr int kDeltaPrefixLength = 6;

bool IsDeltaName(const wchar_t* name) {
  for (int i = 0; i < kDeltaPrefixLength; ++i) {
    if (!name[i] ||
        std::towupper(static_cast<wint_t>(name[i])) != static_cast<wint_t>(kDeltaPrefix[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

HRESULT Catalog::GetFileName(LONG number, bool delta, String& name) const {
  name.Format(format_ < 2 && format_ != 0 ? L"%c%07x.gdbtable" : L"%c%08x.gdbtable",
              delta ? L'd' : L'a', static_cast<unsigned>(number));
  return S_OK;
}

HRESULT Catalog::GetFilePath(LONG number, bool delta, FileSystemPath& path) const {
  String name;
  GetFileName(number, delta, name);
  path = folder_;
  path.AppendFile(name);
  return S_OK;
}

HRESULT Catalog::FindTableID(const wchar_t* name, LONG& number, Datafile::DatafileFormat& format,
                             bool& isDelta) {
  number = -1;
  if (!name) return E_POINTER;
  isDelta = IsDeltaName(name);
  if (isDelta) {
    LONG baseNumber = -1;
    Datafile::DatafileFormat baseFormat = Datafile::Standard;
    bool baseIsDelta = false;
    const HRESULT hr = FindTableID(name + kDeltaPrefixLength, baseNumber, baseFormat, baseIsDelta);
    if (hr != S_OK || baseIsDelta) return E_FAIL;
    number = baseNumber;
    format = baseFormat;
    FileSystemPath path;
    GetFilePath(number, true, path);
    return path.Exists() ? S_OK : S_FALSE;
  }
  if (!rowBuffer_) return S_FALSE;
  AutoLock lock(workspace_, recordkitlib::c_tnSystemCatalog, LockReadCatalog);
  HRESULT hr = lock.AcquireLock();
  if (FAILED(hr)) return hr;
  if (!systemCatalog_) return S_FALSE;
  const bool wasOpen = systemCatalog_->IsOpen();
  if (!wasOpen) {
    hr = systemCatalog_->Open(Datafile::Read);
    if (FAILED(hr)) return hr;
  }
  // The name is compared with every row's Name, both lower-cased, as the catalog's name index
  // keys them.
  Datafile::DatafileFormat found = Datafile::Standard;
  HRESULT converted = S_OK;
  hr = ScanCatalogNames([&](const String& rowName) {
    if (rowName.CompareNoCase(name) != 0) return false;
    Variant id, fileFormat;
    converted = id.ChangeType(VT_I4, &(*rowBuffer_)[0].value);
    if (SUCCEEDED(converted)) converted = fileFormat.ChangeType(VT_I4, &(*rowBuffer_)[2].value);
    if (SUCCEEDED(converted)) {
      number = id.lVal;
      found = static_cast<Datafile::DatafileFormat>(fileFormat.lVal);
    }
    return true;
  });
  if (SUCCEEDED(hr)) hr = converted;
  if (!wasOpen) systemCatalog_->Close();
  if (FAILED(hr)) {
    number = -1;
    return hr;
  }
  if (number == -1) return S_FALSE;
  format = found;
  return S_OK;
}

HRESULT Catalog::TableExists(const wchar_t* name) {
  LONG number = -1;
  Datafile::DatafileFormat format = Datafile::Standard;
  bool delta = false;
  return FindTableID(name, number, format, delta) == S_OK ? S_OK : S_FALSE;
}

HRESULT Catalog::GetFormat(const wchar_t* name, Datafile::DatafileFormat& format) {
  LONG number = -1;
  Datafile::DatafileFormat found = Datafile::Standard;
  bool delta = false;
  if (FindTableID(name, number, found, delta) != S_OK) return S_FALSE;
  format = found;
  return S_OK;
}

HRESULT Catalog::GetTableStats(const wchar_t* name, uint64_t& size, int64_t& accessTime,
                               int64_t& changeTime, int64_t& modificationTime,
                               int32_t& accessMode) {
  LONG number = -1;
  Datafile::DatafileFormat format = Datafile::Standard;
  bool delta = false;
  if (FindTableID(name, number, format, delta) != S_OK) return S_FALSE;
  FileSystemPath path;
  GetFilePath(number, delta, path);
  const FileStat stat(path);
  int64_t times[3] = {0, 0, 0};
  stat.GetFileTime(FileStat::LastAccess, &times[0]);
  stat.GetFileTime(FileStat::LastStatusChange, &times[1]);
  stat.GetFileTime(FileStat::LastModification, &times[2]);
  const int mode = stat.GetFileMode();
  // The table file and every companion of its base name.
  FileSystemPath pattern(path);
  pattern.SetExtension(L"*");
  uint64_t total = 0;
  DirectoryCursor cursor(pattern);
  while (cursor.Next()) {
    if (cursor.IsDirectory()) continue;
    total += FileStat(cursor.GetPath()).GetSize();
  }
  size = total;
  accessTime = times[0];
  changeTime = times[1];
  modificationTime = times[2];
  accessMode = mode == 2 || mode == 4 || mode == 6 ? mode : 0;
  return S_OK;
}

HRESULT Catalog::GetTableTimestamp(const wchar_t* name, LONG& stamp) {
  const LONG n = SystemTableNumber(name);
  if (n < 0) {
    stamp = -1;
    return S_OK;
  }
  if (SUCCEEDED(timestamps_.GetTimeStamp(n, stamp))) return S_OK;
  // Without counters, the time (in seconds) of the last status change of the table's own file.
  // The slot number is no table number, so the file is found through the catalog.
  stamp = -1;
  LONG number = -1;
  Datafile::DatafileFormat format = Datafile::Standard;
  bool delta = false;
  if (FindTableID(name, number, format, delta) != S_OK) return S_OK;
  FileSystemPath path;
  GetFilePath(number, delta, path);
  int64_t time = 0;
  if (FileStat(path).GetFileTime(FileStat::LastStatusChange, &time))
    stamp = static_cast<LONG>(time / 1000000000);
  return S_OK;
}

HRESULT Catalog::OpenCatalogForWriting(bool& wasOpen) {
  wasOpen = false;
  if (!systemCatalog_) return E_UNEXPECTED;
  wasOpen = systemCatalog_->IsOpen();
  if (wasOpen && systemCatalog_->GetAccessMode() == Datafile::ReadWrite) return S_OK;
  return systemCatalog_->Open(Datafile::ReadWrite);
}

void Catalog::CloseCatalogUnless(bool wasOpen) {
  if (!wasOpen && systemCatalog_) systemCatalog_->Close();
}

HRESULT Catalog::FillCatalogRow(const wchar_t* name, Datafile::DatafileFormat format,
                                const GUID& tableGuid) {
  if (!rowBuffer_ || rowBuffer_->Count() < 3) return E_UNEXPECTED;
  rowBuffer_->Release();
  tagFieldValue& nameSlot = (*rowBuffer_)[1];
  nameSlot.value.bstrVal = SysAllocString(name);
  if (!nameSlot.value.bstrVal) return E_OUTOFMEMORY;
  nameSlot.value.vt = VT_BSTR;
  nameSlot.status = ovixFieldValueStatusSet;
  (*rowBuffer_)[2].value.vt = VT_I4;
  (*rowBuffer_)[2].value.lVal = format;
  (*rowBuffer_)[2].status = ovixFieldValueStatusSet;
  if (format_ <= 3 && rowBuffer_->Count() > 3) {
    const HRESULT hr = Guid(XOR_GUID(tableGuid, databaseGuid_)).ToVariant(&(*rowBuffer_)[3].value);
    if (FAILED(hr)) return hr;
    (*rowBuffer_)[3].status = ovixFieldValueStatusSet;
  }
  return S_OK;
}

HRESULT Catalog::CreateTable(const wchar_t* name, IFields* fields,
                             const wchar_t* configurationKeyword, Datafile** datafile) {
  if (!name || !fields) return E_POINTER;
  HRESULT hr = workspace_->ValidateIdentifier(name, 0);
  if (FAILED(hr)) return hr;
  bool wasOpen = false;
  hr = OpenCatalogForWriting(wasOpen);
  if (FAILED(hr)) return hr;

  AutoLock lock(workspace_, recordkitlib::c_tnSystemCatalog, LockChangeCatalog);
  LONG number = -1;
  Datafile::DatafileFormat format = Datafile::Standard;
  bool delta = false;
  hr = FindTableID(name, number, format, delta);
  std::unique_ptr<Datafile> created;
  if (SUCCEEDED(hr) && hr == S_OK && !delta) hr = GDB_E_TABLE_EXISTS;
  if (SUCCEEDED(hr) && hr == S_OK && delta) {
    FileSystemPath old;
    GetFilePath(number, true, old);
    hr = Datafile::Delete(old);
  }
  if (SUCCEEDED(hr) && !delta) {
    // A new ordinary table takes the number after the catalog's largest row.
    hr = lock.AcquireLock();
    if (SUCCEEDED(hr)) {
      number = systemCatalog_->GetMaxRowID() + 1;
      String fileName;
      GetFileName(number, false, fileName);
      Datafile* made = nullptr;
      hr = MakeDatafile(name, fileName, Datafile::Standard, &made);
      created.reset(made);
    }
    if (SUCCEEDED(hr)) hr = created->Create(fields, configurationKeyword);
    if (SUCCEEDED(hr)) hr = FillCatalogRow(name, Datafile::Standard, created->GetTableGuid());
    if (SUCCEEDED(hr)) {
      LONG objectId = number;
      hr = systemCatalog_->InsertRow(rowBuffer_->Values(), objectId, false, true);
      if (FAILED(hr)) created->Delete(true);
    }
    if (rowBuffer_) rowBuffer_->Release();
  } else if (SUCCEEDED(hr) && delta && format == Datafile::Compressed) {
    hr = recordkitlib::RecordkitUtil::ChainError(GDB_E_DELTA_OF_COMPRESSED_TABLE,
                                                 IID_IFeatureWorkspace, name);
  } else if (SUCCEEDED(hr) && delta) {
    String fileName;
    GetFileName(number, true, fileName);
    Datafile* made = nullptr;
    hr = MakeDatafile(name, fileName, format, &made);
    created.reset(made);
    if (SUCCEEDED(hr)) hr = created->Create(fields, L"DELTA");
  }
  CloseCatalogUnless(wasOpen);
  if (FAILED(hr)) return hr;
  created->SetupRasterColumn(configurationKeyword);
  if (datafile) {
    DatafileCacheEntry& entry = cache_[CacheKey(name)];
    entry.datafile = std::move(created);
    entry.useCount = 1;
    entry.tableNumber = number;
    *datafile = entry.datafile.get();
  }
  return S_OK;
}

HRESULT Catalog::PositionOnRow(ScanContext& context, LONG number) {
  context.currentObjectId = number;
  return systemCatalog_->ExecuteScan(context, rowBuffer_->FieldMap());
}

HRESULT Catalog::RenameTable(const wchar_t* oldName, const wchar_t* newName) {
  if (!oldName || !newName) return E_POINTER;
  HRESULT hr = workspace_->ValidateIdentifier(newName, 0);
  if (FAILED(hr)) return hr;
  AutoLock schemaLock(workspace_, oldName, SchemaLockExclusive);
  hr = schemaLock.AcquireLock();
  if (FAILED(hr)) return hr;
  bool wasOpen = false;
  hr = OpenCatalogForWriting(wasOpen);
  if (FAILED(hr)) return hr;
  LONG number = -1, oldNumber = -1;
  Datafile::DatafileFormat format = Datafile::Standard;
  bool delta = false;
  hr = FindTableID(newName, number, format, delta);
  if (SUCCEEDED(hr) && delta) hr = E_FAIL;
  if (hr == S_OK) hr = GDB_E_TABLE_EXISTS;
  if (SUCCEEDED(hr)) {
    hr = FindTableID(oldName, oldNumber, format, delta);
    if (hr == S_FALSE) hr = GDB_E_DATASET_NOT_FOUND;
  }
  if (SUCCEEDED(hr)) {
    rowBuffer_->Release();
    tagFieldValue& nameSlot = (*rowBuffer_)[1];
    nameSlot.value.bstrVal = SysAllocString(newName);
    nameSlot.value.vt = nameSlot.value.bstrVal ? VT_BSTR : VT_EMPTY;
    nameSlot.status = ovixFieldValueStatusSet;
    if (!nameSlot.value.bstrVal) hr = E_OUTOFMEMORY;
  }
  AutoLock rowLock(workspace_, recordkitlib::c_tnSystemCatalog, LockChangeCatalog);
  if (SUCCEEDED(hr)) hr = rowLock.AcquireLock();
  if (SUCCEEDED(hr)) {
    ScanContext context(oldNumber);
    hr = PositionOnRow(context, oldNumber);
    if (SUCCEEDED(hr))
      hr = systemCatalog_->UpdateRow(context, rowBuffer_->Values(), rowBuffer_->FieldMap());
  }
  rowBuffer_->Release();
  CloseCatalogUnless(wasOpen);
  if (FAILED(hr)) return hr;
  auto cached = cache_.find(CacheKey(oldName));
  if (cached != cache_.end()) {
    DatafileCacheEntry entry = std::move(cached->second);
    cache_.erase(cached);
    entry.datafile->UpdateTableName(newName);
    cache_[CacheKey(newName)] = std::move(entry);
  }
  return S_OK;
}

HRESULT Catalog::DeleteTable(const wchar_t* name) {
  if (!name) return E_POINTER;
  AutoLock schemaLock(workspace_, name, SchemaLockExclusive);
  HRESULT hr = schemaLock.AcquireLock();
  if (FAILED(hr)) return hr;
  AutoLock rowLock(workspace_, recordkitlib::c_tnSystemCatalog, LockChangeCatalog);
  hr = rowLock.AcquireLock();
  if (FAILED(hr)) return hr;
  bool wasOpen = false;
  hr = OpenCatalogForWriting(wasOpen);
  if (FAILED(hr)) return hr;
  LONG number = -1;
  Datafile::DatafileFormat format = Datafile::Standard;
  bool delta = false;
  hr = FindTableID(name, number, format, delta);
  if (hr == S_FALSE) hr = GDB_E_DATASET_NOT_FOUND;
  if (SUCCEEDED(hr)) {
    auto cached = cache_.find(CacheKey(name));
    if (cached != cache_.end()) {
      Datafile* datafile = cached->second.datafile.get();
      datafile->Close();
      datafile->Delete(true);
      if (datafile == systemCatalog_) systemCatalog_ = nullptr;
      cache_.erase(cached);
    } else {
      FileSystemPath path;
      GetFilePath(number, delta, path);
      hr = Datafile::Delete(path);
    }
  }
  if (SUCCEEDED(hr) && !delta && systemCatalog_) {
    ScanContext context(number);
    hr = PositionOnRow(context, number);
    if (SUCCEEDED(hr)) hr = systemCatalog_->DeleteRow(context);
  }
  CloseCatalogUnless(wasOpen);
  return hr;
}

HRESULT Catalog::GetDatafile(const wchar_t* name, fileAccessMode mode, Datafile** datafile) {
  if (!name || !datafile) return E_POINTER;
  *datafile = nullptr;
  const Datafile::Mode openMode = mode == AccessWrite ? Datafile::ReadWrite : Datafile::Read;
  auto cached = cache_.find(CacheKey(name));
  if (cached != cache_.end()) {
    DatafileCacheEntry& entry = cached->second;
    HRESULT hr = S_OK;
    if (entry.datafile->GetFormat() == Datafile::Virtual && mode == AccessWrite) {
      Datafile* real = nullptr;
      hr = MaterializeSystemTable(name, entry.tableNumber, &real);
      if (FAILED(hr)) return hr;
      entry.datafile.reset(real);
      entry.useCount = 0;
      hr = workspace_->ReacquireDatafile(name);
      if (FAILED(hr)) return hr;
    } else {
      hr = entry.datafile->Open(openMode);
      if (FAILED(hr)) return hr;
    }
    ++entry.useCount;
    *datafile = entry.datafile.get();
    return S_OK;
  }
  LONG number = -1;
  Datafile::DatafileFormat format = Datafile::Standard;
  bool delta = false;
  HRESULT hr = FindTableID(name, number, format, delta);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) return GDB_E_DATASET_NOT_FOUND;
  std::unique_ptr<Datafile> opened;
  if (format == Datafile::Virtual && mode == AccessWrite) {
    Datafile* real = nullptr;
    hr = MaterializeSystemTable(name, number, &real);
    if (FAILED(hr)) return hr;
    opened.reset(real);
  } else {
    String fileName;
    GetFileName(number, delta, fileName);
    Datafile* made = nullptr;
    hr = MakeDatafile(name, fileName, format, &made);
    if (FAILED(hr)) return hr;
    opened.reset(made);
    hr = opened->Open(openMode);
    if (FAILED(hr)) return hr;
  }
  DatafileCacheEntry& entry = cache_[CacheKey(name)];
  entry.datafile = std::move(opened);
  entry.useCount = 1;
  entry.tableNumber = number;
  *datafile = entry.datafile.get();
  return S_OK;
}

HRESULT Catalog::ReleaseDatafile(const wchar_t* name) {
  auto cached = cache_.find(CacheKey(name));
  if (cached == cache_.end()) return S_FALSE;
  DatafileCacheEntry& entry = cached->second;
  --entry.useCount;
  Datafile* datafile = entry.datafile.get();
  if (datafile->IsOpen() && datafile->GetAccessMode() == Datafile::ReadWrite) {
    const LONG n = SystemTableNumber(name);
    if (n >= 0)
      timestamps_.IncrementTimeStamp(n);
    else
      datafile->FlushHeader();
  }
  if (entry.useCount > 0) return S_OK;
  if (datafile->GetLoadOnlyMode()) datafile->PutLoadOnlyMode(false, nullptr);
  datafile->Close();
  if (datafile == systemCatalog_) systemCatalog_ = nullptr;
  cache_.erase(cached);
  return S_OK;
}

bool Catalog::DatafileValid(const wchar_t* name, const Datafile* datafile) const {
  const auto cached = cache_.find(CacheKey(name));
  return cached != cache_.end() && cached->second.datafile.get() == datafile;
}

}  // namespace folderstore
