#include "fields/field_set.h"

#include <interfaces/geodatabase/collections.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/xml/xml_serialize_data.h>
#include <platform/guarded.h>
#include <platform/text.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/stream_io.h>

#include <iterator>
#include <stdexcept>

#include "fields/schema_persistence.h"
#include "fields/schema_support.h"

namespace recordkit {

namespace {

constexpr USHORT kCurrentVersion = 2;
constexpr SHORT kVersions[] = {-1, 2};

// The field map and types of a set as they count in comparisons and copies: a set without a map
// (one loaded from a version-1 stream) maps every slot to itself, and one without types takes
// them from its fields.
void EffectiveArrays(IFields* set, LONG count, std::vector<LONG>* map, std::vector<ULONG>* types) {
  map->assign(static_cast<size_t>(count), 0);
  types->assign(static_cast<size_t>(count), 0);
  LONG* mapEntries = nullptr;
  ULONG* typeEntries = nullptr;
  ComPtr<IFieldsInfo> info;
  if (SUCCEEDED(set->QueryInterface(IID_IFieldsInfo, info.put_void())) && info) {
    info->get_FieldMap(&mapEntries);
    info->get_FieldTypes(&typeEntries);
  }
  for (LONG i = 0; i < count; ++i) {
    (*map)[static_cast<size_t>(i)] = mapEntries ? mapEntries[i] : i;
    if (typeEntries) {
      (*types)[static_cast<size_t>(i)] = typeEntries[i];
    } else {
      ComPtr<IField> field;
      LONG varType = 0;
      if (SUCCEEDED(set->get_Field(i, field.put())) && field &&
          SUCCEEDED(field->get_VarType(&varType))) {
        (*types)[static_cast<size_t>(i)] = static_cast<USHORT>(varType);
      }
    }
  }
}

HRESULT IsEqualFieldSet(IFields* a, IFields* b, VARIANT_BOOL* equal) {
  *equal = VARIANT_FALSE;
  bool same = false;
  HRESULT hr = schema::SlotsEqual(a, b, &IFields::get_FieldCount, &IFields::get_Field, &same);
  if (FAILED(hr) || !same) return FAILED(hr) ? hr : S_FALSE;
  LONG countA = 0, countB = 0;
  a->get_FieldCount(&countA);
  b->get_FieldCount(&countB);
  if (countA != 0) {
    std::vector<LONG> mapA, mapB;
    std::vector<ULONG> typesA, typesB;
    EffectiveArrays(a, countA, &mapA, &typesA);
    EffectiveArrays(b, countB, &mapB, &typesB);
    if (mapA != mapB || typesA != typesB) return S_FALSE;
  }
  *equal = VARIANT_TRUE;
  return S_OK;
}

}  // namespace

FieldSet::FieldSet(IUnknown* outer) : framework::Unknown(outer) {}

HRESULT FieldSet::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFields || riid == IID_IFields2)
    return AnswerInterface(static_cast<IFields2*>(this), object);
  if (riid == IID_IFieldsEdit) return AnswerInterface(static_cast<IFieldsEdit*>(this), object);
  if (riid == IID_IFieldsInfo) return AnswerInterface(static_cast<IFieldsInfo*>(this), object);
  if (riid == IID_IClone) return AnswerInterface(static_cast<IClone*>(this), object);
  if (riid == IID_IPersistStream || riid == IID_IPersist)
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  if (riid == IID_IDocumentVersionSupport)
    return AnswerInterface(static_cast<IDocumentVersionSupport*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FieldSet::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_Fields;
  return S_OK;
}

HRESULT FieldSet::get_FieldCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(slots_.size());
  return S_OK;
}

HRESULT FieldSet::get_Field(LONG index, IField** field) {
  return schema::GetSlot(slots_, index, field);
}

HRESULT FieldSet::FindField(BSTR name, LONG* index) {
  return schema::FindSlotByName(slots_, name, index,
                                [](IField* field, BSTR* text) { return field->get_Name(text); });
}

HRESULT FieldSet::FindFieldByAliasName(BSTR name, LONG* index) {
  return schema::FindSlotByName(
      slots_, name, index, [](IField* field, BSTR* text) { return field->get_AliasName(text); });
}

HRESULT FieldSet::FindFieldIgnoreQualification(ISQLSyntax* syntax, BSTR name, LONG* index) {
  if (!syntax) return FindField(name, index);
  if (!index) return E_POINTER;
  *index = -1;
  if (slots_.empty()) return S_OK;
  BString database, owner, table, column;
  HRESULT hr = syntax->ParseColumnName(name, &database, &owner, &table, &column);
  if (FAILED(hr)) return hr;
  // A name the syntax cannot split into a column (too many parts) matches no field.
  if (!column.get()) return S_OK;
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i]) continue;
    BString fieldName, fieldDatabase, fieldOwner, fieldTable, fieldColumn;
    if (FAILED(hr = slots_[i]->get_Name(&fieldName))) return hr;
    hr = syntax->ParseColumnName(fieldName, &fieldDatabase, &fieldOwner, &fieldTable, &fieldColumn);
    if (FAILED(hr)) return hr;
    if (fieldColumn.get() && _wcsicmp(fieldColumn.get(), column.get()) == 0) {
      *index = static_cast<LONG>(i);
      break;
    }
  }
  return S_OK;
}

