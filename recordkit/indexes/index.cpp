#include "indexes/index.h"

#include <interfaces/objects/array.h>
#include <interfaces/xml/xml_serialize_data.h>
#include <platform/guarded.h>
#include <platform/text.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/stream_io.h>

#include "fields/schema_persistence.h"
#include "fields/schema_support.h"

namespace recordkit {

using schema::AsVariantBool;
using schema::IsTrue;

namespace {

constexpr USHORT kCurrentVersion = 1;
constexpr const wchar_t* kGeneratedPrefix = L"FDO_";

}  // namespace

Index::Index(IUnknown* outer)
    : framework::Unknown(outer), recordkitlib::GPValue(CLSID_Index, CLSID_IndexType), name_(L"") {}

HRESULT Index::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IIndex || riid == IID_IIndexEdit)
    return AnswerInterface(static_cast<IIndexEdit*>(this), object);
  if (riid == IID_IClone) return AnswerInterface(static_cast<IClone*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  if (riid == IID_IPersistStream || riid == IID_IPersist)
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  if (riid == IID_IGPValue) return AnswerInterface(static_cast<IGPValue*>(this), object);
  if (riid == IID_IGPDescribe) return AnswerInterface(static_cast<IGPDescribe*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT Index::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_Index;
  return S_OK;
}

HRESULT Index::get_Name(BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  if (explicitName_) return schema::CopyText(name_, name);
  if (!fields_) return E_FAIL;
  // The generated name: "FDO_" and the names of the fields joined by "_".
  return Guarded([&] {
    String generated(kGeneratedPrefix);
    LONG count = 0;
    fields_->get_FieldCount(&count);
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IField> field;
      BString fieldName;
      if (SUCCEEDED(fields_->get_Field(i, field.put())) && field) field->get_Name(&fieldName);
      if (fieldName.get()) generated += fieldName.get();
      if (i + 1 < count) generated += L'_';
    }
    return schema::CopyText(generated, name);
  });
}

HRESULT Index::get_IsUnique(VARIANT_BOOL* unique) {
  if (!unique) return E_POINTER;
  *unique = AsVariantBool(unique_);
  return S_OK;
}

HRESULT Index::get_IsAscending(VARIANT_BOOL* ascending) {
  if (!ascending) return E_POINTER;
  *ascending = AsVariantBool(ascending_);
  return S_OK;
}

HRESULT Index::get_Fields(IFields** fields) {
  if (!fields) return E_POINTER;
  return fields_.CopyTo(fields);
}

HRESULT Index::put_Name(BSTR name) {
  return Guarded([&] {
    name_ = schema::TextOf(name);
    explicitName_ = true;
    dirty_ = true;
    return S_OK;
  });
}

HRESULT Index::put_IsUnique(VARIANT_BOOL unique) {
  unique_ = IsTrue(unique);
  dirty_ = true;
  return S_OK;
}

HRESULT Index::put_IsAscending(VARIANT_BOOL ascending) {
  ascending_ = IsTrue(ascending);
  dirty_ = true;
  return S_OK;
}

HRESULT Index::putref_Fields(IFields* fields) {
  fields_ = ComPtr<IFields>(fields);
  dirty_ = true;
  return S_OK;
}

HRESULT Index::IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  *empty = AsVariantBool(name_.IsEmpty());
  return S_OK;
}

HRESULT Index::Empty() {
  EmptyValue();
  name_ = L"";
  return S_OK;
}

HRESULT Index::GetAsText(BSTR* text) { return get_Name(text); }

HRESULT Index::SetAsText(BSTR text, IGPMessage** message) {
  HRESULT result = put_Name(text);
  if (!message) return result;
  *message = nullptr;
  if (FAILED(ZyqCreateInstance(CLSID_GPMessage, nullptr, CLSCTX_INPROC_SERVER, IID_IGPMessage,
                               reinterpret_cast<void**>(message))) ||
      !*message) {
    return E_FAIL;
  }
  return result;
}

