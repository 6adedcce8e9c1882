// XMLObjectArray: the persistent collection of interface pointers. The collection holds one
// reference on each element, taken when it enters and released when it leaves; elements persist
// as objects of their own, by class identifier in streams and as nested object elements in XML.
#pragma once
#include <type_traits>

#include <platform/com_ptr.h>
#include <zyqcore/stream_io.h>

#include <framework/debug_report.h>
#include <framework/xml_array.h>

namespace framework {

template <class ICollection, class Element, class Impl>
class XMLObjectArray : public XMLArray<ICollection, Element, Impl> {
  static_assert(std::is_pointer_v<Element>,
                "the elements of an object collection are interface pointers");
  using ElementInterface = std::remove_pointer_t<Element>;
  using Base = XMLArray<ICollection, Element, Impl>;

 public:
  using Base::Base;
  ~XMLObjectArray() override { this->ReleaseAll(); }

 protected:
  // A null element is refused: every member must carry a reference.
  HRESULT AddElement(Element in, Element* out) override {
    if (!in) return E_POINTER;
    in->AddRef();
    *out = in;
    return S_OK;
  }
  void ReleaseElement(Element element) override {
    if (element) element->Release();
  }

  HRESULT SaveElement(IStream* stream, BOOL clearDirty, Element element) override {
    if (!stream) return E_POINTER;
    ComPtr<IUnknown> unknown = UnknownOf(element);
    return SaveObject(unknown.get(), stream, clearDirty);
  }
  HRESULT LoadElement(IStream* stream, Element* element) override {
    if (!stream) return E_POINTER;
    ComPtr<IUnknown> unknown;
    HRESULT hr = LoadObject(unknown.put(), IID_IUnknown, stream);
    if (FAILED(hr)) return hr;
    return AsElement(unknown, element);
  }
  HRESULT SerializeElement(IXMLSerializeData* data, Element element) override {
    ComPtr<IUnknown> unknown = UnknownOf(element);
    HRESULT hr = data->AddObject(this->ElementName().get(), unknown.get());
    return FAILED(hr) ? hr : S_OK;
  }
  HRESULT DeserializeElement(IXMLSerializeData* data, LONG index, Element* element) override {
    ComPtr<IUnknown> unknown;
    HRESULT hr = data->GetObject(index, this->ElementNamespace().get(),
                                 this->ElementTypeName().get(), unknown.put());
    if (FAILED(hr)) return hr;
    return AsElement(unknown, element);
  }

 private:
  // The element's IUnknown, or null (written as no object) when it does not give one.
  static ComPtr<IUnknown> UnknownOf(Element element) {
    ComPtr<IUnknown> unknown;
    if (!element) return unknown;
    HRESULT hr = element->QueryInterface(IID_IUnknown, unknown.put_void());
    if (FAILED(hr)) {
      ReportFailedQuery(IID_IUnknown, hr);
      unknown = nullptr;
    }
    return unknown;
  }
  // The element interface of a read object. A reader that reports success without an object gives
  // no member: the read fails with E_POINTER.
  static HRESULT AsElement(const ComPtr<IUnknown>& unknown, Element* element) {
    if (!unknown) {
      ReportFailedQuery(IID_IUnknown, E_POINTER);
      return E_POINTER;
    }
    return unknown->QueryInterface(IidOf<ElementInterface>(), reinterpret_cast<void**>(element));
  }
};

}  // namespace framework
