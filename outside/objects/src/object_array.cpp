#include "object_array.h"

#include <zyqcore/stream_io.h>
#include <string>

#include <platform/guarded.h>

#include <zyqcore/string.h>

#include "stream_form.h"
#include "xml_form.h"

namespace objects {

HRESULT Array::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IArray) return AnswerInterface(static_cast<IArray*>(this), object);
  if (riid == IID_IXMLArray) return AnswerInterface(static_cast<IXMLArray*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  return framework::ZYQClone::InternalQueryInterface(riid, object);
}

HRESULT Array::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(elements_.size());
  return S_OK;
}

HRESULT Array::get_Element(LONG index, IUnknown** element) {
  if (!element) return E_POINTER;
  *element = nullptr;
  if (!objects::ValidIndex(index, elements_.size())) return E_INVALIDARG;
  return elements_[static_cast<size_t>(index)].CopyTo(element);
}

HRESULT Array::Add(IUnknown* element) {
  return Insert(static_cast<LONG>(elements_.size()), element);
}

HRESULT Array::Insert(LONG index, IUnknown* element) {
  if (!objects::ValidIndex(index, elements_.size(), true)) return E_INVALIDARG;
  return Guarded(
      [&] {
        elements_.insert(elements_.begin() + index, ComPtr<IUnknown>(element));
        SetDirty(true);
        return S_OK;
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

HRESULT Array::Remove(LONG index) {
  if (!objects::ValidIndex(index, elements_.size())) return E_INVALIDARG;
  elements_.erase(elements_.begin() + index);
  SetDirty(true);
  return S_OK;
}

HRESULT Array::RemoveAll() {
  elements_.clear();
  SetDirty(true);
  return S_OK;
}

HRESULT Array::get_ElementTypeName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = elementType_.copy();
  return S_OK;
}

HRESULT Array::put_ElementTypeName(BSTR name) {
  BString copy = BString::Adopt(BString::Duplicate(name));
  if (name && !copy.get()) return E_OUTOFMEMORY;
  elementType_ = std::move(copy);
  SetDirty(true);
  return S_OK;
}

HRESULT Array::get_ElementNamespace(BSTR* ns) {
  if (!ns) return E_POINTER;
  *ns = elementNamespace_.copy();
  return S_OK;
}

HRESULT Array::put_ElementNamespace(BSTR ns) {
  BString copy = BString::Adopt(BString::Duplicate(ns));
  if (ns && !copy.get()) return E_OUTOFMEMORY;
  elementNamespace_ = std::move(copy);
  SetDirty(true);
  return S_OK;
}

HRESULT Array::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_Array;
  return S_OK;
}

HRESULT Array::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  return Guarded(
      [&] {
        HRESULT hr = objects::ReadFormVersion(stream);
        if (FAILED(hr)) return hr;
        // Each entry takes at least a class identifier and a length.
        LONG count = 0;
        hr = objects::ReadCount(stream, sizeof(GUID) + sizeof(DWORD), &count);
        if (FAILED(hr)) return hr;
        std::vector<ComPtr<IUnknown>> read;
        read.reserve(static_cast<size_t>(count));
        for (LONG i = 0; i < count; ++i) {
          ComPtr<IUnknown> element;
          hr = LoadObject(element.put(), IID_IUnknown, stream);
          if (FAILED(hr)) return hr;
          read.push_back(std::move(element));
        }
        BString type, ns;
        hr = ReadString(stream, &type);
        if (SUCCEEDED(hr)) hr = ReadString(stream, &ns);
        if (FAILED(hr)) return hr;
        elements_ = std::move(read);
        elementType_ = std::move(type);
        elementNamespace_ = std::move(ns);
        SetDirty(false);
        return S_OK;
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

HRESULT Array::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  HRESULT hr = objects::WriteFormVersion(stream);
  if (SUCCEEDED(hr)) hr = objects::WriteCount(stream, static_cast<LONG>(elements_.size()));
  for (size_t i = 0; SUCCEEDED(hr) && i < elements_.size(); ++i) {
    hr = SaveObject(elements_[i].get(), stream, clearDirty);
  }
  if (SUCCEEDED(hr)) hr = WriteString(stream, elementType_.get());
  if (SUCCEEDED(hr)) hr = WriteString(stream, elementNamespace_.get());
  if (SUCCEEDED(hr) && clearDirty) SetDirty(false);
  return hr;
}

HRESULT Array::GetSizeMax(ULARGE_INTEGER* size) { return objects::MeasureSave(this, size); }

namespace {

// The element type name, "AnyType" when none was given.
BString ElementType(const BString& given) {
  return given.length() ? BString(given) : BString(L"AnyType");
}

}  // namespace

HRESULT Array::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded(
      [&] {
        BString element = ElementType(elementType_);
        HRESULT hr = SetXmlType(
            data,
            (std::wstring(L"ArrayOf") + std::wstring(element.get(), element.length())).c_str(),
            elementNamespace_.get());
        for (size_t i = 0; SUCCEEDED(hr) && i < elements_.size(); ++i)
          hr = data->AddObject(element, elements_[i].get());
        return hr;
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

HRESULT Array::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded(
      [&] {
        LONG count = 0;
        HRESULT hr = ReadElementCount(data, &count);
        if (FAILED(hr)) return hr;
        BString element = ElementType(elementType_);
        std::vector<ComPtr<IUnknown>> read;
        for (LONG i = 0; i < count; ++i) {
          ComPtr<IUnknown> entry;
          hr = data->GetObject(i, elementNamespace_.get(), element, entry.put());
          if (FAILED(hr)) return hr;
          read.push_back(std::move(entry));
        }
        elements_ = std::move(read);
        SetDirty(true);
        return S_OK;
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

}  // namespace objects
