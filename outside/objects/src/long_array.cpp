#include "long_array.h"

#include <platform/bstring.h>
#include <zyqcore/stream_io.h>

#include "stream_form.h"
#include "xml_form.h"

namespace objects {

HRESULT LongArray::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_ILongArray) return AnswerInterface(static_cast<ILongArray*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  return ZYQClone::InternalQueryInterface(riid, object);
}

HRESULT LongArray::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(values_.size());
  return S_OK;
}

HRESULT LongArray::get_Element(LONG index, LONG* value) {
  if (!value) return E_POINTER;
  *value = 0;
  if (!objects::ValidIndex(index, values_.size())) return E_INVALIDARG;
  *value = values_[static_cast<size_t>(index)];
  return S_OK;
}

HRESULT LongArray::put_Element(LONG index, LONG value) {
  if (!objects::ValidIndex(index, values_.size())) return E_INVALIDARG;
  values_[static_cast<size_t>(index)] = value;
  SetDirty(true);
  return S_OK;
}

HRESULT LongArray::Add(LONG value) { return Insert(static_cast<LONG>(values_.size()), value); }

HRESULT LongArray::Insert(LONG index, LONG value) {
  if (!objects::ValidIndex(index, values_.size(), true)) return E_INVALIDARG;
  try {
    values_.insert(values_.begin() + index, value);
    SetDirty(true);
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT LongArray::Remove(LONG index) {
  if (!objects::ValidIndex(index, values_.size())) return E_INVALIDARG;
  values_.erase(values_.begin() + index);
  SetDirty(true);
  return S_OK;
}

HRESULT LongArray::RemoveAll() {
  values_.clear();
  SetDirty(true);
  return S_OK;
}

HRESULT LongArray::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_LongArray;
  return S_OK;
}

HRESULT LongArray::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  try {
    HRESULT hr = objects::ReadFormVersion(stream);
    if (FAILED(hr)) return hr;
    LONG count = 0;
    hr = objects::ReadCount(stream, sizeof(LONG), &count);
    if (FAILED(hr)) return hr;
    std::vector<LONG> read;
    for (LONG i = 0; i < count; ++i) {
      LONG value = 0;
      hr = ZyqStreamRead(stream, &value, sizeof value);
      if (FAILED(hr)) return hr;
      read.push_back(value);
    }
    values_ = std::move(read);
    SetDirty(false);
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT LongArray::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  HRESULT hr = objects::WriteFormVersion(stream);
  if (SUCCEEDED(hr)) hr = objects::WriteCount(stream, static_cast<LONG>(values_.size()));
  for (size_t i = 0; SUCCEEDED(hr) && i < values_.size(); ++i) {
    hr = ZyqStreamWrite(stream, &values_[i], sizeof(LONG));
  }
  if (SUCCEEDED(hr) && clearDirty) SetDirty(false);
  return hr;
}

HRESULT LongArray::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = sizeof(SHORT) + sizeof(LONG) + values_.size() * sizeof(LONG);
  return S_OK;
}

HRESULT LongArray::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  try {
    HRESULT hr = SetXmlType(data, L"ArrayOfInt");
    BString element(L"int");
    for (size_t i = 0; SUCCEEDED(hr) && i < values_.size(); ++i) hr = data->AddInteger(element, values_[i]);
    return hr;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT LongArray::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  try {
    LONG count = 0;
    HRESULT hr = ReadElementCount(data, &count);
    if (FAILED(hr)) return hr;
    std::vector<LONG> read;
    for (LONG i = 0; i < count; ++i) {
      LONG value = 0;
      hr = data->GetInteger(i, &value);
      if (FAILED(hr)) return hr;
      read.push_back(value);
    }
    values_ = std::move(read);
    SetDirty(true);
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace objects
