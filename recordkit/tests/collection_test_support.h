// Members and XML data for the collection tests: a record that persists one number and counts its
// references, registered in the process so that object streams can recreate it, and an
// IXMLSerializeData that keeps what a collection writes and hands back objects to read.
#pragma once
#include <string>
#include <vector>

#include <ids/tests/recordkit.h>
#include <interfaces/geodatabase/collections.h>
#include <interfaces/xml/xml_serialize.h>
#include <interfaces/xml/xml_serialize_data.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <test_support/process_class.h>
#include <zyqcore/stream_io.h>

#include <framework/class_factory.h>
#include <framework/unknown.h>

#include "xml_data_double.h"

namespace recordkit {

class TestRecord final : public framework::Unknown, public IRecord, public IPersistStream {
 public:
  explicit TestRecord(IUnknown* outer, LONG value = 0) : framework::Unknown(outer), value(value) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IRecord) return AnswerInterface(static_cast<IRecord*>(this), object);
    if (riid == IID_IPersistStream || riid == IID_IPersist)
      return AnswerInterface(static_cast<IPersistStream*>(this), object);
    return framework::Unknown::InternalQueryInterface(riid, object);
  }
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = CLSID_RecordkitTestRecord;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream* stream) override { return ZyqStreamRead(stream, &value, sizeof value); }
  HRESULT Save(IStream* stream, BOOL) override {
    return ZyqStreamWrite(stream, &value, sizeof value);
  }
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

  LONG value;
};

// A test record with a reference held by the test.
inline ComPtr<IRecord> NewRecord(LONG value) {
  ComPtr<IRecord> record;
  framework::HandOutNew(new TestRecord(nullptr, value), record.put());
  return record;
}
inline LONG RecordValue(IRecord* record) { return static_cast<TestRecord*>(record)->value; }
inline LONG References(IRecord* record) { return static_cast<TestRecord*>(record)->RefCount(); }

// Makes test records creatable by class identifier while it lives.
class TestRecordClass {
 public:
  TestRecordClass() : registration_(CLSID_RecordkitTestRecord, factory_.get()) {}

 private:
  ComPtr<IClassFactory> factory_ =
      ComPtr<IClassFactory>::Adopt(new framework::ClassFactory<TestRecord>());
  test_support::ProcessClass registration_;
};

// Keeps what is written; reads back the objects it was given (or was told to give).
class RecordingXmlData final : public XmlDataDouble {
 public:
  struct Child {
    std::wstring name;
    ComPtr<IUnknown> object;
  };

  HRESULT put_TypeName(BSTR name) override {
    typeName = name ? name : L"";
    return S_OK;
  }
  HRESULT put_TypeNamespace(BSTR ns) override {
    typeNamespace = ns ? ns : L"";
    return S_OK;
  }
  HRESULT AddObject(BSTR name, IUnknown* object) override {
    if (children.size() == failAddAt) return E_FAIL;
    children.push_back({name ? name : L"", ComPtr<IUnknown>(object)});
    return S_OK;
  }
  HRESULT get_ElementCount(LONG* count) override {
    *count = static_cast<LONG>(children.size());
    return S_OK;
  }
  HRESULT GetObject(LONG index, BSTR ns, BSTR typeName, IUnknown** object) override {
    askedNamespace = ns ? ns : L"";
    askedTypeName = typeName ? typeName : L"";
    if (index < 0 || static_cast<size_t>(index) >= children.size()) return E_INVALIDARG;
    return children[static_cast<size_t>(index)].object.CopyTo(object);
  }

  std::wstring typeName;
  std::wstring typeNamespace;
  std::vector<Child> children;
  size_t failAddAt = static_cast<size_t>(-1);
  std::wstring askedNamespace;
  std::wstring askedTypeName;
};

}  // namespace recordkit
