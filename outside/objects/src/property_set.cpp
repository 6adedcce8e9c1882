#include "property_set.h"

#include <cwctype>

#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <zyqcore/string.h>

#include "stream_form.h"
#include "xml_form.h"

namespace objects {

namespace {

bool SameName(BSTR a, BSTR b) {
  UINT length = SysStringLen(a);
  if (length != SysStringLen(b)) return false;
  for (UINT i = 0; i < length; ++i) {
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
      return false;
  }
  return true;
}

// A zero-based one-dimensional array of `count` elements of `type`.
SAFEARRAY* NewVector(VARTYPE type, size_t count) {
  return SafeArrayCreateVector(type, 0, static_cast<ULONG>(count));
}

// Values are equal when Variant says so; two objects that are not the same one are compared by
// value when both can be (IClone), so that a set and its deep copy compare equal.
bool SameValue(const Variant& mine, const Variant& theirs) {
  if (mine == theirs) return true;
  bool objects = (mine.vt == VT_UNKNOWN || mine.vt == VT_DISPATCH) && mine.vt == theirs.vt;
  if (!objects || !mine.punkVal || !theirs.punkVal) return false;
  ComPtr<IClone> a = QueryAs<IClone>(mine.punkVal);
  ComPtr<IClone> b = QueryAs<IClone>(theirs.punkVal);
  VARIANT_BOOL equal = VARIANT_FALSE;
  return a && b && SUCCEEDED(a->IsEqual(b.get(), &equal)) && equal == VARIANT_TRUE;
}

}  // namespace

HRESULT PropertySet::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IPropertySet) return AnswerInterface(static_cast<IPropertySet*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  return framework::ZYQClone::InternalQueryInterface(riid, object);
}

LONG PropertySet::Find(BSTR name) const {
  for (size_t i = 0; i < properties_.size(); ++i) {
    if (SameName(properties_[i].first.get(), name)) return static_cast<LONG>(i);
  }
  return -1;
}

HRESULT PropertySet::CheckReadName(const std::vector<Property>& read, BSTR name) {
  // A name that is empty or written twice cannot have come from a set: the input is damaged.
  if (SysStringLen(name) == 0) return E_FAIL;
  for (const Property& earlier : read) {
    if (SameName(earlier.first.get(), name)) return E_FAIL;
  }
  return S_OK;
}

HRESULT PropertySet::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(properties_.size());
  return S_OK;
}

HRESULT PropertySet::GetProperty(BSTR name, VARIANT* value) {
  if (!value) return E_POINTER;
  VariantInit(value);
  LONG at = Find(name);
  if (at < 0) return E_INVALIDARG;
  return VariantCopy(value, &properties_[static_cast<size_t>(at)].second);
}

HRESULT PropertySet::SetProperty(BSTR name, VARIANT value) {
  if (SysStringLen(name) == 0) return E_INVALIDARG;
  return Guarded(
      [&] {
        // A value passed by reference is stored as the value itself, never as the caller's pointer.
        Variant copy;
        HRESULT hr = VariantCopyInd(&copy, &value);
        if (FAILED(hr)) return hr;
        LONG at = Find(name);
        if (at >= 0) {
          properties_[static_cast<size_t>(at)].second = std::move(copy);
        } else {
          BString ownName = BString::Adopt(BString::Duplicate(name));
          if (!ownName.get()) return E_OUTOFMEMORY;
          properties_.emplace_back(std::move(ownName), std::move(copy));
        }
        SetDirty(true);
        return S_OK;
      },
      E_OUTOFMEMORY);
}

HRESULT PropertySet::GetAllProperties(VARIANT* names, VARIANT* values) {
  if (!names || !values) return E_POINTER;
  VariantInit(names);
  VariantInit(values);
  SAFEARRAY* nameArray = NewVector(VT_BSTR, properties_.size());
  SAFEARRAY* valueArray = NewVector(VT_VARIANT, properties_.size());
  HRESULT hr = nameArray && valueArray ? S_OK : E_OUTOFMEMORY;
  for (size_t i = 0; SUCCEEDED(hr) && i < properties_.size(); ++i) {
    LONG index = static_cast<LONG>(i);
    hr = SafeArrayPutElement(nameArray, &index, properties_[i].first.get());
    if (SUCCEEDED(hr)) hr = SafeArrayPutElement(valueArray, &index, &properties_[i].second);
  }
  if (FAILED(hr)) {
    if (nameArray) SafeArrayDestroy(nameArray);
    if (valueArray) SafeArrayDestroy(valueArray);
    return hr;
  }
  names->vt = VT_ARRAY | VT_BSTR;
  names->parray = nameArray;
  values->vt = VT_ARRAY | VT_VARIANT;
  values->parray = valueArray;
  return S_OK;
}