ULONG FieldSet::VarTypeOf(IField* field) {
  LONG varType = 0;
  if (!field || FAILED(field->get_VarType(&varType))) return 0;
  return static_cast<USHORT>(varType);
}

void FieldSet::RebuildArrays() {
  size_t count = slots_.size();
  map_.resize(count);
  types_.resize(count);
  for (size_t i = 0; i < count; ++i) {
    map_[i] = static_cast<LONG>(i);
    types_[i] = VarTypeOf(slots_[i].get());
  }
  hasMap_ = hasTypes_ = count != 0;
}

HRESULT FieldSet::put_FieldCount(LONG count) {
  if (count < 0) return E_INVALIDARG;
  return Guarded(
      [&] {
        std::vector<LONG> map(static_cast<size_t>(count), -1);
        std::vector<ULONG> types(static_cast<size_t>(count), 0);
        HRESULT hr = schema::ResetSlots(&slots_, count);
        if (FAILED(hr)) return hr;
        map_.swap(map);
        types_.swap(types);
        hasMap_ = hasTypes_ = count > 0;
        dirty_ = true;
        return S_OK;
      },
      E_OUTOFMEMORY);
}

HRESULT FieldSet::CheckObjectId(IField* field, LONG slot) {
  ovixFieldType type = ovixFieldTypeInteger;
  if (FAILED(field->get_Type(&type)) || type != ovixFieldTypeOID) return S_OK;
  for (size_t i = 0; i < slots_.size(); ++i) {
    ovixFieldType other = ovixFieldTypeInteger;
    if (slots_[i] && SUCCEEDED(slots_[i]->get_Type(&other)) && other == ovixFieldTypeOID) {
      if (static_cast<LONG>(i) == slot) return S_OK;
      return recordkitlib::RecordkitUtil::ChainError(GDB_E_SECOND_OBJECT_ID_FIELD, IID_IFieldsEdit);
    }
  }
  return S_OK;
}

HRESULT FieldSet::putref_Field(LONG index, IField* field) {
  if (!field) return E_POINTER;
  if (index < 0 || index >= static_cast<LONG>(slots_.size())) return E_INVALIDARG;
  HRESULT hr = CheckObjectId(field, index);
  if (FAILED(hr)) return hr;
  slots_[static_cast<size_t>(index)] = ComPtr<IField>(field);
  if (hasTypes_) types_[static_cast<size_t>(index)] = VarTypeOf(field);
  dirty_ = true;
  return S_OK;
}

HRESULT FieldSet::AddField(IField* field) {
  if (!field) return E_POINTER;
  HRESULT hr = CheckObjectId(field, -1);
  if (FAILED(hr)) return hr;
  return Guarded([&] {
    slots_.emplace_back(field);
    RebuildArrays();
    dirty_ = true;
    return S_OK;
  });
}

HRESULT FieldSet::DeleteField(IField* field) {
  if (!field) return E_POINTER;
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].get() == field) {
      slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
      RebuildArrays();
      dirty_ = true;
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT FieldSet::DeleteAllFields() {
  slots_.clear();
  map_.clear();
  types_.clear();
  hasMap_ = hasTypes_ = false;
  dirty_ = true;
  return S_OK;
}

HRESULT FieldSet::get_FieldMap(LONG** map) {
  if (!map) return E_POINTER;
  *map = hasMap_ ? map_.data() : nullptr;
  return S_OK;
}

HRESULT FieldSet::get_FieldTypes(ULONG** types) {
  if (!types) return E_POINTER;
  *types = hasTypes_ ? types_.data() : nullptr;
  return S_OK;
}

HRESULT FieldSet::ResetFieldMap() {
  if (hasMap_) {
    for (size_t i = 0; i < map_.size(); ++i) map_[i] = static_cast<LONG>(i);
  }
  return S_OK;
}

HRESULT FieldSet::CopyFieldSet(IFields* source, IUnknown* target) {
  if (!source || !target) return E_POINTER;
  ComPtr<IFieldsEdit> edit;
  if (FAILED(target->QueryInterface(IID_IFieldsEdit, edit.put_void())) || !edit) return E_FAIL;
  LONG count = 0;
  HRESULT hr = source->get_FieldCount(&count);
  if (FAILED(hr)) return hr;
  edit->DeleteAllFields();
  hr = edit->put_FieldCount(count);
  if (FAILED(hr)) return hr;
  std::vector<LONG> sourceMap;
  std::vector<ULONG> sourceTypes;
  EffectiveArrays(source, count, &sourceMap, &sourceTypes);
  LONG* targetMap = nullptr;
  ComPtr<IFieldsInfo> targetInfo;
  if (SUCCEEDED(target->QueryInterface(IID_IFieldsInfo, targetInfo.put_void())) && targetInfo) {
    targetInfo->get_FieldMap(&targetMap);
  }
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IField> field, copied;
    if (FAILED(source->get_Field(i, field.put())) || !field) continue;
    if (FAILED(hr = schema::CloneAs(field.get(), &copied))) return hr;
    edit->putref_Field(i, copied.get());
    if (targetMap) targetMap[i] = sourceMap[static_cast<size_t>(i)];
  }
  return S_OK;
}