HRESULT Index::Describe(BSTR name, VARIANT* value) {
  if (!value) return E_POINTER;
  if (!name) return DescribeValue(name, value);
  if (_wcsicmp(name, L"Name") == 0) return DescribeString(name_, value);
  if (_wcsicmp(name, L"IsUnique") == 0) return DescribeBoolean(unique_, value);
  if (_wcsicmp(name, L"IsAscending") == 0) return DescribeBoolean(ascending_, value);
  if (_wcsicmp(name, L"Fields") == 0) {
    VariantInit(value);
    ComPtr<IArray> array;
    if (FAILED(ZyqCreateInstance(CLSID_Array, nullptr, CLSCTX_INPROC_SERVER, IID_IArray,
                                 array.put_void())) ||
        !array) {
      value->vt = VT_NULL;
      return S_OK;
    }
    LONG count = 0;
    if (fields_) fields_->get_FieldCount(&count);
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IField> field;
      if (SUCCEEDED(fields_->get_Field(i, field.put())) && field) array->Add(field.get());
    }
    value->vt = VT_UNKNOWN;
    value->punkVal = array.detach();
    return S_OK;
  }
  return DescribeValue(name, value);
}

HRESULT Index::CopyIndex(IIndex* source, IUnknown* target) {
  if (!source || !target) return E_POINTER;
  ComPtr<IIndexEdit> edit;
  if (FAILED(target->QueryInterface(IID_IIndexEdit, edit.put_void())) || !edit) return E_FAIL;
  BString name;
  if (SUCCEEDED(source->get_Name(&name)) && name.length() > 0) edit->put_Name(name);
  ComPtr<IFields> fields;
  source->get_Fields(fields.put());
  if (fields) {
    ComPtr<IFields> copied;
    HRESULT hr = schema::CloneAs(fields.get(), &copied);
    if (FAILED(hr)) return hr;
    edit->putref_Fields(copied.get());
  }
  VARIANT_BOOL flag = VARIANT_FALSE;
  source->get_IsUnique(&flag);
  edit->put_IsUnique(flag);
  flag = VARIANT_TRUE;
  source->get_IsAscending(&flag);
  edit->put_IsAscending(flag);
  return S_OK;
}

HRESULT Index::IsEqualIndex(IIndex* a, IIndex* b, VARIANT_BOOL* equal) {
  if (!equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  if (!a || !b) return S_FALSE;
  BString nameA, nameB;
  if (FAILED(a->get_Name(&nameA)) || FAILED(b->get_Name(&nameB)) || !nameA.get() || !nameB.get() ||
      _wcsicmp(nameA.get(), nameB.get()) != 0) {
    return S_FALSE;
  }
  ComPtr<IFields> fieldsA, fieldsB;
  a->get_Fields(fieldsA.put());
  b->get_Fields(fieldsB.put());
  if (fieldsA || fieldsB) {
    if (!fieldsA || !fieldsB) return S_FALSE;
    ComPtr<IClone> ca, cb;
    fieldsA->QueryInterface(IID_IClone, ca.put_void());
    fieldsB->QueryInterface(IID_IClone, cb.put_void());
    VARIANT_BOOL same = VARIANT_FALSE;
    if (!ca || !cb || FAILED(ca->IsEqual(cb.get(), &same)) || !IsTrue(same)) return S_FALSE;
  }
  VARIANT_BOOL flagA = VARIANT_FALSE, flagB = VARIANT_FALSE;
  a->get_IsUnique(&flagA);
  b->get_IsUnique(&flagB);
  if (flagA != flagB) return S_FALSE;
  a->get_IsAscending(&flagA);
  b->get_IsAscending(&flagB);
  if (flagA != flagB) return S_FALSE;
  *equal = VARIANT_TRUE;
  return S_OK;
}

HRESULT Index::Clone(IClone** clone) {
  return schema::CloneNew<Index>(
      clone, [this](Index* copy) { return CopyIndex(this, copy->NonDelegatingUnknown()); });
}

HRESULT Index::Assign(IClone* source) {
  return schema::AssignFrom<IIndex>(source, CLSID_Index, [this](IIndex* index) {
    return CopyIndex(index, NonDelegatingUnknown());
  });
}

HRESULT Index::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  return schema::IsEqualAs<IIndex>(other, CLSID_Index, equal, [this, equal](IIndex* index) {
    return IsEqualIndex(this, index, equal);
  });
}

