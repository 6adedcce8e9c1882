#include "indexes/index_set.h"

#include <interfaces/objects/array.h>
#include <interfaces/xml/xml_serialize_data.h>
#include <platform/guarded.h>
#include <platform/text.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/xml_namespace.h>

#include <stdexcept>

#include <framework/base_array.h>
#include <framework/enumerator.h>

#include "fields/schema_persistence.h"
#include "fields/schema_support.h"

namespace recordkit {

namespace {

constexpr USHORT kCurrentVersion = 1;

HRESULT IsEqualIndexSet(IIndexes* a, IIndexes* b, VARIANT_BOOL* equal) {
  bool same = false;
  HRESULT hr = schema::SlotsEqual(a, b, &IIndexes::get_IndexCount, &IIndexes::get_Index, &same);
  *equal = schema::AsVariantBool(SUCCEEDED(hr) && same);
  return FAILED(hr) ? hr : (same ? S_OK : S_FALSE);
}

}  // namespace

IndexSet::IndexSet(IUnknown* outer) : framework::Unknown(outer) {}

HRESULT IndexSet::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IIndexes || riid == IID_IIndexesEdit)
    return AnswerInterface(static_cast<IIndexesEdit*>(this), object);
  if (riid == IID_IClone) return AnswerInterface(static_cast<IClone*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  if (riid == IID_IPersistStream || riid == IID_IPersist)
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT IndexSet::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_Indexes;
  return S_OK;
}

HRESULT IndexSet::get_IndexCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(slots_.size());
  return S_OK;
}

HRESULT IndexSet::get_Index(LONG index, IIndex** value) {
  return schema::GetSlot(slots_, index, value);
}

HRESULT IndexSet::FindIndex(BSTR name, LONG* index) {
  return schema::FindSlotByName(slots_, name, index,
                                [](IIndex* item, BSTR* text) { return item->get_Name(text); });
}

HRESULT IndexSet::FindIndexesByFieldName(BSTR fieldName, IEnumIndex** indexes) {
  if (!indexes) return E_POINTER;
  *indexes = nullptr;
  if (!fieldName) return E_POINTER;
  framework::BaseArray<IIndex*> found(16);
  for (size_t i = slots_.size(); i-- > 0;) {
    if (!slots_[i]) continue;
    ComPtr<IFields> fields;
    HRESULT hr = slots_[i]->get_Fields(fields.put());
    if (FAILED(hr)) return hr;
    if (!fields) return E_FAIL;
    LONG position = -1;
    if (FAILED(hr = fields->FindField(fieldName, &position))) return hr;
    if (position != -1 && found.Insert(slots_[i].get()) < 0) return E_OUTOFMEMORY;
  }
  return framework::SimpleEnumerator<IEnumIndex, IIndex>::Create(NonDelegatingUnknown(), found,
                                                                 true, indexes);
}

HRESULT IndexSet::put_IndexCount(LONG count) {
  HRESULT hr = schema::ResetSlots(&slots_, count);
  if (FAILED(hr)) return hr;
  dirty_ = true;
  return S_OK;
}

HRESULT IndexSet::putref_Index(LONG index, IIndex* value) {
  if (!value) return E_POINTER;
  if (index < 0 || index >= static_cast<LONG>(slots_.size())) return E_INVALIDARG;
  slots_[static_cast<size_t>(index)] = ComPtr<IIndex>(value);
  dirty_ = true;
  return S_OK;
}

HRESULT IndexSet::AddIndex(IIndex* value) {
  if (!value) return E_POINTER;
  return Guarded([&] {
    slots_.emplace_back(value);
    dirty_ = true;
    return S_OK;
  });
}

LONG IndexSet::Find(IIndex* index) {
  ComPtr<IClone> clone;
  index->QueryInterface(IID_IClone, clone.put_void());
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i]) continue;
    if (slots_[i].get() == index) return static_cast<LONG>(i);
    ComPtr<IClone> other;
    slots_[i]->QueryInterface(IID_IClone, other.put_void());
    VARIANT_BOOL equal = VARIANT_FALSE;
    if (clone && other && SUCCEEDED(clone->IsEqual(other.get(), &equal)) && schema::IsTrue(equal)) {
      return static_cast<LONG>(i);
    }
  }
  return -1;
}

HRESULT IndexSet::DeleteIndex(IIndex* value) {
  if (!value) return E_POINTER;
  if (slots_.empty()) return E_FAIL;
  LONG position = Find(value);
  if (position < 0) return E_FAIL;
  slots_.erase(slots_.begin() + position);
  dirty_ = true;
  return S_OK;
}

HRESULT IndexSet::DeleteAllIndexes() {
  slots_.clear();
  dirty_ = true;
  return S_OK;
}

