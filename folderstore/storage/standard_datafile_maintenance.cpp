// StandardDatafile: changes of a table file as a whole: adding and deleting fields (rewriting the
// rows through a "_temp" copy of the main record file where their layout changes), emptying,
// compacting, renaming and deleting the table, load-only mode and the table's indexes.
#include <cstdio>
#include <cstring>
#include <vector>

#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <platform/guid.h>
#include <zyqcore/directory_cursor.h>
#include <zyqcore/file.h>

#include "storage/index_manager_seam.h"
#include "storage/standard_datafile.h"

namespace folderstore {

using pagestore::VFileNG;

namespace {

bool EndsInLock(const String& name) {
  return name.GetLength() >= 4 && name.Right(4).CompareNoCase(L"lock") == 0;
}

// A copy of the field set to try a change on before the table's rows are touched.
HRESULT CloneFields(IFields* fields, ComPtr<IFieldsEdit>& copy) {
  ComPtr<IClone> source = QueryAs<IClone>(fields);
  ComPtr<IClone> clone;
  if (!source) return E_NOINTERFACE;
  HRESULT hr = source->Clone(clone.put());
  if (FAILED(hr)) return hr;
  copy = QueryAs<IFieldsEdit>(clone.get());
  return copy ? S_OK : E_NOINTERFACE;
}

// The null-flag layout of a field set.
NullFieldMap NullLayout(IFields* fields) {
  NullFieldMap map;
  map.Initialize(fields);
  return map;
}

}  // namespace

HRESULT StandardDatafile::MakeTempCopy(std::unique_ptr<VFileNG>& copy) {
  VFileNG* main = recordFiles_[0];
  FileSystemPath path(main->GetName().c_str());
  path.SetBaseName(path.GetBaseName() + L"_temp");
  copy = std::make_unique<VFileNG>(path);
  copy->DeleteFileW();
  if (!copy->Create(VFileNG::ReadWrite, false, main->GetFilePointerLength(),
                    main->GetRecycleRecordNumbers()))
    return E_FAIL;
  int32_t length = main->GetUserHeaderLength();
  if (length > 0) {
    IOBuffer& buffer = outputBuffers_[0];
    if (!buffer.Allocate(length, AllocateFresh)) return E_OUTOFMEMORY;
    if (!main->ReadUserHeader(buffer.data, buffer.capacity) ||
        !copy->WriteUserHeader(buffer.data, length))
      return E_FAIL;
  }
  return S_OK;
}

HRESULT StandardDatafile::ForEachMainRecord(
    const std::function<HRESULT(int id, const uint8_t* record, int32_t length)>& visit) {
  VFileNG* main = recordFiles_[0];
  IOBuffer& in = inputBuffers_[0];
  const int maxId = main->GetMaxRecordNumber(false);
  for (int id = 1; id <= maxId; ++id) {
    if (main->IsRecordDeleted(id)) continue;
    int32_t length = main->GetRecordLength(id);
    if (length <= 0) continue;
    if (!in.Allocate(length, AllocateFresh)) return E_OUTOFMEMORY;
    int got = 0;
    if (!main->ReadRecord(id, in.data, in.capacity, &got) || got != length) return E_FAIL;
    HRESULT hr = visit(id, in.data, length);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT StandardDatafile::SwapInTempCopy(std::unique_ptr<VFileNG>& copy) {
  // The main file steps aside before the copy takes its name and is deleted only after that, so
  // that no moment leaves the rows in the copy alone: a failed swap puts the main file back.
  VFileNG* main = recordFiles_[0];
  const std::wstring mainPath = main->GetName();
  FileSystemPath aside(mainPath.c_str());
  aside.SetBaseName(aside.GetBaseName() + L"_old");
  VFileNG(aside).DeleteFileW();
  if (!main->RenameFile(aside)) return E_FAIL;
  if (!copy->RenameFile(mainPath.c_str())) {
    main->RenameFile(mainPath.c_str());
    return E_FAIL;
  }
  main->DeleteFileW();
  recordFiles_[0] = copy.release();
  delete main;
  VFileNG::Mode mode = accessMode_ == ReadWrite ? VFileNG::ReadWrite : VFileNG::ReadOnly;
  return recordFiles_[0]->Open(mode, true, false) ? S_OK : E_FAIL;
}

HRESULT StandardDatafile::AddField(IField* field) {
  return Guarded([&]() -> HRESULT {
    if (!field || !fields_) return E_POINTER;
    if (FAILED(Open(ReadWrite))) return E_FAIL;
    VARIANT_BOOL nullableFlag = VARIANT_FALSE;
    ovixFieldType type;
    HRESULT hr = field->get_Type(&type);
    if (FAILED(hr)) return hr;
    field->get_IsNullable(&nullableFlag);
    const bool nullable = nullableFlag != VARIANT_FALSE;
    const bool outOfLine = IsOutOfLine(type);
    BString name;
    if (FAILED(hr = field->get_Name(&name))) return hr;
    if (outOfLine && !IsSafeFileNamePart(name)) return E_INVALIDARG;

    // The field set must take the field before any row changes for it.
    ComPtr<IFieldsEdit> changed;
    if (FAILED(hr = CloneFields(fields_, changed))) return hr;
    if (FAILED(hr = changed->AddField(field))) return hr;

    const NullFieldMap oldLayout = NullLayout(fields_);
    const int32_t nullBytes = oldLayout.Size();
    const int32_t nullableSoFar = oldLayout.NullableCount();
    const bool newNullByte = nullable && nullableSoFar % 8 == 0;
    const bool globalId = type == ovixFieldTypeGlobalID;

    if (GetRowCount() != 0) {
      const bool throughCopy = globalId || newNullByte;
      const bool inPlace = !throughCopy && headerVersion_ <= 2;
      if (throughCopy || inPlace) {
        std::unique_ptr<VFileNG> copy;
        if (throughCopy && FAILED(hr = MakeTempCopy(copy))) return hr;
        VFileNG* main = recordFiles_[0];
        IOBuffer& out = outputBuffers_[0];
        hr = ForEachMainRecord([&](int id, const uint8_t* record, int32_t length) -> HRESULT {
          if (length < nullBytes) return E_FAIL;
          int32_t newLength = length + (newNullByte ? 1 : 0) + (globalId ? 16 : 0);
          if (!out.Allocate(newLength, AllocateFresh)) return E_OUTOFMEMORY;
          uint8_t* at = out.data;
          std::memcpy(at, record, static_cast<size_t>(nullBytes));
          at += nullBytes;
          if (nullable) {
            if (newNullByte) {
              *at++ = globalId ? 0xFE : 0xFF;
            } else {
              uint8_t& byte = out.data[nullableSoFar / 8];
              uint8_t bit = static_cast<uint8_t>(1u << (nullableSoFar % 8));
              if (globalId)
                byte = static_cast<uint8_t>(byte & ~bit);
              else
                byte =
                    static_cast<uint8_t>(byte | static_cast<uint8_t>(0xFF << (nullableSoFar % 8)));
            }
          }
          std::memcpy(at, record + nullBytes, static_cast<size_t>(length - nullBytes));
          at += length - nullBytes;
          if (globalId) {
            GUID guid;
            if (FAILED(CoCreateGuid(&guid))) return E_FAIL;
            std::memcpy(at, &guid, 16);
          }
          bool written = throughCopy ? copy->InsertRecordWithId(id, out.data, newLength)
                                     : main->UpdateRecord(id, out.data, newLength);
          return written ? S_OK : E_FAIL;
        });
        if (FAILED(hr)) return hr;
        if (throughCopy && FAILED(hr = SwapInTempCopy(copy))) return E_FAIL;
      }
    }

    if (outOfLine) {
      FileSystemPath path;
      GetSubfilePath(name, path);
      VFileNG* file = AppendRecordFile(path);
      if (!file) return E_OUTOFMEMORY;
      VFileNG* main = recordFiles_[0];
      if (!file->Create(VFileNG::ReadWrite, false, main->GetFilePointerLength(),
                        main->GetRecycleRecordNumbers()))
        return E_FAIL;
      inputBuffers_.Initialize(recordFiles_.Count());
      outputBuffers_.Initialize(recordFiles_.Count());
    }

    ComPtr<IFieldsEdit> edit = QueryAs<IFieldsEdit>(fields_);
    if (!edit) return E_NOINTERFACE;
    if (FAILED(hr = edit->AddField(field))) return hr;
    if (headerVersion_ < 3) headerVersion_ = 3;
    if (FAILED(hr = WriteHeader(true))) return hr;
    InitializeFieldLocators();
    if (type == ovixFieldTypeRaster) SetupRasterColumn(nullptr);
    if (indexManager_) {
      LONG count = 0;
      ComPtr<IField> stored;
      if (SUCCEEDED(fields_->get_FieldCount(&count)) && count > 0 &&
          SUCCEEDED(fields_->get_Field(count - 1, stored.put())))
        indexManager_->FieldAdded(stored.get());
    }
    return S_OK;
  });
}

HRESULT StandardDatafile::DeleteField(const wchar_t* fieldName) {
  return Guarded([&]() -> HRESULT {
    if (!fields_) return E_FAIL;
    LONG count = 0;
    HRESULT hr = fields_->get_FieldCount(&count);
    if (FAILED(hr) || count < 2) return E_FAIL;
    LONG index = -1;
    if (FAILED(fields_->FindField(BString(fieldName), &index)) || index < 0)
      return GDB_E_FIELD_INDEX_OUT_OF_RANGE;
    if (FAILED(Open(ReadWrite))) return E_FAIL;
    ComPtr<IField> field;
    ovixFieldType type;
    if (FAILED(hr = fields_->get_Field(index, field.put())) || FAILED(hr = field->get_Type(&type)))
      return hr;
    const bool outOfLine = IsOutOfLine(type);
    BString name;
    field->get_Name(&name);

    // The field set must let the field go before any row changes for it.
    ComPtr<IFieldsEdit> changed;
    if (FAILED(hr = CloneFields(fields_, changed))) return hr;
    ComPtr<IField> copyField;
    if (FAILED(hr = changed->get_Field(index, copyField.put())) ||
        FAILED(hr = changed->DeleteField(copyField.get())))
      return hr;

    if (GetRowCount() != 0) {
      const NullFieldMap oldLayout = NullLayout(fields_);
      const NullFieldMap newLayout = NullLayout(changed.get());
      const int32_t oldBytes = oldLayout.Size();
      const int32_t newBytes = newLayout.Size();
      std::unique_ptr<VFileNG> copy;
      if (FAILED(hr = MakeTempCopy(copy))) return hr;
      IOBuffer& out = outputBuffers_[0];
      hr = ForEachMainRecord([&](int id, const uint8_t* record, int32_t length) -> HRESULT {
        if (length < oldBytes) return E_FAIL;
        int32_t end = 0;
        if (FAILED(hr = fieldLocators_.SetFieldLocatorsForRead(record, length, &end))) return hr;
        auto isNull = [&](LONG f) {
          const NullFieldMap::Bit& bit = oldLayout[f];
          return bit.mask != 0 && (record[bit.byteIndex] & bit.mask) != 0;
        };
        int32_t cutStart = 0, cutLength = 0;
        if (!outOfLine && !isNull(index) && type != ovixFieldTypeOID) {
          const FieldLocator& locator = fieldLocators_[index];
          cutStart = locator.offset;
          cutLength = locator.prefixWidth + locator.length;
          if (cutStart < oldBytes || cutLength < 0 || cutStart > length - cutLength) return E_FAIL;
        }
        int32_t newLength = length - (oldBytes - newBytes) - cutLength;
        if (!out.Allocate(newLength, AllocateFresh)) return E_OUTOFMEMORY;
        std::memset(out.data, 0xFF, static_cast<size_t>(newBytes));
        for (LONG f = 0, g = 0; f < count; ++f) {
          if (f == index) continue;
          const NullFieldMap::Bit& bit = newLayout[g++];
          if (bit.mask != 0 && !isNull(f))
            out.data[bit.byteIndex] = static_cast<uint8_t>(out.data[bit.byteIndex] & ~bit.mask);
        }
        uint8_t* at = out.data + newBytes;
        if (cutLength == 0) {
          std::memcpy(at, record + oldBytes, static_cast<size_t>(length - oldBytes));
        } else {
          std::memcpy(at, record + oldBytes, static_cast<size_t>(cutStart - oldBytes));
          at += cutStart - oldBytes;
          std::memcpy(at, record + cutStart + cutLength,
                      static_cast<size_t>(length - cutStart - cutLength));
        }
        return copy->InsertRecordWithId(id, out.data, newLength) ? S_OK : E_FAIL;
      });
      if (FAILED(hr)) return hr;
      if (FAILED(SwapInTempCopy(copy))) return E_FAIL;
    }

    if (FAILED(hr = SetupIndexes())) return hr;
    ComPtr<IFieldsEdit> edit = QueryAs<IFieldsEdit>(fields_);
    if (!edit) return E_NOINTERFACE;
    if (FAILED(hr = edit->DeleteField(field.get()))) return hr;
    if (index == globalIdFieldIndex_) globalIdFieldIndex_ = -1;
    if (index == rasterFieldIndex_) {
      // The side tables of managed rasters are the raster column's own, dropped with it by the
      // raster store when it exists.
      rasterFieldIndex_ = -1;
      SysFreeString(rasterFieldName_);
      rasterFieldName_ = nullptr;
      rasterDefinition_.clear();
    }
    if (outOfLine) {
      FileSystemPath path;
      GetSubfilePath(name, path);
      for (int i = 1; i < recordFiles_.Count(); ++i) {
        if (String(recordFiles_[i]->GetName().c_str()).CompareNoCase(path) != 0) continue;
        if (!recordFiles_[i]->DeleteFileW()) return E_FAIL;
        delete recordFiles_[i];
        recordFiles_.Remove(i);
        break;
      }
      inputBuffers_.Initialize(recordFiles_.Count());
      outputBuffers_.Initialize(recordFiles_.Count());
    }
    if (headerVersion_ < 3) headerVersion_ = 3;
    if (FAILED(hr = WriteHeader(true))) return hr;
    InitializeFieldLocators();
    if (indexManager_) indexManager_->FieldDeleted(name);
    return S_OK;
  });
}

HRESULT StandardDatafile::Truncate() {
  return Guarded([&]() -> HRESULT {
    // A table never opened has no record files to empty yet: opening it finds them.
    if (recordFiles_.Count() == 0) {
      HRESULT hr = Open(Read);
      if (FAILED(hr)) return hr;
      Close();
    }
    const bool wasOpen = IsOpen();
    const Mode mode = accessMode_;
    if (wasOpen) Close();
    for (int i = 0; i < recordFiles_.Count(); ++i) {
      if (!recordFiles_[i]->Truncate()) return E_FAIL;
    }
    if (hasGeometry_) {
      extent_ = EmptyEnvelope();
      mRange_[0] = mRange_[1] = zRange_[0] = zRange_[1] = EmptyEnvelope().XMin;
      extentChanged_ = 1;
    }
    WriteHeader(false);
    if (SUCCEEDED(SetupIndexes()) && indexManager_) indexManager_->TruncateIndexes();
    if (wasOpen) {
      for (int i = 0; i < recordFiles_.Count(); ++i) recordFiles_[i]->Close(false);
      Open(mode);
    }
    return S_OK;
  });
}

HRESULT StandardDatafile::CompactFile() {
  for (int i = 0; i < recordFiles_.Count(); ++i) recordFiles_[i]->CompactFile(false);
  return S_OK;
}

HRESULT StandardDatafile::Rename(const String& newName) {
  return Guarded([&]() -> HRESULT {
    if (!IsSafeFileNamePart(newName)) return E_INVALIDARG;
    const FileSystemPath oldPath = path_;
    const String oldBase = oldPath.GetBaseName();
    FileSystemPath newPath(oldPath.GetPath(false));
    newPath.AppendFile(newName);
    path_ = newPath;
    const String newBase = newPath.GetBaseName();
    const String folder = oldPath.GetPath(false);
    const bool wasOpen = IsOpen();
    const Mode mode = accessMode_;
    if (wasOpen) Close();
    for (int i = 0; i < recordFiles_.Count(); ++i) {
      FileSystemPath current(recordFiles_[i]->GetName().c_str());
      FileSystemPath target(folder);
      if (i == 0) {
        target = newPath;
      } else {
        String file = current.GetFile();
        int dot = file.Find(L'.');
        target.AppendFile(newBase + (dot >= 0 ? file.Mid(dot) : String(L"")));
      }
      if (!recordFiles_[i]->RenameFile(target)) return E_FAIL;
    }
    FileSystemPath pattern(oldPath);
    pattern.SetExtension(L"*");
    std::vector<String> entries;
    for (DirectoryCursor cursor(pattern); cursor.Next();) {
      if (!EndsInLock(cursor.GetName())) entries.push_back(cursor.GetName());
    }
    for (const String& entry : entries) {
      int dot = entry.Find(L'.');
      FileSystemPath from(folder), to(folder);
      from.AppendFile(entry);
      to.AppendFile(newBase + (dot >= 0 ? entry.Mid(dot) : String(L"")));
      if (std::rename(from.GetPathName().ToMultiByte().c_str(),
                      to.GetPathName().ToMultiByte().c_str()) != 0)
        return E_FAIL;
    }
    if (wasOpen) {
      HRESULT hr = OpenRecordFiles(mode);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

HRESULT StandardDatafile::Delete(bool) {
  return Guarded([&]() -> HRESULT {
    if (recordFiles_.Count() > 0 && SUCCEEDED(SetupIndexes()) && indexes_ && indexManager_) {
      LONG count = 0;
      indexes_->get_IndexCount(&count);
      std::vector<ComPtr<IIndex>> all;
      for (LONG i = 0; i < count; ++i) {
        ComPtr<IIndex> index;
        if (SUCCEEDED(indexes_->get_Index(i, index.put()))) all.push_back(index);
      }
      for (auto it = all.rbegin(); it != all.rend(); ++it) indexManager_->DeleteIndex(it->get());
    }
    Close();
    for (int i = 0; i < recordFiles_.Count(); ++i) recordFiles_[i]->DeleteFileW();
    DestroyRecordFiles();
    FileSystemPath pattern(path_);
    pattern.SetExtension(L"*");
    std::vector<std::pair<String, bool>> entries;
    for (DirectoryCursor cursor(pattern); cursor.Next();) {
      if (!EndsInLock(cursor.GetName()))
        entries.emplace_back(cursor.GetPath(), cursor.IsDirectory());
    }
    for (const auto& [entry, directory] : entries) {
      if (directory)
        File::DeleteDirectory(entry);
      else
        std::remove(entry.ToMultiByte().c_str());
    }
    // The indexes went with the files.
    indexManager_.reset();
    if (indexes_) indexes_->Release();
    indexes_ = nullptr;
    return S_OK;
  });
}

bool StandardDatafile::PutLoadOnlyMode(bool mode, bool* fieldsChanged) {
  return Guarded(
      [&]() -> bool {
        if ((loadOnlyMode_ != 0) == mode) return true;
        loadOnlyMode_ = mode ? 1 : 0;
        if (SUCCEEDED(SetupIndexes()) && indexManager_) {
          indexManager_->SetLoadOnlyMode(mode);
          if (!mode) {
            ComPtr<IIndexes> fresh;
            if (SUCCEEDED(indexManager_->GetIndexes(fresh.put())) && fresh) {
              if (indexes_) indexes_->Release();
              indexes_ = fresh.detach();
            }
          }
        }
        if (fieldsChanged) *fieldsChanged = fieldsChanged_ != 0;
        FlushHeader();
        return true;
      },
      OnException<bool>{true});
}

HRESULT StandardDatafile::SetupIndexes() {
  if (indexes_) return S_OK;
  return Guarded([&]() -> HRESULT {
    String mainName =
        recordFiles_.Count() > 0 ? String(recordFiles_[0]->GetName().c_str()) : path_.GetPathName();
    indexManager_ = MakeIndexManager(workspace_, this, tableName_, mainName);
    if (!indexManager_) return E_UNEXPECTED;
    return indexManager_->GetIndexes(&indexes_);
  });
}

HRESULT StandardDatafile::AddIndex(IIndex* index) {
  return Guarded([&]() -> HRESULT {
    HRESULT hr = SetupIndexes();
    if (FAILED(hr)) return hr;
    if (FAILED(hr = indexManager_->AddIndex(index))) return hr;
    FlushHeader();
    ComPtr<IIndexes> fresh;
    if (FAILED(hr = indexManager_->GetIndexes(fresh.put()))) return hr;
    if (indexes_) indexes_->Release();
    indexes_ = fresh.detach();
    return S_OK;
  });
}

HRESULT StandardDatafile::DeleteIndex(IIndex* index) {
  return Guarded([&]() -> HRESULT {
    HRESULT hr = SetupIndexes();
    if (FAILED(hr)) return hr;
    if (FAILED(hr = indexManager_->DeleteIndex(index))) return hr;
    ComPtr<IIndexes> fresh;
    if (FAILED(hr = indexManager_->GetIndexes(fresh.put()))) return hr;
    if (indexes_) indexes_->Release();
    indexes_ = fresh.detach();
    return S_OK;
  });
}

}  // namespace folderstore
