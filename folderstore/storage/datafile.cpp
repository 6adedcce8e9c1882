#include "storage/datafile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>

#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/files.h>
#include <platform/guarded.h>
#include <platform/guid.h>
#include <zyqcore/directory_cursor.h>
#include <zyqcore/file.h>

#include "storage/scan_context.h"
#include "storage/compressed_datafile.h"
#include "storage/standard_datafile.h"
#include "storage/virtual_datafile.h"
#include "storage/workspace_seam.h"

namespace folderstore {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Whether a file name ends in "lock" (case ignored): the lock files of the process lock manager,
// which deleting and copying tables pass over or keep.
bool EndsInLock(const String& name) {
  if (name.GetLength() < 4) return false;
  return name.Right(4).CompareNoCase(L"lock") == 0;
}

// A system error number as an HRESULT: 0x80070000 with its low 16 bits; 0 or below unchanged.
HRESULT SystemErrorResult(int error) {
  if (error <= 0) return static_cast<HRESULT>(error);
  return static_cast<HRESULT>(0x80070000u | (static_cast<uint32_t>(error) & 0xFFFF));
}

// The folder of the workspace: its path name, else its connection property "DATABASE".
String WorkspaceFolder(WorkspaceSeam* workspace) {
  if (!workspace) return String(L"");
  BString path;
  if (SUCCEEDED(workspace->get_PathName(&path)) && !path.empty()) return String(path.get());
  ComPtr<IPropertySet> properties;
  if (FAILED(workspace->get_ConnectionProperties(properties.put())) || !properties)
    return String(L"");
  Variant value;
  BString name(L"DATABASE");
  if (FAILED(properties->GetProperty(name, &value))) return String(L"");
  HRESULT hr = value.ChangeType(VT_BSTR);
  if (FAILED(hr)) throw hr;
  return String(value.bstrVal ? value.bstrVal : L"");
}

}  // namespace

WKSEnvelope EmptyEnvelope() { return WKSEnvelope{kNaN, kNaN, kNaN, kNaN}; }

bool IsEmptyEnvelope(const WKSEnvelope& e) {
  return std::isnan(e.XMin) || std::isnan(e.YMin) || std::isnan(e.XMax) || std::isnan(e.YMax);
}

Datafile::Datafile(WorkspaceSeam* workspace, const String& tableName, const String& fileName)
    : workspace_(workspace), tableName_(tableName), extent_(EmptyEnvelope()) {
  mRange_[0] = mRange_[1] = kNaN;
  zRange_[0] = zRange_[1] = kNaN;
  if (!fileName.IsEmpty()) {
    FileSystemPath path(WorkspaceFolder(workspace));
    path.AppendFile(fileName);
    path_ = path;
    return;
  }
  wchar_t folder[4096];
  DWORD length = GetTempPathW(4096, folder);
  if (length == 0 || length >= 4096) folder[0] = L'\0';
  for (;;) {
    GUID guid;
    if (FAILED(CoCreateGuid(&guid))) throw E_FAIL;
    wchar_t text[64];
    StringFromGUID2(guid, text, 64);
    FileSystemPath path(folder);
    path.AppendFile(text);
    path += L".gdbtable";
    if (!path.Exists()) {
      path_ = path;
      break;
    }
  }
  temporary_ = 1;
}

Datafile::~Datafile() {
  SysFreeString(rasterFieldName_);
  if (spatialReference_) spatialReference_->Release();
  if (indexes_) indexes_->Release();
  if (fields_) fields_->Release();
}

HRESULT Datafile::CreateInstance(WorkspaceSeam* workspace, const String& tableName,
                                 const String& fileName, DatafileFormat format,
                                 Datafile** datafile) {
  if (!datafile) return E_POINTER;
  *datafile = nullptr;
  return Guarded([&]() -> HRESULT {
    switch (format) {
      case Standard: *datafile = new StandardDatafile(workspace, tableName, fileName); break;
      case Compressed: *datafile = new CompressedDatafile(workspace, tableName, fileName); break;
      case Virtual: *datafile = new VirtualDatafile(workspace, tableName, fileName); break;
      default: return E_FAIL;
    }
    return S_OK;
  });
}

HRESULT Datafile::CreateTempInstance(WorkspaceSeam* workspace, const String& tableName,
                                     Datafile** datafile) {
  return CreateInstance(workspace, tableName, String(L""), Standard, datafile);
}

HRESULT Datafile::Delete(const FileSystemPath& path) {
  return Guarded([&]() -> HRESULT {
    std::string main = path.GetPathName().ToMultiByte();
    if (std::remove(main.c_str()) != 0 && errno != ENOENT) return E_FAIL;
    FileSystemPath pattern(path);
    pattern.SetExtension(L"*");
    DirectoryCursor cursor(pattern);
    while (cursor.Next()) {
      if (EndsInLock(cursor.GetName())) continue;
      String entry = cursor.GetPath();
      if (cursor.IsDirectory()) {
        File::DeleteDirectory(entry);
      } else {
        std::remove(entry.ToMultiByte().c_str());
      }
    }
    return S_OK;
  });
}

HRESULT Datafile::Copy(const wchar_t* folder, const wchar_t* baseName) {
  return Guarded([&]() -> HRESULT {
    String target = baseName ? String(baseName) : path_.GetBaseName();
    FileSystemPath pattern(path_);
    pattern.SetExtension(L"*");
    DirectoryCursor cursor(pattern);
    while (cursor.Next()) {
      const String& name = cursor.GetName();
      int dot = name.Find(L'.');
      FileSystemPath destination(folder ? folder : L"");
      destination.AppendFile(target + (dot >= 0 ? name.Mid(dot) : String(L"")));
      std::error_code error;
      std::filesystem::copy_file(cursor.GetPath().ToMultiByte(),
                                 destination.GetPathName().ToMultiByte(),
                                 std::filesystem::copy_options::overwrite_existing, error);
      if (error) return SystemErrorResult(error.value());
    }
    return S_OK;
  });
}

