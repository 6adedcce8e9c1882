// XMLArray: the persistent collection behind the system's value-object collections. An ordered,
// growable list of elements that is a COM object of its own (aggregatable), reached through a
// typed collection interface, that saves itself to a stream and to XML and tells which document
// releases it can be written for.
//
// Template arguments: ICollection, the collection interface (get_Count, get_Element, Remove,
// RemoveAll, Add, Insert); Element, the type an element is stored and passed as; Impl, the concrete
// class, which names its class identifier as `static constexpr const CLSID& kClassId`. A derived
// class gives the element policy through the six element hooks (XMLObjectArray does it for
// interface pointers).
//
// Stream form (little-endian): a 16-bit version (1), a 32-bit element count, then the elements
// through SaveElement. XML form: the collection's type "ArrayOf<ElementName>" in its namespace,
// one child element per element.
#pragma once
#include <cwctype>
#include <new>
#include <string>
#include <type_traits>

#include <interfaces/geodatabase/version_support.h>
#include <interfaces/xml/xml_serialize.h>
#include <interfaces/xml/xml_serialize_data.h>
#include <platform/bstring.h>
#include <platform/heap.h>
#include <platform/stream.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/xml_namespace.h>

#include <framework/unknown.h>

namespace framework {

template <class ICollection, class Element, class Impl>
class XMLArray : public Unknown,
                 public IPersistStream,
                 public IXMLSerialize,
                 public ICollection,
                 public IDocumentVersionSupport,
                 public IXMLVersionSupport {
 public:
  // `elementTypeName` is the XML type each element must have when it is read back; `ns` the
  // namespace it is read in; `typeNamespace` the namespace written with the collection's type (null
  // or empty: `ns`); `elementName` the XML name each element is written under (null or empty:
  // `elementTypeName`); `version` the oldest release the collection can be written for. Throws
  // std::bad_alloc when the first buffer cannot be had.
  XMLArray(IUnknown* outer, const wchar_t* elementTypeName, const wchar_t* ns,
           const wchar_t* typeNamespace, const wchar_t* elementName, ovixTarvolaVersion version)
      : Unknown(outer), heap_(GetProcessHeap()), version_(version) {
    if (!Reserve(0)) throw std::bad_alloc();
    elementTypeName_ = MakeText(elementTypeName);
    namespace_ = MakeText(ns);
    typeNamespace_ = MakeText(typeNamespace);
    elementName_ = MakeText(elementName);
    if (elementName_.length() == 0) elementName_ = elementTypeName_;
    if (typeNamespace_.length() == 0) typeNamespace_ = namespace_;
    std::wstring typeName = L"ArrayOf";
    if (elementName_.length() > 0) {
      typeName += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(elementName_.get()[0])));
      typeName.append(elementName_.get() + 1, elementName_.length() - 1);
    }
    typeName_ = BString(typeName.c_str());
  }

  ~XMLArray() override {
    // A derived class that holds references has released them in its own destructor.
    FreeBuffer();
  }

  OVIX_DELEGATING_UNKNOWN

  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IidOf<ICollection>())
      return AnswerInterface(static_cast<ICollection*>(this), object);
    if (riid == IID_IXMLSerialize)
      return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
    if (riid == IID_IPersistStream || riid == IID_IPersist) {
      return AnswerInterface(static_cast<IPersistStream*>(this), object);
    }
    if (riid == IID_IDocumentVersionSupport) {
      return AnswerInterface(static_cast<IDocumentVersionSupport*>(this), object);
    }
    if (riid == IID_IXMLVersionSupport)
      return AnswerInterface(static_cast<IXMLVersionSupport*>(this), object);
    return Unknown::InternalQueryInterface(riid, object);
  }
  const wchar_t* GetClassNameW() override { return L"ARRAY_INTERFACE"; }

  // The collection interface.
  HRESULT get_Count(LONG* count) override {
    if (!count) return E_POINTER;
    *count = count_;
    return S_OK;
  }
  HRESULT get_Element(LONG index, Element* element) override {
    if (!element) return E_POINTER;
    if (index < 0 || index >= count_) return E_INVALIDARG;
    return AddElement(items_[index], element);
  }
  HRESULT Remove(LONG index) override {
    if (index < 0 || index >= count_) return E_INVALIDARG;
    ReleaseElement(items_[index]);
    for (LONG i = index; i + 1 < count_; ++i) items_[i] = items_[i + 1];
    --count_;
    if (count_ + LargeStep() < capacity_) {
      // Far too much room stands empty: move to a smaller buffer, or keep this one if none is had.
      Element* smaller = Allocate(CapacityFor(count_));
      if (smaller) {
        for (LONG i = 0; i < count_; ++i) smaller[i] = items_[i];
        HeapFree(heap_, 0, items_);
        items_ = smaller;
        capacity_ = CapacityFor(count_);
      }
    }
    dirty_ = true;
    return S_OK;
  }
  HRESULT RemoveAll() override {
    ReleaseAll();
    FreeBuffer();
    dirty_ = true;
    return S_OK;
  }
  HRESULT Add(Element element) override { return Insert(-1, element); }
  HRESULT Insert(LONG index, Element element) override {
    if (index < -1 || index > count_) return E_INVALIDARG;
    if (index == -1) index = count_;
    Element stored{};
    HRESULT hr = AddElement(element, &stored);
    if (FAILED(hr)) return hr;
    hr = Place(index, stored);
    if (FAILED(hr)) {
      // The element stays out; the hold taken on it is given back.
      ReleaseElement(stored);
      return hr;
    }
    dirty_ = true;
    return S_OK;
  }
  // Replaces the element at a position; reachable through collection interfaces that declare it.
  virtual HRESULT put_Element(LONG index, Element element) {
    if (index < 0 || index >= count_) return E_INVALIDARG;
    Element stored{};
    HRESULT hr = AddElement(element, &stored);
    if (FAILED(hr)) return hr;
    ReleaseElement(items_[index]);
    items_[index] = stored;
    dirty_ = true;
    return S_OK;
  }

  // IPersistStream.
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT GetClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = Impl::kClassId;
    return S_OK;
  }
  HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT Load(IStream* stream) override {
    if (!stream) return E_POINTER;
    SHORT version = 0;
    HRESULT hr = ZyqStreamRead(stream, &version, sizeof version);
    if (FAILED(hr)) return hr;
    if (version > kStreamVersion) return E_FAIL;
    LONG count = 0;
    hr = ZyqStreamRead(stream, &count, sizeof count);
    if (FAILED(hr)) return hr;
    ReleaseAll();
    FreeBuffer();
    Reserve(ReservationFor(stream, count));
    for (LONG i = 0; i < count; ++i) {
      Element element{};
      hr = LoadElement(stream, &element);
      if (FAILED(hr)) return hr;
      hr = Place(count_, element);
      if (FAILED(hr)) {
        ReleaseElement(element);
        return hr;
      }
    }
    dirty_ = false;
    return S_OK;
  }
  HRESULT Save(IStream* stream, BOOL clearDirty) override {
    if (!stream) return E_POINTER;
    SHORT version = kStreamVersion;
    HRESULT hr = ZyqStreamWrite(stream, &version, sizeof version);
    if (FAILED(hr)) return hr;
    LONG count = count_;
    hr = ZyqStreamWrite(stream, &count, sizeof count);
    if (FAILED(hr)) return hr;
    for (LONG i = 0; i < count_; ++i) {
      hr = SaveElement(stream, clearDirty, items_[i]);
      if (FAILED(hr)) return hr;
    }
    if (clearDirty) dirty_ = false;
    return S_OK;
  }

  // IXMLSerialize.
  HRESULT Serialize(IXMLSerializeData* data) override {
    if (!data) return E_POINTER;
    data->put_TypeName(typeName_.get());
    if (typeNamespace_.length() > 0) data->put_TypeNamespace(typeNamespace_.get());
    for (LONG i = 0; i < count_; ++i) {
      HRESULT hr = SerializeElement(data, items_[i]);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }
  HRESULT Deserialize(IXMLSerializeData* data) override {
    if (!data) return E_POINTER;
    RemoveAll();
    LONG count = 0;
    HRESULT hr = data->get_ElementCount(&count);
    if (FAILED(hr)) return hr;
    Reserve(count);
    for (LONG i = 0; i < count; ++i) {
      Element element{};
      hr = DeserializeElement(data, i, &element);
      if (FAILED(hr)) return hr;
      hr = Place(count_, element);
      if (FAILED(hr)) {
        ReleaseElement(element);
        return hr;
      }
    }
    return S_OK;
  }

  // IDocumentVersionSupport and IXMLVersionSupport.
  HRESULT IsSupportedAtVersion(ovixTarvolaVersion release, VARIANT_BOOL* supported) override {
    if (!supported) return E_POINTER;
    *supported = release < version_ ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }
  HRESULT ConvertToSupportedObject(ovixTarvolaVersion, IUnknown** substitute) override {
    if (!substitute) return E_POINTER;
    *substitute = nullptr;
    return S_OK;
  }
  HRESULT get_MinNamespaceSupported(BSTR* ns) override {
    if (!ns) return E_POINTER;
    *ns = SysAllocString(XmlNamespaceUtil::MapVersionToNamespace(version_));
    return *ns ? S_OK : E_OUTOFMEMORY;
  }

  // Room for elements; for tests of the growth rule.
  LONG Capacity() const { return capacity_; }

 protected:
  // Element hooks. AddElement stores `in` into `out` taking whatever hold the policy needs;
  // ReleaseElement gives that hold back.
  virtual HRESULT SerializeElement(IXMLSerializeData* data, Element element) = 0;
  virtual HRESULT DeserializeElement(IXMLSerializeData* data, LONG index, Element* element) = 0;
  virtual HRESULT SaveElement(IStream* stream, BOOL clearDirty, Element element) = 0;
  virtual HRESULT LoadElement(IStream* stream, Element* element) = 0;
  virtual HRESULT AddElement(Element in, Element* out) {
    *out = in;
    return S_OK;
  }
  virtual void ReleaseElement(Element) {}

  // Gives up every element through ReleaseElement; the buffer stays.
  void ReleaseAll() {
    for (LONG i = 0; i < count_; ++i) ReleaseElement(items_[i]);
    count_ = 0;
  }

  const BString& ElementName() const { return elementName_; }
  const BString& ElementTypeName() const { return elementTypeName_; }
  const BString& ElementNamespace() const { return namespace_; }

 private:
  static constexpr SHORT kStreamVersion = 1;
  // The buffer grows in steps of 64 bytes up to 1,024 bytes and of 1,024 bytes above, reckoned in
  // the widths the elements have in the persisted layout (4 bytes for an interface pointer), so
  // that pointer collections grow by 16 slots up to 256 and by 256 above on every platform.
  static constexpr LONG kLayoutWidth =
      std::is_pointer_v<Element> ? 4 : static_cast<LONG>(sizeof(Element));
  static constexpr LONG SmallStep() { return 64 / kLayoutWidth > 0 ? 64 / kLayoutWidth : 1; }
  static constexpr LONG LargeStep() { return 1024 / kLayoutWidth > 0 ? 1024 / kLayoutWidth : 1; }
  // Room for `count` elements: count + 1 taken up to the next step.
  static LONG CapacityFor(LONG count) {
    LONG step = count > LargeStep() ? LargeStep() : SmallStep();
    return (count / step + 1) * step;
  }
  // The smallest stream record of an element: a class identifier and a length.
  static constexpr ULONGLONG kMinimumRecordBytes = 20;

  static BString MakeText(const wchar_t* text) { return BString(text ? text : L""); }

  Element* Allocate(LONG capacity) {
    if (capacity <= 0 || static_cast<size_t>(capacity) > (size_t{1} << 31) / sizeof(Element))
      return nullptr;
    return static_cast<Element*>(
        HeapAlloc(heap_, 0, sizeof(Element) * static_cast<size_t>(capacity)));
  }
  void FreeBuffer() {
    if (items_) HeapFree(heap_, 0, items_);
    items_ = nullptr;
    count_ = 0;
    capacity_ = 0;
  }
  // A fresh buffer with room for `count` elements for an empty collection; false when it cannot be
  // had (the collection then grows element by element).
  bool Reserve(LONG count) {
    if (count < 0) count = 0;
    Element* fresh = Allocate(CapacityFor(count));
    if (!fresh) return false;
    FreeBuffer();
    items_ = fresh;
    capacity_ = CapacityFor(count);
    return true;
  }
  // How many elements a stream can hold at most: a count read from a stream is trusted only as far
  // as the bytes that remain could carry it.
  LONG ReservationFor(IStream* stream, LONG count) {
    if (count <= 0) return 0;
    ULONGLONG remaining = 0;
    if (!ZyqStreamRemaining(stream, &remaining)) return count < LargeStep() ? count : LargeStep();
    ULONGLONG fits = remaining / kMinimumRecordBytes;
    return static_cast<ULONGLONG>(count) < fits ? count : static_cast<LONG>(fits);
  }
  // Puts an element at a position, growing the buffer when full; E_OUTOFMEMORY when it cannot.
  HRESULT Place(LONG index, Element element) {
    if (count_ < capacity_) {
      for (LONG i = count_; i > index; --i) items_[i] = items_[i - 1];
      items_[index] = element;
      ++count_;
      return S_OK;
    }
    LONG capacity = CapacityFor(count_ + 1);
    Element* grown = Allocate(capacity);
    if (!grown) return E_OUTOFMEMORY;
    for (LONG i = 0; i < index; ++i) grown[i] = items_[i];
    grown[index] = element;
    for (LONG i = index; i < count_; ++i) grown[i + 1] = items_[i];
    if (items_) HeapFree(heap_, 0, items_);
    items_ = grown;
    capacity_ = capacity;
    ++count_;
    return S_OK;
  }

  HANDLE heap_;
  Element* items_ = nullptr;
  LONG count_ = 0;
  LONG capacity_ = 0;
  BString typeName_;
  BString typeNamespace_;
  BString elementTypeName_;
  BString namespace_;
  BString elementName_;
  bool dirty_ = false;
  ovixTarvolaVersion version_;
};

}  // namespace framework