HRESULT PropertySet::RemoveProperty(BSTR name) {
  LONG at = Find(name);
  if (at < 0) return S_FALSE;
  properties_.erase(properties_.begin() + at);
  SetDirty(true);
  return S_OK;
}

HRESULT PropertySet::IsEqual(IPropertySet* other, VARIANT_BOOL* equal) {
  if (!equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  if (!other) return S_OK;
  return Guarded(
      [&] {
        LONG count = 0;
        HRESULT hr = other->get_Count(&count);
        if (FAILED(hr)) return hr;
        if (static_cast<size_t>(count) != properties_.size()) return S_OK;
        for (const Property& property : properties_) {
          Variant theirs;
          if (FAILED(other->GetProperty(property.first.get(), &theirs))) return S_OK;
          if (!SameValue(property.second, theirs)) return S_OK;
        }
        *equal = VARIANT_TRUE;
        return S_OK;
      },
      OnException<HRESULT>{E_FAIL});
}

HRESULT PropertySet::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IPropertySet> set = QueryAs<IPropertySet>(other);
  if (!set) return S_OK;
  return IsEqual(set.get(), equal);
}

HRESULT PropertySet::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_PropertySet;
  return S_OK;
}

HRESULT PropertySet::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  return Guarded(
      [&] {
        HRESULT hr = objects::ReadFormVersion(stream);
        if (FAILED(hr)) return hr;
        // Each property takes at least a string record's length and a variant's type.
        LONG count = 0;
        hr = objects::ReadCount(stream, sizeof(DWORD) + sizeof(VARTYPE), &count);
        if (FAILED(hr)) return hr;
        std::vector<Property> read;
        for (LONG i = 0; i < count; ++i) {
          BString name;
          hr = ReadString(stream, &name);
          if (FAILED(hr)) return hr;
          Variant value;
          hr = value.Read(stream, false);
          if (FAILED(hr)) return hr;
          hr = CheckReadName(read, name);
          if (FAILED(hr)) return hr;
          read.emplace_back(std::move(name), std::move(value));
        }
        properties_ = std::move(read);
        SetDirty(false);
        return S_OK;
      },
      E_OUTOFMEMORY);
}

HRESULT PropertySet::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  HRESULT hr = objects::WriteFormVersion(stream);
  if (SUCCEEDED(hr)) hr = objects::WriteCount(stream, static_cast<LONG>(properties_.size()));
  for (size_t i = 0; SUCCEEDED(hr) && i < properties_.size(); ++i) {
    hr = WriteString(stream, properties_[i].first.get());
    if (SUCCEEDED(hr)) hr = properties_[i].second.Write(stream, clearDirty != FALSE);
  }
  if (SUCCEEDED(hr) && clearDirty) SetDirty(false);
  return hr;
}

HRESULT PropertySet::GetSizeMax(ULARGE_INTEGER* size) { return objects::MeasureSave(this, size); }

HRESULT PropertySet::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded(
      [&] {
        HRESULT hr = SetXmlType(data, L"PropertySet");
        BString key(L"Key"), value(L"Value");
        for (size_t i = 0; SUCCEEDED(hr) && i < properties_.size(); ++i) {
          const Variant& v = properties_[i].second;
          hr = data->AddString(key, properties_[i].first.get());
          if (FAILED(hr)) break;
          hr = v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH ? data->AddObject(value, v.punkVal)
                                                         : data->AddVariant(value, v);
        }
        return hr;
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

HRESULT PropertySet::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded(
      [&] {
        LONG count = 0;
        HRESULT hr = ReadElementCount(data, &count);
        if (FAILED(hr)) return hr;
        // Keys and values come in pairs, the first element a key.
        if (count % 2 != 0) return E_FAIL;
        if (count > 0) {
          LONG firstKey = -1;
          if (data->Find(BString(L"Key"), &firstKey) != S_OK || firstKey != 0) return E_FAIL;
        }
        std::vector<Property> read;
        for (LONG i = 0; i < count; i += 2) {
          BString name;
          hr = data->GetString(i, &name);
          if (FAILED(hr)) return hr;
          hr = CheckReadName(read, name);
          if (FAILED(hr)) return hr;
          Variant value;
          hr = data->GetVariant(i + 1, &value);
          if (FAILED(hr)) return hr;
          read.emplace_back(std::move(name), std::move(value));
        }
        properties_ = std::move(read);
        SetDirty(true);
        return S_OK;
      },
      E_OUTOFMEMORY);
}

}  // namespace objects
