// ValueArray: an ordered list of plain values behind a typed array interface, with its stream and
// XML forms. The list operations, the stream scaffolding (version, checked count, the values in
// order) and the XML scaffolding (the array's type, one element per value) are the same for every
// kind of value; the kind gives what differs as a policy:
//   Stored, the type a value is kept as; Passed, the type it crosses the interface as;
//   kClassName, kClassId; kMinStreamBytes, the fewest bytes one value takes in the stream form;
//   kXmlType, kXmlElement, the XML type of the array and the name of each value's element;
//   Store(Passed, Stored&) and HandOut(const Stored&, Passed*), the copies in and out (they fail
//   only when memory runs out); Write/Read, one value on a stream; Serialize/Deserialize, one value
//   in XML.
// The derived class gives GetSizeMax.
#pragma once
#include <utility>
#include <vector>

#include <framework/clone.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/bstring.h>
#include <platform/guarded.h>

#include "stream_form.h"
#include "xml_form.h"

namespace objects {

template <class Interface, class Values>
class ValueArray : public framework::ZYQClone, public Interface, public IXMLSerialize {
 public:
  using Stored = typename Values::Stored;
  using Passed = typename Values::Passed;

  explicit ValueArray(IUnknown* outer) : framework::ZYQClone(outer) {}
  OVIX_DELEGATING_UNKNOWN

  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IidOf<Interface>()) return AnswerInterface(static_cast<Interface*>(this), object);
    if (riid == IID_IXMLSerialize)
      return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
    return framework::ZYQClone::InternalQueryInterface(riid, object);
  }
  const wchar_t* GetClassNameW() override { return Values::kClassName; }
  HRESULT GetCLSID(CLSID* clsid) override { return GetClassID(clsid); }

  HRESULT get_Count(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(values_.size());
    return S_OK;
  }

  HRESULT get_Element(LONG index, Passed* value) override {
    if (!value) return E_POINTER;
    *value = Passed{};
    if (!ValidIndex(index, values_.size())) return E_INVALIDARG;
    return Values::HandOut(values_[static_cast<size_t>(index)], value);
  }

  HRESULT put_Element(LONG index, Passed value) override {
    if (!ValidIndex(index, values_.size())) return E_INVALIDARG;
    Stored copy{};
    HRESULT hr = Values::Store(value, copy);
    if (FAILED(hr)) return hr;
    values_[static_cast<size_t>(index)] = std::move(copy);
    SetDirty(true);
    return S_OK;
  }

  HRESULT Add(Passed value) override { return Insert(static_cast<LONG>(values_.size()), value); }

  HRESULT Insert(LONG index, Passed value) override {
    if (!ValidIndex(index, values_.size(), true)) return E_INVALIDARG;
    return Guarded(
        [&] {
          Stored copy{};
          HRESULT hr = Values::Store(value, copy);
          if (FAILED(hr)) return hr;
          values_.insert(values_.begin() + index, std::move(copy));
          SetDirty(true);
          return S_OK;
        },
        OnException<HRESULT>{E_OUTOFMEMORY});
  }

  HRESULT Remove(LONG index) override {
    if (!ValidIndex(index, values_.size())) return E_INVALIDARG;
    values_.erase(values_.begin() + index);
    SetDirty(true);
    return S_OK;
  }

  HRESULT RemoveAll() override {
    values_.clear();
    SetDirty(true);
    return S_OK;
  }

  // Form: version, count, the values in order. A failed load leaves the list as it was.
  HRESULT GetClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = Values::kClassId;
    return S_OK;
  }

  HRESULT Load(IStream* stream) override {
    if (!stream) return E_POINTER;
    return Guarded(
        [&] {
          HRESULT hr = ReadFormVersion(stream);
          if (FAILED(hr)) return hr;
          LONG count = 0;
          hr = ReadCount(stream, Values::kMinStreamBytes, &count);
          if (FAILED(hr)) return hr;
          return ReplaceAll(count, false,
                            [stream](LONG, Stored& value) { return Values::Read(stream, value); });
        },
        OnException<HRESULT>{E_OUTOFMEMORY});
  }

  HRESULT Save(IStream* stream, BOOL clearDirty) override {
    if (!stream) return E_POINTER;
    HRESULT hr = WriteFormVersion(stream);
    if (SUCCEEDED(hr)) hr = WriteCount(stream, static_cast<LONG>(values_.size()));
    for (size_t i = 0; SUCCEEDED(hr) && i < values_.size(); ++i)
      hr = Values::Write(stream, values_[i]);
    if (SUCCEEDED(hr) && clearDirty) SetDirty(false);
    return hr;
  }

  // XML form: the array's type in the document's namespace, one element per value. A failed read
  // leaves the list as it was.
  HRESULT Serialize(IXMLSerializeData* data) override {
    if (!data) return E_POINTER;
    return Guarded(
        [&] {
          HRESULT hr = SetXmlType(data, Values::kXmlType);
          BString element(Values::kXmlElement);
          for (size_t i = 0; SUCCEEDED(hr) && i < values_.size(); ++i)
            hr = Values::Serialize(data, element, values_[i]);
          return hr;
        },
        OnException<HRESULT>{E_OUTOFMEMORY});
  }

  HRESULT Deserialize(IXMLSerializeData* data) override {
    if (!data) return E_POINTER;
    return Guarded(
        [&] {
          LONG count = 0;
          HRESULT hr = ReadElementCount(data, &count);
          if (FAILED(hr)) return hr;
          return ReplaceAll(count, true, [data](LONG i, Stored& value) {
            return Values::Deserialize(data, i, value);
          });
        },
        OnException<HRESULT>{E_OUTOFMEMORY});
  }

 protected:
  size_t Count() const { return values_.size(); }

 private:
  // Reads `count` values through `readOne(index, value)` and puts them in place of the list only
  // once all are read; the list then counts as changed or not as `dirty` says. May throw
  // std::bad_alloc, which the caller turns into E_OUTOFMEMORY.
  template <class ReadOne>
  HRESULT ReplaceAll(LONG count, bool dirty, ReadOne readOne) {
    std::vector<Stored> read;
    for (LONG i = 0; i < count; ++i) {
      Stored value{};
      HRESULT hr = readOne(i, value);
      if (FAILED(hr)) return hr;
      read.push_back(std::move(value));
    }
    values_ = std::move(read);
    SetDirty(dirty);
    return S_OK;
  }

  std::vector<Stored> values_;
};

}  // namespace objects
