#include "string_array.h"

#include <zyqcore/string.h>

#include "stream_form.h"
#include "xml_form.h"

namespace objects {

namespace {

// A copy that fails only when memory runs out (a null text copies to null).
HRESULT CopyText(BSTR text, BString& copy) {
  copy = BString::Adopt(BString::Duplicate(text));
  return text && !copy.get() ? E_OUTOFMEMORY : S_OK;
}

}  // namespace

HRESULT StringArray::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IStringArray) return AnswerInterface(static_cast<IStringArray*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  return ZYQClone::InternalQueryInterface(riid, object);
}

HRESULT StringArray::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(values_.size());
  return S_OK;
}

HRESULT StringArray::get_Element(LONG index, BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  if (!objects::ValidIndex(index, values_.size())) return E_INVALIDARG;
  BString copy;
  HRESULT hr = CopyText(values_[static_cast<size_t>(index)].get(), copy);
  if (SUCCEEDED(hr)) *value = copy.detach();
  return hr;
}

HRESULT StringArray::put_Element(LONG index, BSTR value) {
  if (!objects::ValidIndex(index, values_.size())) return E_INVALIDARG;
  BString copy;
  HRESULT hr = CopyText(value, copy);
  if (FAILED(hr)) return hr;
  values_[static_cast<size_t>(index)] = std::move(copy);
  SetDirty(true);
  return S_OK;
}

HRESULT StringArray::Add(BSTR value) { return Insert(static_cast<LONG>(values_.size()), value); }

HRESULT StringArray::Insert(LONG index, BSTR value) {
  if (!objects::ValidIndex(index, values_.size(), true)) return E_INVALIDARG;
  try {
    BString copy;
    HRESULT hr = CopyText(value, copy);
    if (FAILED(hr)) return hr;
    values_.insert(values_.begin() + index, std::move(copy));
    SetDirty(true);
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT StringArray::Remove(LONG index) {
  if (!objects::ValidIndex(index, values_.size())) return E_INVALIDARG;
  values_.erase(values_.begin() + index);
  SetDirty(true);
  return S_OK;
}

HRESULT StringArray::RemoveAll() {
  values_.clear();
  SetDirty(true);
  return S_OK;
}

HRESULT StringArray::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_StringArray;
  return S_OK;
}

HRESULT StringArray::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  try {
    HRESULT hr = objects::ReadFormVersion(stream);
    if (FAILED(hr)) return hr;
    // Each text takes at least its 32-bit length.
    LONG count = 0;
    hr = objects::ReadCount(stream, sizeof(DWORD), &count);
    if (FAILED(hr)) return hr;
    std::vector<BString> read;
    for (LONG i = 0; i < count; ++i) {
      BString text;
      hr = ReadString(stream, &text);
      if (FAILED(hr)) return hr;
      read.push_back(std::move(text));
    }
    values_ = std::move(read);
    SetDirty(false);
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT StringArray::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  HRESULT hr = objects::WriteFormVersion(stream);
  if (SUCCEEDED(hr)) hr = objects::WriteCount(stream, static_cast<LONG>(values_.size()));
  for (size_t i = 0; SUCCEEDED(hr) && i < values_.size(); ++i) hr = WriteString(stream, values_[i].get());
  if (SUCCEEDED(hr) && clearDirty) SetDirty(false);
  return hr;
}

HRESULT StringArray::GetSizeMax(ULARGE_INTEGER* size) { return objects::MeasureSave(this, size); }

HRESULT StringArray::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  try {
    HRESULT hr = SetXmlType(data, L"ArrayOfString");
    BString element(L"string");
    for (size_t i = 0; SUCCEEDED(hr) && i < values_.size(); ++i) hr = data->AddString(element, values_[i].get());
    return hr;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT StringArray::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  try {
    LONG count = 0;
    HRESULT hr = ReadElementCount(data, &count);
    if (FAILED(hr)) return hr;
    std::vector<BString> read;
    for (LONG i = 0; i < count; ++i) {
      BString text;
      hr = data->GetString(i, &text);
      if (FAILED(hr)) return hr;
      read.push_back(std::move(text));
    }
    values_ = std::move(read);
    SetDirty(true);
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace objects
