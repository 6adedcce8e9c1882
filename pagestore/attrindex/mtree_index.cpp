#include <pagestore/mtree_index.h>

#include <algorithm>

#include <pagestore/file_io.h>
#include <platform/com_ptr.h>
#include <recordkitlib/rec_num_set.h>

namespace pagestore {

// The index engine: the classic B-tree over the attribute index file's layout, with the key kind
// and width of the field and 16-bit keys stored one by one.
class MTreeIndex::Engine : public MTIndex {
 public:
  Engine(const FieldInfo& field) : MTIndex(KindOf(field.type), 0, 0) {
    shortKeysByUnit_ = false;
    if (kind_ == MTDataTypeString) {
      keyLength_ = field.type == FieldString ? field.length : (field.length + 3) / 4 * 4;
      truncated_ = false;
    }
  }
  static MTDataType KindOf(FieldType type) {
    switch (type) {
      case FieldSmallInteger: return MTDataTypeShort;
      case FieldInteger: return MTDataTypeLong;
      case FieldSingle: return MTDataTypeFloat;
      case FieldDouble: return MTDataTypeDouble;
      case FieldDate: return MTDataTypeDate;
      default: return MTDataTypeString;
    }
  }
};

MTreeIndex::MTreeIndex() = default;
MTreeIndex::~MTreeIndex() { Close(); }

bool MTreeIndex::IndexExists(const std::wstring& path) { return PathExists(path); }
bool MTreeIndex::DeleteIndex(const std::wstring& path) { return RemovePath(path); }

HRESULT MTreeIndex::SetupFieldProperties(IField* source) {
  if (!source) return E_POINTER;
  FieldInfo field;
  ovixFieldType type = ovixFieldTypeInteger;
  LONG varType = VT_EMPTY;
  HRESULT hr = source->get_Type(&type);
  if (SUCCEEDED(hr)) hr = source->get_VarType(&varType);
  if (SUCCEEDED(hr)) hr = source->get_Length(&field.length);
  if (SUCCEEDED(hr)) hr = source->get_Precision(&field.precision);
  if (SUCCEEDED(hr)) hr = source->get_Scale(&field.scale);
  if (FAILED(hr)) return hr;
  field.type = static_cast<FieldType>(type);
  field.varType = static_cast<VARTYPE>(varType);
  KeyDescription d;
  int32_t p = field.precision;
  bool precise = p >= 1 && p <= 16;
  switch (field.varType) {
    case VT_I2:
    case VT_I4:
      d = precise ? KeyDescription{0, p, 3, -1}
                  : KeyDescription{0, field.varType == VT_I2 ? 2 : 4, 5, -1};
      break;
    case VT_R4:
    case VT_R8:
      if (precise)
        d = KeyDescription{0, p, 4, std::clamp(field.scale, 0, p - 1)};
      else
        d = field.varType == VT_R4 ? KeyDescription{0, 4, 6, 3} : KeyDescription{0, 8, 6, 5};
      break;
    case VT_DATE: d = KeyDescription{0, 8, 1, 0}; break;
    case VT_BSTR: d = KeyDescription{0, field.length, 2, -1}; break;
    default: return E_FAIL;
  }
  description_ = d;
  field_ = field;
  return S_OK;
}

HRESULT MTreeIndex::OpenEngine(const std::wstring& path, DWORD disposition) {
  engine_.reset();
  if (field_.type == FieldString && (field_.length < 1 || field_.length > 500)) return E_FAIL;
  auto engine = std::make_unique<Engine>(field_);
  DWORD access = mtfile::GenericRead | mtfile::GenericWrite;
  HRESULT hr = engine->Open(path.c_str(), access, mtfile::ShareRead | mtfile::ShareWrite, nullptr,
                            disposition, 0, nullptr);
  if (hr != S_OK) return E_FAIL;
  engine_ = std::move(engine);
  return S_OK;
}

HRESULT MTreeIndex::Create(const std::wstring& path, IField* field, bool bulk) {
  HRESULT hr = SetupFieldProperties(field);
  if (FAILED(hr)) return hr;
  Close();
  if (bulk) {
    builder_ = std::make_unique<MTreeIndexBuilder>();
    builder_->Init(path, field_.type, field_.length, MTreeIndexBuilder::MapNative);
    mode_ = ModeBulk;
    return S_OK;
  }
  if (FAILED(OpenEngine(path, mtfile::CreateAlways))) return E_FAIL;
  mode_ = ModeCreated;
  return S_OK;
}

HRESULT MTreeIndex::Open(const std::wstring& path, IField* field, Mode mode) {
  if (mode == ModeBulk || mode_ == ModeBulk) return E_FAIL;
  HRESULT hr = SetupFieldProperties(field);
  if (FAILED(hr)) return hr;
  Close();
  if (!PathExists(path) || FAILED(OpenEngine(path, mtfile::OpenExisting))) return E_FAIL;
  mode_ = mode;
  return S_OK;
}

void MTreeIndex::Close() {
  if (engine_) {
    engine_->Close();
    engine_.reset();
  }
  if (mode_ == ModeBulk && builder_) builder_->Write();
  builder_.reset();
  mode_ = ModeClosed;
}

HRESULT MTreeIndex::InsertEntry(const VARIANT& value, int32_t recordId) {
  if (mode_ == ModeBulk) return builder_ && builder_->InsertEntry(recordId, value) ? S_OK : E_FAIL;
  if (!engine_ || mode_ != ModeCreated) return E_FAIL;
  if (value.vt == VT_NULL) return S_OK;
  if ((value.vt == VT_BSTR) != IsCharacter()) return E_FAIL;
  MTKey key(value);
  if (key.Kind() == MTDataTypeNone) return E_FAIL;
  return engine_->Insert(key, recordId) == S_OK ? S_OK : E_FAIL;
}

HRESULT MTreeIndex::DeleteEntry(const VARIANT& value, int32_t recordId) {
  if (!engine_ || mode_ != ModeCreated) return E_FAIL;
  if ((value.vt == VT_BSTR) != IsCharacter()) return E_FAIL;
  MTKey key(value);
  if (key.Kind() == MTDataTypeNone) return E_FAIL;
  return SUCCEEDED(engine_->Delete(key, recordId)) ? S_OK : E_FAIL;
}

HRESULT MTreeIndex::Search(VARIANT** values, int32_t count, ovixSQLPredicates predicate,
                           IFIDSet* ids) {
  if (!engine_) return E_FAIL;
  // A character key asked of a numeric index, or the reverse, cannot be searched.
  int32_t used = count <= 0 || !values || !values[0] || values[0]->vt == VT_NULL         ? 0
                 : predicate == ovixSQLPredicateIN || predicate == ovixSQLPredicateNotIN ? count
                 : predicate == ovixSQLPredicateBetween || predicate == ovixSQLPredicateNotBetween
                     ? std::min(count, 2)
                     : 1;
  for (int32_t i = 0; i < used; ++i) {
    if (!values[i]) return E_POINTER;
    VARTYPE vt = values[i]->vt;
    bool numeric = vt == VT_I2 || vt == VT_I4 || vt == VT_R4 || vt == VT_R8 || vt == VT_DATE;
    if (IsCharacter() ? vt != VT_BSTR : !numeric) return E_FAIL;
  }
  // A pattern is text.
  if (predicate == ovixSQLPredicateLIKE && used > 0 && values[0]->vt != VT_BSTR) return E_FAIL;
  // The engine collects the record ids in its own set; they go to the caller's set in order.
  recordkitlib::RecNumSet found;
  HRESULT hr = engine_->Search(values, count, predicate, &found);
  if (FAILED(hr)) return hr;
  if (ids) {
    for (int32_t id = found.Next(0); id != -1; id = found.Next(id)) {
      hr = ids->Add(id);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

}  // namespace pagestore
