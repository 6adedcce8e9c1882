#include "indexes/mtree_ng.h"

#include <cstring>

#include <pagestore/file_io.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <zyqcore/file_system_path.h>

#include "indexes/functional_index.h"
#include "storage/datafile.h"
#include "storage/standard_datafile.h"

namespace folderstore {

const int32_t kValidKeyTypes[13] = {3, 4, 6, 7, 2, 7, 0, 5, 0, 0, 1, 1, 0};

namespace {

// DeleteIndex could not remove an existing index file.
constexpr HRESULT kIndexFileNotDeleted = static_cast<HRESULT>(0x80040205);

constexpr DWORD kAccessRead = 0x80000000u;
constexpr DWORD kAccessReadWrite = 0xC0000000u;
constexpr DWORD kShareReadWrite = 3;
constexpr DWORD kOpenExisting = 3;
constexpr DWORD kNormalAttributes = 0x80;

bool IsTextKind(int32_t kind) {
  return kind == pagestore::MTDataTypeString || kind == pagestore::MTDataTypeWString;
}

// Null and empty values have no key.
bool HasNoKey(const VARIANT& value) { return value.vt == VT_NULL || value.vt == VT_EMPTY; }

// The text lower-cased with the platform's mapping.
String Lowered(const wchar_t* text) {
  String lowered(text ? text : L"");
  lowered.MakeLower();
  return lowered;
}

// Same variant type and same value; `comparable` false for a type the comparison does not know.
bool SameValue(const VARIANT& a, const VARIANT& b, bool& comparable) {
  comparable = true;
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return a.iVal == b.iVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: return a.lVal == b.lVal;
    case VT_R4: return a.fltVal == b.fltVal;
    case VT_R8: return a.dblVal == b.dblVal;
    case VT_DATE: return a.date == b.date;
    case VT_CY: return a.cyVal.int64 == b.cyVal.int64;
    case VT_BSTR: {
      const UINT length = SysStringByteLen(a.bstrVal);
      if (length != SysStringByteLen(b.bstrVal)) return false;
      if (length == 0) return true;
      return std::memcmp(a.bstrVal, b.bstrVal, length) == 0;
    }
    default: comparable = false; return false;
  }
}

// Two values of a lower-case index count as unchanged when both are null or both texts are equal
// ignoring case.
bool SameIgnoringCase(const VARIANT& a, const VARIANT& b, bool& comparable) {
  comparable = true;
  if (HasNoKey(a) || HasNoKey(b)) return HasNoKey(a) && HasNoKey(b);
  if (a.vt == VT_BSTR && b.vt == VT_BSTR) return Lowered(a.bstrVal) == Lowered(b.bstrVal);
  return SameValue(a, b, comparable);
}

}  // namespace

HRESULT VariantFromMTKey(Variant& value, const pagestore::MTKey& key) {
  HRESULT hr = S_OK;
  switch (key.Kind()) {
    case pagestore::MTDataTypeString:
    case pagestore::MTDataTypeWString: {
      BSTR text = nullptr;
      if (key.Text()) {
        text = SysAllocString(key.Text());
        if (!text) return E_OUTOFMEMORY;
      }
      hr = VariantClear(&value);
      if (FAILED(hr)) {
        SysFreeString(text);
        return hr;
      }
      value.vt = VT_BSTR;
      value.bstrVal = text;
      return S_OK;
    }
    case pagestore::MTDataTypeShort:
      if (value.vt == VT_BOOL) {
        value.boolVal = key.Short() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      }
      hr = VariantClear(&value);
      if (FAILED(hr)) return hr;
      value.vt = VT_I2;
      value.iVal = key.Short();
      return S_OK;
    case pagestore::MTDataTypeLong:
      if (value.vt == VT_BOOL) {
        value.boolVal = key.Long() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      }
      if (value.vt == VT_I4 || value.vt == VT_ERROR) {
        value.lVal = key.Long();
        return S_OK;
      }
      hr = VariantClear(&value);
      if (FAILED(hr)) return hr;
      value.vt = VT_I4;
      value.lVal = key.Long();
      return S_OK;
    case pagestore::MTDataTypeInt64:
      hr = VariantClear(&value);
      if (FAILED(hr)) return hr;
      value.vt = VT_CY;
      value.cyVal.int64 = key.Int64();
      return S_OK;
    case pagestore::MTDataTypeFloat:
      hr = VariantClear(&value);
      if (FAILED(hr)) return hr;
      value.vt = VT_R4;
      value.fltVal = key.Float();
      return S_OK;
    case pagestore::MTDataTypeDouble:
    case pagestore::MTDataTypeDate:
      if (value.vt == VT_DATE) {
        value.date = key.Double();
        return S_OK;
      }
      hr = VariantClear(&value);
      if (FAILED(hr)) return hr;
      value.vt = VT_R8;
      value.dblVal = key.Double();
      return S_OK;
    default: return S_OK;
  }
}