HRESULT FieldSet::Clone(IClone** clone) {
  return schema::CloneNew<FieldSet>(clone, [this](FieldSet* copy) {
    return CopyFieldSet(static_cast<IFields2*>(this), copy->NonDelegatingUnknown());
  });
}

HRESULT FieldSet::Assign(IClone* source) {
  return schema::AssignFrom<IFields2>(source, CLSID_Fields, [this](IFields2* fields) {
    if (fields == static_cast<IFields2*>(this)) return S_OK;
    return CopyFieldSet(fields, NonDelegatingUnknown());
  });
}

HRESULT FieldSet::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  return schema::IsEqualAs<IFields>(other, CLSID_Fields, equal, [this, equal](IFields* fields) {
    return IsEqualFieldSet(static_cast<IFields2*>(this), fields, equal);
  });
}

HRESULT FieldSet::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  return schema::AnswerIdentical(this, other, identical);
}

HRESULT FieldSet::GetClassID(CLSID* clsid) { return GetCLSID(clsid); }

HRESULT FieldSet::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT FieldSet::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT FieldSet::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  SHORT version =
      schema::SaveVersionFor(stream, kVersions, static_cast<int32_t>(std::size(kVersions)));
  if (version < 0) return S_OK;
  return schema::SaveVersioned(
      stream, static_cast<USHORT>(version), clearDirty, &dirty_, [this, stream, clearDirty] {
        // A set with slots is followed by its field map.
        HRESULT hr = schema::SaveSlots(stream, slots_, clearDirty);
        if (FAILED(hr) || slots_.empty()) return hr;
        if (!hasMap_) RebuildArrays();
        return ZyqStreamWrite(stream, map_.data(), static_cast<ULONG>(map_.size() * sizeof(LONG)));
      });
}

HRESULT FieldSet::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  return Guarded([this, stream] { return LoadContent(stream); });
}

HRESULT FieldSet::LoadContent(IStream* stream) {
  USHORT version = 0;
  HRESULT hr = schema::ReadVersion(stream, kCurrentVersion, &version);
  if (FAILED(hr)) return hr;
  // A version-2 set holds one map entry a slot after the slots.
  LONG count = 0;
  hr = schema::LoadSlots<IField>(
      stream, version == 2 ? sizeof(LONG) : 0, &count,
      [this](LONG size) { return put_FieldCount(size); },
      [this](LONG i, IField* field) { return putref_Field(i, field); });
  if (FAILED(hr)) return hr;
  if (version == 2 && count != 0) {
    std::vector<LONG> map(static_cast<size_t>(count));
    if (FAILED(
            hr = ZyqStreamRead(stream, map.data(), static_cast<ULONG>(map.size() * sizeof(LONG)))))
      return hr;
    map_.swap(map);
    hasMap_ = true;
  } else {
    map_.clear();
    hasMap_ = false;
  }
  return S_OK;
}

HRESULT FieldSet::Serialize(IXMLSerializeData* data) {
  return schema::SerializeTyped(data, L"Fields", [this, data] {
    ComPtr<IFieldArray> array;
    HRESULT hr = ZyqCreateInstance(CLSID_FieldArray, nullptr, CLSCTX_INPROC_SERVER, IID_IFieldArray,
                                   array.put_void());
    if (FAILED(hr)) return hr;
    for (const ComPtr<IField>& slot : slots_) {
      // The XML form has no place for an empty slot: such a set cannot be written.
      if (!slot) return E_FAIL;
      if (FAILED(hr = array->Add(slot.get()))) return hr;
    }
    return data->AddObject(BString(L"FieldArray"), array.get());
  });
}

HRESULT FieldSet::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded([this, data] {
    ComPtr<IUnknown> object;
    HRESULT hr = schema::GetElementObject(data, L"FieldArray", L"ArrayOfField", &object);
    if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
    ComPtr<IFieldArray> array;
    if (!object || FAILED(hr = object->QueryInterface(IID_IFieldArray, array.put_void()))) {
      return FAILED(hr) ? hr : E_FAIL;
    }
    LONG count = 0;
    if (FAILED(hr = array->get_Count(&count))) return hr;
    if (FAILED(hr = put_FieldCount(count))) return hr;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IField> field;
      array->get_Element(i, field.put());
      if (field && FAILED(hr = putref_Field(i, field.get()))) return hr;
    }
    RebuildArrays();
    return S_OK;
  });
}

HRESULT FieldSet::IsSupportedAtVersion(ovixTarvolaVersion release, VARIANT_BOOL* supported) {
  return schema::SupportedAfterFirstRelease(release, supported);
}

HRESULT FieldSet::ConvertToSupportedObject(ovixTarvolaVersion, IUnknown** substitute) {
  return substitute ? S_OK : E_POINTER;
}

}  // namespace recordkit