HRESULT IndexSet::CopyIndexSet(IIndexes* source, IUnknown* target) {
  if (!source || !target) return E_POINTER;
  ComPtr<IIndexesEdit> edit;
  if (FAILED(target->QueryInterface(IID_IIndexesEdit, edit.put_void())) || !edit) return E_FAIL;
  edit->DeleteAllIndexes();
  LONG count = 0;
  HRESULT hr = source->get_IndexCount(&count);
  if (FAILED(hr)) return hr;
  if (count <= 0) return S_OK;
  if (FAILED(hr = edit->put_IndexCount(count))) return hr;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IIndex> index, copied;
    if (FAILED(source->get_Index(i, index.put())) || !index) continue;
    if (FAILED(hr = schema::CloneAs(index.get(), &copied))) return hr;
    edit->putref_Index(i, copied.get());
  }
  return S_OK;
}

HRESULT IndexSet::Clone(IClone** clone) {
  return schema::CloneNew<IndexSet>(
      clone, [this](IndexSet* copy) { return CopyIndexSet(this, copy->NonDelegatingUnknown()); });
}

HRESULT IndexSet::Assign(IClone* source) {
  return schema::AssignFrom<IIndexes>(source, CLSID_Indexes, [this](IIndexes* indexes) {
    if (indexes == static_cast<IIndexes*>(this)) return S_OK;
    return CopyIndexSet(indexes, NonDelegatingUnknown());
  });
}

HRESULT IndexSet::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  return schema::IsEqualAs<IIndexes>(other, CLSID_Indexes, equal, [this, equal](IIndexes* indexes) {
    return IsEqualIndexSet(this, indexes, equal);
  });
}

HRESULT IndexSet::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  return schema::AnswerIdentical(this, other, identical);
}

HRESULT IndexSet::GetClassID(CLSID* clsid) { return GetCLSID(clsid); }

HRESULT IndexSet::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT IndexSet::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT IndexSet::Save(IStream* stream, BOOL clearDirty) {
  return schema::SaveVersioned(
      stream, kCurrentVersion, clearDirty, &dirty_,
      [this, stream, clearDirty] { return schema::SaveSlots(stream, slots_, clearDirty); });
}

HRESULT IndexSet::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  USHORT version = 0;
  HRESULT hr = schema::ReadVersion(stream, kCurrentVersion, &version);
  if (FAILED(hr)) return hr;
  LONG count = 0;
  hr = schema::LoadSlots<IIndex>(
      stream, 0, &count, [this](LONG size) { return put_IndexCount(size); },
      [this](LONG i, IIndex* index) { return putref_Index(i, index); });
  if (FAILED(hr)) return hr;
  dirty_ = false;
  return S_OK;
}

HRESULT IndexSet::Serialize(IXMLSerializeData* data) {
  return schema::SerializeTyped(data, L"Indexes", [this, data] {
    HRESULT hr = S_OK;
    ComPtr<IArray> array;
    if (FAILED(hr = ZyqCreateInstance(CLSID_Array, nullptr, CLSCTX_INPROC_SERVER, IID_IArray,
                                      array.put_void()))) {
      return hr;
    }
    ComPtr<IXMLArray> naming;
    if (FAILED(hr = array->QueryInterface(IID_IXMLArray, naming.put_void()))) return hr;
    if (FAILED(hr = naming->put_ElementTypeName(BString(L"Index")))) return hr;
    if (FAILED(hr = naming->put_ElementNamespace(c_bstr_xml_ns_ovix))) return hr;
    for (const ComPtr<IIndex>& slot : slots_) {
      if (FAILED(hr = array->Add(slot.get()))) return hr;
    }
    return data->AddObject(BString(L"IndexArray"), array.get());
  });
}

HRESULT IndexSet::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded([this, data] {
    ComPtr<IUnknown> object;
    HRESULT hr = schema::GetElementObject(data, L"IndexArray", L"ArrayOfIndex", &object);
    if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
    ComPtr<IArray> array;
    if (!object || FAILED(object->QueryInterface(IID_IArray, array.put_void())) || !array)
      return E_FAIL;
    LONG count = 0;
    if (FAILED(hr = array->get_Count(&count))) return hr;
    if (FAILED(hr = put_IndexCount(count))) return hr;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IUnknown> entry;
      if (FAILED(hr = array->get_Element(i, entry.put()))) return hr;
      if (!entry) continue;
      ComPtr<IIndex> index;
      if (FAILED(entry->QueryInterface(IID_IIndex, index.put_void())) || !index) return E_POINTER;
      if (FAILED(hr = putref_Index(i, index.get()))) return hr;
    }
    return S_OK;
  });
}

}  // namespace recordkit
