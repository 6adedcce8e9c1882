// A small persistable class for the stream tests, created by class identifier through a factory
// registered in the process: a number, a text and an optional child object, saved as
// number, text, child (through SaveObject). A "short reader" variant reads back less than it wrote.
#pragma once
#include <atomic>

#include <platform/com.h>
#include <platform/com_ptr.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/string.h>

#include "test_objects.h"

inline constexpr CLSID CLSID_TestValue = {
    0x5a3c1e11u, 0x22b4u, 0x4c0du, {0x9e, 0x01, 0x6f, 0x2a, 0x10, 0x44, 0x7b, 0x01}};
inline constexpr CLSID CLSID_TestShortReader = {
    0x5a3c1e11u, 0x22b4u, 0x4c0du, {0x9e, 0x01, 0x6f, 0x2a, 0x10, 0x44, 0x7b, 0x02}};

class TestValue final : public zyqtest::TestObject<IPersistStream> {
 public:
  explicit TestValue(bool shortReader = false) : shortReader_(shortReader) { ++live; }

  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = shortReader_ ? CLSID_TestShortReader : CLSID_TestValue;
    return S_OK;
  }
  HRESULT IsDirty() override { return dirty ? S_OK : S_FALSE; }
  HRESULT Load(IStream* stream) override {
    HRESULT hr = ZyqStreamRead(stream, &number, sizeof number);
    if (FAILED(hr) || shortReader_) return hr;
    if (FAILED(hr = text.Read(stream))) return hr;
    return LoadObject(child.put(), IID_IUnknown, stream);
  }
  HRESULT Save(IStream* stream, BOOL clearDirty) override {
    HRESULT hr = ZyqStreamWrite(stream, &number, sizeof number);
    if (SUCCEEDED(hr)) hr = text.Write(stream);
    if (SUCCEEDED(hr)) hr = SaveObject(child.get(), stream, clearDirty);
    if (SUCCEEDED(hr) && clearDirty) dirty = false;
    return hr;
  }
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

  int32_t number = 0;
  String text;
  ComPtr<IUnknown> child;
  bool dirty = true;
  static inline std::atomic<int> live{0};

 private:
  ~TestValue() override { --live; }
  bool Answers(REFIID riid) const override { return riid == IID_IPersist; }
  bool shortReader_;
};

class TestValueFactory final : public zyqtest::TestObject<IClassFactory> {
 public:
  explicit TestValueFactory(bool shortReader) : shortReader_(shortReader) {}
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* value = new TestValue(shortReader_);
    HRESULT hr = value->QueryInterface(riid, object);
    value->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  bool shortReader_;
};

// Registers both test classes for the life of the object.
class TestClassRegistration {
 public:
  TestClassRegistration() {
    result = Register(CLSID_TestValue, false, &valueCookie_);
    if (SUCCEEDED(result)) result = Register(CLSID_TestShortReader, true, &shortCookie_);
  }
  HRESULT result = E_FAIL;
  ~TestClassRegistration() {
    CoRevokeClassObject(valueCookie_);
    CoRevokeClassObject(shortCookie_);
  }

 private:
  static HRESULT Register(REFCLSID clsid, bool shortReader, DWORD* cookie) {
    auto factory = ComPtr<IClassFactory>::Adopt(new TestValueFactory(shortReader));
    return CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                 cookie);
  }
  DWORD valueCookie_ = 0;
  DWORD shortCookie_ = 0;
};