MTreeNG::MTreeNG(Datafile* datafile, const wchar_t* tablePath, IIndex* index, IField* field,
                 bool severalFields)
    : datafile_(datafile) {
  field_ = ComPtr<IField>(field);
  Guarded([&] {
    tree_ = std::make_unique<pagestore::MTIndexNG>();
    BString indexName;
    if (index) index->get_Name(&indexName);
    BString fieldName;
    if (field) field->get_Name(&fieldName);
    // The names come from the index definitions file: a name that could lead the path out of the
    // table's folder leaves the index without a file.
    const bool safe = IsSafeFileNamePart(indexName.get()) &&
                      (!severalFields || IsSafeFileNamePart(fieldName.get()));
    if (safe && tablePath) {
      String name;
      if (severalFields)
        name.Format(L"%ls.%ls.atx", indexName.get(), fieldName.get());
      else
        name.Format(L"%ls.atx", indexName.get());
      FileSystemPath path(tablePath);
      path.SetExtension(name);
      path_ = path.GetPathName();
    }
    // Attribute indexes are always ascending and admit equal keys.
    ComPtr<IIndexEdit> edit;
    if (index && SUCCEEDED(index->QueryInterface(IID_IIndexEdit, edit.put_void()))) {
      VARIANT_BOOL flag = VARIANT_TRUE;
      if (SUCCEEDED(index->get_IsAscending(&flag)) && flag == VARIANT_FALSE)
        edit->put_IsAscending(VARIANT_TRUE);
      flag = VARIANT_FALSE;
      if (SUCCEEDED(index->get_IsUnique(&flag)) && flag != VARIANT_FALSE)
        edit->put_IsUnique(VARIANT_FALSE);
    }
    String function;
    ParseFunctionalIndex(String(fieldName.get()), function, indexedFieldName_);
    lowerCase_ = !function.IsEmpty() && function.CompareNoCase(L"LOWER") == 0;
    return S_OK;
  });
}

MTreeNG::~MTreeNG() {
  if (open_) CloseIndex();
}

HRESULT MTreeNG::AddField(LONG fieldPosition, IField* field) {
  if (fieldPosition_ != -1) return E_UNEXPECTED;
  fieldPosition_ = fieldPosition;
  if (!lowerCase_) return S_OK;
  ovixFieldType type = ovixFieldTypeInteger;
  if (!field || FAILED(field->get_Type(&type)) || type != ovixFieldTypeString) return E_UNEXPECTED;
  return S_OK;
}

HRESULT MTreeNG::OpenIndex(bool forWriting) {
  if (open_ && (!forWriting || openForWriting_)) return S_OK;
  if (!tree_ || path_.IsEmpty()) return E_INVALIDARG;
  int32_t expected = 0;
  if (field_) {
    ovixFieldType type = ovixFieldTypeInteger;
    const HRESULT typeResult = field_->get_Type(&type);
    if (FAILED(typeResult)) return typeResult;
    expected = type >= 0 && type < 13 ? kValidKeyTypes[type] : 0;
    // The kind asked for tells the reader how to take 8-byte keys that other writers describe
    // as integers although they hold doubles.
    tree_->SetDataType(static_cast<pagestore::MTDataType>(expected), 0);
  }
  HRESULT hr = tree_->Open(path_, forWriting ? kAccessReadWrite : kAccessRead, kShareReadWrite,
                           nullptr, kOpenExisting, kNormalAttributes, nullptr);
  open_ = SUCCEEDED(hr);
  openForWriting_ = open_ && forWriting;
  if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return kIndexNeedsRebuild;
  if (FAILED(hr)) return hr;
  if (field_) {
    if (expected != tree_->DataType()) {
      DeleteIndex();
      return kIndexNeedsRebuild;
    }
  }
  return S_OK;
}

HRESULT MTreeNG::CloseIndex() {
  HRESULT hr = tree_ ? tree_->Close() : S_OK;
  open_ = openForWriting_ = false;
  return FAILED(hr) ? hr : S_OK;
}

HRESULT MTreeNG::DeleteIndex() {
  if (open_) CloseIndex();
  if (path_.IsEmpty()) return S_FALSE;
  const std::wstring path(path_.c_str());
  if (pagestore::RemovePath(path)) return S_OK;
  return pagestore::PathExists(path) ? kIndexFileNotDeleted : S_FALSE;
}

