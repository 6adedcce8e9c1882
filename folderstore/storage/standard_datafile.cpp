// StandardDatafile: construction, creation, opening, refreshing, flushing, closing and upgrading a
// table file; its extents and spatial reference; the names of its companion files.
#include "storage/standard_datafile.h"

#include <cmath>

#include <ids/geodatabase/fields.h>
#include <ids/geodatabase/indexes.h>
#include <ids/geometry/geometry.h>
#include <ids/geodatabase/workspaces.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <platform/guid.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/file_stat.h>

#include "storage/index_manager_seam.h"
#include "storage/scan_context.h"
#include "storage/workspace_seam.h"

namespace folderstore {

using pagestore::VFileNG;

bool IsSafeFileNamePart(const wchar_t* name) {
  if (!name || !*name) return false;
  String text(name);
  if (text == L"." || text == L"..") return false;
  for (const wchar_t* p = name; *p; ++p) {
    if (*p == L'/' || *p == L'\\') return false;
  }
  return true;
}

StandardDatafile::StandardDatafile(WorkspaceSeam* workspace, const String& tableName,
                                   const String& fileName)
    : Datafile(workspace, tableName, fileName) {}

StandardDatafile::~StandardDatafile() {
  Close();
  DestroyRecordFiles();
  indexManager_.reset();
  shapeCompressor_.reset();
  if (envelope_) envelope_->Release();
  envelope_ = nullptr;
  fieldLocators_.Free();
}

VFileNG* StandardDatafile::AppendRecordFile(const wchar_t* path) {
  auto file = std::make_unique<VFileNG>(path);
  if (!recordFiles_.Insert(file.get())) return nullptr;
  return file.release();
}

void StandardDatafile::DestroyRecordFiles() {
  for (int i = 0; i < recordFiles_.Count(); ++i) delete recordFiles_[i];
  while (recordFiles_.Count() > 0) recordFiles_.Remove(recordFiles_.Count() - 1);
}

bool StandardDatafile::IsOutOfLine(ovixFieldType type) const {
  return (type == ovixFieldTypeGeometry && geometryStorage_ == StorageOutOfLine) ||
         (type == ovixFieldTypeBlob && blobStorage_ == StorageOutOfLine);
}

HRESULT StandardDatafile::Create(IFields* fields, const wchar_t* configurationKeyword) {
  return Guarded([&]() -> HRESULT {
    if (!workspace_) return E_UNEXPECTED;
    DatafileConfiguration configuration;
    HRESULT hr = workspace_->GetDatafileConfiguration(
        configurationKeyword ? configurationKeyword : L"", configuration);
    if (FAILED(hr)) return hr;
    int32_t version = 0;
    hr = workspace_->DatabaseVersion(&version);
    if (FAILED(hr)) return hr;
    CharacterFormat characterFormat = configuration.characterFormat.CompareNoCase(L"UTF8") == 0
                                          ? CharacterFormatUTF8
                                          : CharacterFormatUTF16;
    GeometryFormat geometryFormat = configuration.geometryFormat.CompareNoCase(L"Compressed") == 0
                                        ? GeometryFormatCompressed
                                        : GeometryFormatPlain;
    auto storage = [version](const String& text) {
      if (text.CompareNoCase(L"Inline") == 0) return StorageInline;
      return version > 2 ? StorageOutOfLine : StorageInline;
    };
    FilePointerSize pointerSize = FilePointer1TB;
    if (configuration.maxFileSize.CompareNoCase(L"4GB") == 0) pointerSize = FilePointer4GB;
    if (configuration.maxFileSize.CompareNoCase(L"256TB") == 0) pointerSize = FilePointer256TB;
    bool delta = configurationKeyword && String(configurationKeyword).CompareNoCase(L"DELTA") == 0;
    return Create(fields, characterFormat, geometryFormat, storage(configuration.geometryStorage),
                  storage(configuration.blobStorage), pointerSize, delta);
  });
}

HRESULT StandardDatafile::Create(IFields* fields, CharacterFormat characterFormat,
                                 GeometryFormat geometryFormat, StorageType geometryStorage,
                                 StorageType blobStorage, FilePointerSize filePointerSize,
                                 bool isDeltaTable) {
  return Guarded([&]() -> HRESULT {
    Delete(true);
    if (!workspace_) return E_UNEXPECTED;
    int32_t version = 0;
    HRESULT hr = workspace_->DatabaseVersion(&version);
    if (FAILED(hr)) return hr;
    if (version < 4 && FAILED(CoCreateGuid(&tableGuid_))) return E_FAIL;
    if (version < 1 || version > 5) return E_UNEXPECTED;
    headerVersion_ = version < 4 ? 3 : 4;
    characterFormat_ = characterFormat;
    geometryFormat_ = geometryFormat;
    geometryStorage_ = geometryStorage;
    blobStorage_ = blobStorage;
    isDeltaTable_ = isDeltaTable ? 1 : 0;

    VFileNG* main = AppendRecordFile(path_);
    if (!main || !main->Create(VFileNG::ReadWrite, false, filePointerSize, false)) return E_FAIL;
    accessMode_ = ReadWrite;

    ComPtr<IClone> source = fields ? QueryAs<IClone>(fields) : ComPtr<IClone>();
    if (!source) throw E_POINTER;
    ComPtr<IClone> clone;
    if (FAILED(source->Clone(clone.put())) || !clone) throw E_POINTER;
    ComPtr<IFields2> copy = QueryAs<IFields2>(clone.get());
    if (!copy) throw E_POINTER;
    if (fields_) fields_->Release();
    fields_ = copy.detach();

    hr = WriteHeader(false);
    if (FAILED(hr)) return hr;
    hr = ReadHeader(true);
    if (FAILED(hr)) return hr;

    hr = AppendCompanionFiles(true, ReadWrite, filePointerSize);
    if (FAILED(hr)) return hr;
    inputBuffers_.Initialize(recordFiles_.Count());
    outputBuffers_.Initialize(recordFiles_.Count());

    if (oidFieldIndex_ >= 0) {
      ComPtr<IField> field;
      if (SUCCEEDED(fields_->get_Field(oidFieldIndex_, field.put())))
        AddSingleFieldIndex(field.get(), true);
    }
    if (shapeFieldIndex_ >= 0) {
      int32_t id = -1;
      if (SUCCEEDED(workspace_->CreateSpatialReference(spatialReference_, id)))
        spatialReferenceId_ = id;
      if (!isDeltaTable_) {
        ComPtr<IField> field;
        hr = fields_->get_Field(shapeFieldIndex_, field.put());
        if (SUCCEEDED(hr)) hr = AddSingleFieldIndex(field.get(), false);
        if (FAILED(hr)) return hr;
      }
      MakeEnvelope();
      if (geometryFormat_ == GeometryFormatCompressed) MakeShapeCompressor();
    }
    if (globalIdFieldIndex_ >= 0) {
      ComPtr<IField> field;
      hr = fields_->get_Field(globalIdFieldIndex_, field.put());
      if (SUCCEEDED(hr)) hr = AddSingleFieldIndex(field.get(), true);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

HRESULT StandardDatafile::AddSingleFieldIndex(IField* field, bool unique) {
  ComPtr<IIndexEdit> index;
  HRESULT hr = ZyqCreateInstance(CLSID_Index, nullptr, CLSCTX_INPROC_SERVER, IidOf<IIndexEdit>(),
                                 index.put_void());
  if (FAILED(hr)) return hr;
  ComPtr<IFieldsEdit> indexFields;
  hr = ZyqCreateInstance(CLSID_Fields, nullptr, CLSCTX_INPROC_SERVER, IidOf<IFieldsEdit>(),
                         indexFields.put_void());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = indexFields->AddField(field))) return hr;
  if (FAILED(hr = index->putref_Fields(indexFields.get()))) return hr;
  if (FAILED(hr = index->put_IsAscending(VARIANT_TRUE))) return hr;
  if (FAILED(hr = index->put_IsUnique(unique ? VARIANT_TRUE : VARIANT_FALSE))) return hr;
  return AddIndex(index.get());
}

HRESULT StandardDatafile::AppendCompanionFiles(bool create, Mode mode,
                                               FilePointerSize filePointerSize) {
  if (geometryStorage_ != StorageOutOfLine && blobStorage_ != StorageOutOfLine) return S_OK;
  LONG count = 0;
  if (!fields_ || FAILED(fields_->get_FieldCount(&count))) return E_FAIL;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IField> field;
    ovixFieldType type;
    if (FAILED(fields_->get_Field(i, field.put())) || FAILED(field->get_Type(&type))) return E_FAIL;
    if (!IsOutOfLine(type)) continue;
    BString name;
    if (FAILED(field->get_Name(&name)) || !IsSafeFileNamePart(name)) return E_FAIL;
    FileSystemPath path;
    GetSubfilePath(name, path);
    VFileNG* file = AppendRecordFile(path);
    if (!file) return E_OUTOFMEMORY;
    bool ok = create ? file->Create(VFileNG::ReadWrite, false, filePointerSize, false)
                     : file->Open(mode == ReadWrite ? VFileNG::ReadWrite : VFileNG::ReadOnly, true,
                                  false);
    if (!ok) return E_FAIL;
  }
  return S_OK;
}

HRESULT StandardDatafile::OpenRecordFiles(Mode mode) {
  VFileNG::Mode fileMode = mode == ReadWrite ? VFileNG::ReadWrite : VFileNG::ReadOnly;
  for (int i = 0; i < recordFiles_.Count(); ++i) {
    if (recordFiles_[i]->Open(fileMode, true, false)) continue;
    int32_t error = recordFiles_[i]->lastError;
    if (mode == ReadWrite) {
      for (int j = 0; j <= i; ++j) recordFiles_[j]->Open(VFileNG::ReadOnly, true, false);
    }
    if (error == 2)
      return recordkitlib::RecordkitUtil::ChainError(E_ACCESSDENIED, IID_IFeatureWorkspace,
                                                     tableName_);
    if (error == 3)
      return recordkitlib::RecordkitUtil::ChainError(static_cast<HRESULT>(0x80070002),
                                                     IID_IFeatureWorkspace, tableName_);
    return E_FAIL;
  }
  accessMode_ = mode;
  return S_OK;
}

HRESULT StandardDatafile::Open(Mode mode) {
  return Guarded([&]() -> HRESULT {
    if (IsOpen() && accessMode_ >= mode) return Refresh();
    if (IsOpen()) {
      for (int i = 0; i < recordFiles_.Count(); ++i) recordFiles_[i]->Close(false);
    }
    if (recordFiles_.Count() > 0) return OpenRecordFiles(mode);

    // First opening. A table that cannot be opened is left as it was: closed, without files.
    HRESULT hr = [&]() -> HRESULT {
      VFileNG* main = AppendRecordFile(path_);
      if (!main) return E_OUTOFMEMORY;
      if (!main->Open(mode == ReadWrite ? VFileNG::ReadWrite : VFileNG::ReadOnly, true, false))
        return E_FAIL;
      HRESULT hr = ReadHeader(true);
      if (FAILED(hr)) return hr;
      if (FAILED(AppendCompanionFiles(false, mode, FilePointer1TB))) return E_FAIL;
      inputBuffers_.Initialize(recordFiles_.Count());
      outputBuffers_.Initialize(recordFiles_.Count());
      if (!inputBuffers_[0].Allocate(main->Header().largestRecord, AllocateFresh))
        return E_OUTOFMEMORY;
      return S_OK;
    }();
    if (FAILED(hr)) {
      DestroyRecordFiles();
      return hr;
    }
    if (hasGeometry_) {
      MakeEnvelope();
      if (!shapeCompressor_) MakeShapeCompressor();
    }
    accessMode_ = mode;
    return S_OK;
  });
}

void StandardDatafile::MakeEnvelope() {
  if (envelope_) return;
  HRESULT hr = ZyqCreateInstance(CLSID_Envelope, nullptr, CLSCTX_INPROC_SERVER, IidOf<IEnvelope2>(),
                                 reinterpret_cast<void**>(&envelope_));
  if (FAILED(hr)) envelope_ = nullptr;
}

void StandardDatafile::MakeShapeCompressor() {
  CoordRef coordRef;
  CoordRefFromSpatialRef(spatialReference_, coordRef);
  shapeCompressor_ = std::make_unique<pagestore::ShapeCompressor>(geometryType_, coordRef);
}

HRESULT StandardDatafile::Refresh() {
  return Guarded([&]() -> HRESULT {
    for (int i = 0; i < recordFiles_.Count(); ++i) {
      if (!recordFiles_[i]->RefreshHeader()) return E_FAIL;
    }
    if (hasGeometry_ && !extentChanged_) {
      HRESULT hr = ReadHeader(false);
      if (FAILED(hr)) return hr;
    }
    if (indexManager_) return indexManager_->RefreshIndexCaches();
    return S_OK;
  });
}

HRESULT StandardDatafile::Flush() {
  if (!IsOpen() || accessMode_ != ReadWrite) return S_OK;  // nothing written to flush
  for (int i = 0; i < recordFiles_.Count(); ++i) {
    if (recordFiles_[i]->IsOpen()) recordFiles_[i]->Flush();
  }
  return S_OK;
}

HRESULT StandardDatafile::FlushHeader() {
  if (fieldsChanged_ || extentChanged_) return WriteHeader(false);
  return S_OK;
}

void StandardDatafile::Close() {
  if (!IsOpen()) return;
  if (fieldsChanged_ || extentChanged_) WriteHeader(false);
  for (int i = 0; i < recordFiles_.Count(); ++i) recordFiles_[i]->Close(false);
  if (indexManager_) indexManager_->CloseIndexes();
}

HRESULT StandardDatafile::UpgradeFormat(fgdbVersion target) {
  return Guarded([&]() -> HRESULT {
    HRESULT hr = SetupIndexes();
    if (FAILED(hr)) return hr;
    if (indexManager_ && indexManager_->IndexesNeedUpgrade()) {
      if (FAILED(hr = indexManager_->RebuildIndexes())) return hr;
    }
    int32_t current = 0;
    if (FAILED(hr = workspace_->DatabaseVersion(&current))) return hr;
    if (target > 2 && current <= 2 && indexManager_) {
      if (FAILED(hr = indexManager_->UpgradeIndexesFile())) return hr;
    }
    if (target == 4 && current <= 3) {
      headerVersion_ = 4;
      if (FAILED(hr = WriteHeader(false))) return hr;
    }
    return S_OK;
  });
}

bool StandardDatafile::IsOpen() const {
  return recordFiles_.Count() > 0 && recordFiles_[0]->IsOpen();
}

int32_t StandardDatafile::SpatialIndexVersion() {
  if (FAILED(SetupIndexes()) || !indexManager_) return -1;
  return indexManager_->SpatialIndexVersion();
}

bool StandardDatafile::SetUncompressMode(bool mode) {
  noDecompression_ = mode ? 1 : 0;
  return true;
}

bool StandardDatafile::IsVarLenField(ovixFieldType type) const {
  switch (type) {
    case ovixFieldTypeString:
    case ovixFieldTypeGeometry:
    case ovixFieldTypeBlob:
    case ovixFieldTypeXML: return true;
    case ovixFieldTypeRaster: return rasterType_ != RasterManaged;
    default: return false;
  }
}

bool StandardDatafile::CanEdit() {
  FileStat status(path_);
  return status.IsValid() && (status.GetFileMode() & 2) != 0;
}

HRESULT StandardDatafile::FieldSetModified() {
  fieldsChanged_ = 1;
  return S_OK;
}

LONG StandardDatafile::GetRowCount() {
  return recordFiles_.Count() > 0 ? recordFiles_[0]->GetRecordCount() : 0;
}

LONG StandardDatafile::GetMinRowID() {
  return recordFiles_.Count() > 0 ? recordFiles_[0]->GetMinRecordNumber() : 0;
}

LONG StandardDatafile::GetMaxRowID() {
  return recordFiles_.Count() > 0 ? recordFiles_[0]->GetMaxRecordNumber(false) : 0;
}

bool StandardDatafile::IsRowDeleted(LONG objectId) {
  return recordFiles_.Count() == 0 || recordFiles_[0]->IsRecordDeleted(objectId);
}

HRESULT StandardDatafile::GetExtent(WKSEnvelope& extent) const {
  // An edit session's delta table adds its own extent; none is made yet.
  return Datafile::GetExtent(extent);
}

HRESULT StandardDatafile::PutExtent(WKSEnvelope& extent) {
  if (!hasGeometry_) return E_FAIL;
  extent_ = extent;
  extentChanged_ = 1;
  return S_OK;
}

HRESULT StandardDatafile::PutMExtent(double minimum, double maximum) {
  if (!hasGeometry_) return E_FAIL;
  if (!hasM_) return S_FALSE;
  mRange_[0] = minimum;
  mRange_[1] = maximum;
  extentChanged_ = 1;
  return S_OK;
}

HRESULT StandardDatafile::PutZExtent(double minimum, double maximum) {
  if (!hasGeometry_) return E_FAIL;
  if (!hasZ_) return S_FALSE;
  zRange_[0] = minimum;
  zRange_[1] = maximum;
  extentChanged_ = 1;
  return S_OK;
}

HRESULT StandardDatafile::PutSpatialReference(ISpatialReference* reference) {
  if (!hasGeometry_) return E_FAIL;
  if (reference) reference->AddRef();
  if (spatialReference_) spatialReference_->Release();
  spatialReference_ = reference;
  fieldsChanged_ = 1;
  int32_t id = -1;
  HRESULT hr = workspace_ ? workspace_->CreateSpatialReference(reference, id) : E_UNEXPECTED;
  if (SUCCEEDED(hr)) spatialReferenceId_ = id;
  return FAILED(hr) ? hr : S_OK;
}

void StandardDatafile::GetSubfilePath(const wchar_t* fieldName, FileSystemPath& path) const {
  String extension(fieldName ? fieldName : L"");
  extension += L".subfile";
  path = path_;
  path.SetExtension(extension);
}

String StandardDatafile::ExtractFileName(const wchar_t* text) {
  String whole(text ? text : L"");
  int first = whole.Find(L'"');
  int last = whole.ReverseFind(L'"');
  if (first >= 0 && last > first + 1) return whole.Mid(first + 1, last - first - 1);
  String rest = whole;
  int colon = rest.Find(L':');
  if (colon >= 0) rest = rest.Mid(colon + 1);
  colon = rest.Find(L':');
  if (colon > 0) rest = rest.Mid(colon + 1);
  if (rest.GetLength() > 0 && rest.GetAt(0) == L'"') {
    int quote = rest.ReverseFind(L'"');
    if (quote <= 1) return whole;
    return rest.Mid(1, quote - 1);
  }
  return rest;
}

}  // namespace folderstore