int32_t Datafile::SpatialIndexVersion() { return 2; }
HRESULT Datafile::UpgradeFormat(fgdbVersion) { return S_OK; }

bool Datafile::PutLoadOnlyMode(bool mode, bool*) {
  loadOnlyMode_ = mode ? 1 : 0;
  return true;
}

bool Datafile::CanEdit() { return false; }
HRESULT Datafile::StartEditing() { return E_NOTIMPL; }
HRESULT Datafile::StopEditing(bool, IFIDSet*, IFIDSet*, IFIDSet*) { return S_OK; }
HRESULT Datafile::StartEditOperation(bool) { return E_NOTIMPL; }
HRESULT Datafile::StopEditOperation() { return S_OK; }
HRESULT Datafile::AbortEditOperation() { return S_OK; }
bool Datafile::IsInEditOperation() { return false; }
HRESULT Datafile::UndoEditOperation(framework::BaseArray<LONG>&, framework::BaseArray<LONG>&) {
  return E_NOTIMPL;
}
HRESULT Datafile::RedoEditOperation(framework::BaseArray<LONG>&, framework::BaseArray<LONG>&) {
  return E_NOTIMPL;
}
bool Datafile::HasUndos() { return false; }
bool Datafile::HasRedos() { return false; }
bool Datafile::HasChanges(EditDataChangesType) { return false; }
HRESULT Datafile::GetChangedRowsFIDs(EditDataChangesType, SHORT, SHORT, SHORT, IPropertySet**) {
  return E_NOTIMPL;
}
HRESULT Datafile::CreateOriginalTable() { return E_NOTIMPL; }
HRESULT Datafile::SetupRasterColumn(const wchar_t*) { return S_FALSE; }

namespace {

// The object-ID bound of the base form, when the field is the object-ID field.
HRESULT ObjectIdBound(IFields* fields, LONG oidField, const wchar_t* fieldName, LONG bound,
                      Variant& value) {
  if (!fields || oidField < 0 || !fieldName) return E_NOTIMPL;
  LONG index = -1;
  BString name(fieldName);
  if (FAILED(fields->FindField(name, &index)) || index != oidField) return E_NOTIMPL;
  if (bound <= 0) return E_NOTIMPL;
  value = static_cast<int32_t>(bound);
  return S_OK;
}

}  // namespace

HRESULT Datafile::GetMinFieldValue(const wchar_t* fieldName, Variant& value) {
  if (!fields_ || oidFieldIndex_ < 0) return E_NOTIMPL;
  return Guarded(
      [&] { return ObjectIdBound(fields_, oidFieldIndex_, fieldName, GetMinRowID(), value); });
}

HRESULT Datafile::GetMaxFieldValue(const wchar_t* fieldName, Variant& value) {
  if (!fields_ || oidFieldIndex_ < 0) return E_NOTIMPL;
  return Guarded(
      [&] { return ObjectIdBound(fields_, oidFieldIndex_, fieldName, GetMaxRowID(), value); });
}

HRESULT Datafile::GetExtent(WKSEnvelope& extent) const {
  if (!hasGeometry_) return E_FAIL;
  extent = extent_;
  return S_OK;
}

HRESULT Datafile::GetFieldSet(IFields** fields) {
  if (!fields) return E_POINTER;
  *fields = fields_;
  if (!fields_) return E_FAIL;
  fields_->AddRef();
  return S_OK;
}

HRESULT Datafile::GetIndexSet(IIndexes** indexes) {
  if (!indexes) return E_POINTER;
  *indexes = nullptr;
  if (!indexes_) {
    HRESULT hr = SetupIndexes();
    if (FAILED(hr)) return hr;
    if (!indexes_) return E_UNEXPECTED;
  }
  *indexes = indexes_;
  indexes_->AddRef();
  return S_OK;
}

HRESULT Datafile::GetMExtent(double& minimum, double& maximum) const {
  if (!hasGeometry_) return E_FAIL;
  minimum = mRange_[0];
  maximum = mRange_[1];
  return hasM_ ? S_OK : S_FALSE;
}

HRESULT Datafile::GetZExtent(double& minimum, double& maximum) const {
  if (!hasGeometry_) return E_FAIL;
  minimum = zRange_[0];
  maximum = zRange_[1];
  return hasZ_ ? S_OK : S_FALSE;
}

HRESULT Datafile::GetSpatialReference(ISpatialReference** reference) {
  if (!reference) return E_POINTER;
  if (!hasGeometry_) return E_FAIL;
  *reference = spatialReference_;
  if (spatialReference_) spatialReference_->AddRef();
  return S_OK;
}

void Datafile::FixUnmanagedRasterPath(FileSystemPath& path) {
  Guarded([&] {
    FileSystemPath workspaceFolder(WorkspaceFolder(workspace_));
    FileSystemPath parent(workspaceFolder.GetPath(false));
    FileSystemPath fileFolder(path.GetPath(false));
    FileSystemPath result(parent.GetPath(false));
    result.AppendFile(fileFolder.GetFile());
    result.AppendFile(path.GetFile());
    path = result;
  });
}

}  // namespace folderstore