HRESULT Index::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  return schema::AnswerIdentical(this, other, identical);
}

HRESULT Index::GetClassID(CLSID* clsid) { return GetCLSID(clsid); }

HRESULT Index::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT Index::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT Index::Save(IStream* stream, BOOL clearDirty) {
  return schema::SaveVersioned(
      stream, kCurrentVersion, clearDirty, &dirty_, [this, stream, clearDirty] {
        HRESULT hr = SaveValue(stream, clearDirty);
        if (FAILED(hr)) return hr;
        if (FAILED(name_.Write(stream))) return E_FAIL;
        for (bool flag : {explicitName_, unique_, ascending_}) {
          if (SUCCEEDED(hr)) hr = schema::WriteFlag(stream, flag);
        }
        return SUCCEEDED(hr) ? SaveObject(fields_.get(), stream, clearDirty) : hr;
      });
}

HRESULT Index::Load(IStream* stream) {
  return Guarded([&] {
    return schema::LoadVersioned(stream, kCurrentVersion, &dirty_,
                                 [this, stream](USHORT) { return LoadContent(stream); });
  });
}

HRESULT Index::LoadContent(IStream* stream) {
  HRESULT hr = LoadValue(stream);
  if (SUCCEEDED(hr)) hr = name_.Read(stream);
  for (bool* flag : {&explicitName_, &unique_, &ascending_}) {
    if (SUCCEEDED(hr)) hr = schema::ReadFlag(stream, flag);
  }
  if (FAILED(hr)) return hr;
  fields_.reset();
  return LoadObject(fields_.put(), IID_IFields, stream);
}

HRESULT Index::Serialize(IXMLSerializeData* data) {
  return schema::SerializeTyped(data, L"Index", [this, data] {
    HRESULT hr = SerializeValue(data);
    if (FAILED(hr) || (ValueFlags() & kDerived)) return hr;
    if (explicitName_) hr = data->AddString(BString(L"Name"), BString(name_.c_str()));
    if (SUCCEEDED(hr)) hr = data->AddBoolean(BString(L"IsUnique"), AsVariantBool(unique_));
    if (SUCCEEDED(hr)) hr = data->AddBoolean(BString(L"IsAscending"), AsVariantBool(ascending_));
    if (SUCCEEDED(hr) && fields_) hr = data->AddObject(BString(L"Fields"), fields_.get());
    return hr;
  });
}

HRESULT Index::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded([this, data] {
    HRESULT hr = DeserializeValue(data);
    if (FAILED(hr) || (ValueFlags() & kDerived)) return hr;
    LONG index = -1;
    if (data->Find(BString(L"Name"), &index) == S_OK) {
      BString text;
      if (FAILED(hr = data->GetString(index, &text))) return hr;
      put_Name(text);
    }
    for (auto [element, put] : {std::pair{L"IsUnique", &Index::put_IsUnique},
                                std::pair{L"IsAscending", &Index::put_IsAscending}}) {
      if (data->Find(BString(element), &index) == S_OK) {
        VARIANT_BOOL flag = VARIANT_FALSE;
        if (FAILED(hr = data->GetBoolean(index, &flag))) return hr;
        (this->*put)(flag);
      }
    }
    hr = schema::DeserializeObjectElement<IFields>(data, L"Fields", [this](IFields* fields) {
      putref_Fields(fields);
      return S_OK;
    });
    return FAILED(hr) ? hr : S_OK;
  });
}

}  // namespace recordkit