HRESULT MTreeNG::CreateForField() {
  if (!tree_ || path_.IsEmpty()) return E_INVALIDARG;
  if (!field_) return E_UNEXPECTED;
  ovixFieldType type = ovixFieldTypeInteger;
  LONG length = 0;
  HRESULT hr = field_->get_Type(&type);
  if (SUCCEEDED(hr)) hr = field_->get_Length(&length);
  if (FAILED(hr)) return hr;
  const auto fieldType = static_cast<pagestore::FieldType>(type);
  hr = tree_->Create(path_, fieldType, length);
  const int32_t expected = type >= 0 && type < 13 ? kValidKeyTypes[type] : 0;
  if (SUCCEEDED(hr) && tree_->DataType() != expected) {
    // An existing file keyed for another type is of no use to this field: start it again.
    tree_->Close();
    if (!pagestore::RemovePath(std::wstring(path_.c_str()))) return kIndexFileNotDeleted;
    hr = tree_->Create(path_, fieldType, length);
  }
  open_ = SUCCEEDED(hr);
  openForWriting_ = open_;
  return hr;
}

HRESULT MTreeNG::Truncate() {
  CloseIndex();
  return CreateForField();
}

HRESULT MTreeNG::RefreshCache() { return tree_ ? tree_->RefreshCache() : S_OK; }

HRESULT MTreeNG::ChangeKey(LONG objectId, tagFieldValue* values, bool insert) {
  if (fieldPosition_ < 0) return S_FALSE;
  if (!values) return E_POINTER;
  const VARIANT& value = values[fieldPosition_].value;
  if (HasNoKey(value)) return S_FALSE;
  HRESULT hr = openForWriting_ ? S_OK : OpenIndex(true);
  if (FAILED(hr)) return hr;
  return Guarded([&] {
    // The lower-cased copy makes the key; the caller's row keeps its own text.
    String lowered;
    pagestore::MTKey key;
    if (lowerCase_ && value.vt == VT_BSTR) {
      lowered = Lowered(value.bstrVal);
      key.SetString(lowered.c_str(), false);
    } else {
      key.SetVariant(value);
    }
    if (key.Kind() == pagestore::MTDataTypeNone ||
        IsTextKind(key.Kind()) != IsTextKind(tree_->DataType()))
      return E_INVALIDARG;
    hr = insert ? tree_->Insert(key, objectId) : tree_->Delete(key, objectId);
    if (FAILED(hr)) {
      DeleteIndex();
      return kIndexNeedsRebuild;
    }
    return hr;
  });
}

HRESULT MTreeNG::Insert(LONG objectId, tagFieldValue* values) {
  return ChangeKey(objectId, values, true);
}

HRESULT MTreeNG::Delete(LONG objectId, tagFieldValue* values) {
  return ChangeKey(objectId, values, false);
}

HRESULT MTreeNG::Update(LONG objectId, tagFieldValue* oldValues, tagFieldValue* newValues) {
  if (fieldPosition_ < 0) return S_FALSE;
  if (!oldValues || !newValues) return E_POINTER;
  const VARIANT& before = oldValues[fieldPosition_].value;
  const VARIANT& after = newValues[fieldPosition_].value;
  bool comparable = true;
  const bool same = lowerCase_ ? SameIgnoringCase(before, after, comparable)
                               : SameValue(before, after, comparable);
  if (!comparable) return E_INVALIDARG;
  if (same) return S_OK;
  HRESULT hr = S_OK;
  if (!HasNoKey(before)) {
    hr = Delete(objectId, oldValues);
    if (FAILED(hr)) return hr;
  }
  if (!HasNoKey(after)) return Insert(objectId, newValues);
  return hr;
}

HRESULT MTreeNG::StartLoadOnlyMode(RebuildType type) {
  HRESULT hr = CreateForField();
  if (FAILED(hr)) return hr;
  hr = tree_->StartBulkLoad(datafile_ ? datafile_->GetRowCount() : 0);
  if (FAILED(hr)) {
    CloseIndex();
    return hr;
  }
  rebuildType_ = type;
  return S_OK;
}

HRESULT MTreeNG::EndLoadOnlyMode() {
  const HRESULT hr = tree_ ? tree_->FinishBulkLoad(rebuildType_ == KeepEntries) : E_UNEXPECTED;
  CloseIndex();
  return hr;
}

HRESULT MTreeNG::GetMinValue(Variant& value) {
  HRESULT hr = OpenIndex(false);
  if (FAILED(hr)) return hr;
  pagestore::MTKey key;
  hr = tree_->GetMinKey(key);
  if (hr == S_OK) return VariantFromMTKey(value, key);
  if (hr == S_FALSE) return VariantClear(&value);
  return hr;
}

HRESULT MTreeNG::GetMaxValue(Variant& value) {
  HRESULT hr = OpenIndex(false);
  if (FAILED(hr)) return hr;
  pagestore::MTKey key;
  hr = tree_->GetMaxKey(key);
  if (hr == S_OK) return VariantFromMTKey(value, key);
  if (hr == S_FALSE) return S_OK;
  return VariantClear(&value);
}

}  // namespace folderstore
