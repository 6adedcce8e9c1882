// The fixture of the name-object tests: a temporary registry with the value and XML libraries
// registered, the name classes registered in the process by class identifier, the recording
// workspace factories, and helpers that persist an object to a stream or XML and read it back.
#pragma once
#include <gtest/gtest.h>
#include <interfaces/geodatabase/names.h>
#include <interfaces/objects/property_set.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>
#include <test_support/persisted_forms.h>
#include <test_support/component_registration.h>
#include <test_support/recording_workspace.h>
#include <test_support/temp_registry.h>

#include <memory>
#include <string>
#include <vector>

// The IUnknown of the tests' own counted doubles: the class gives `void* Find(REFIID)` and a
// `ULONG count_ = 1` member.
#define NAME_TEST_COUNTED_UNKNOWN                               \
  HRESULT QueryInterface(REFIID riid, void** object) override { \
    *object = Find(riid);                                       \
    if (!*object) return E_NOINTERFACE;                         \
    AddRef();                                                   \
    return S_OK;                                                \
  }                                                             \
  ULONG AddRef() override { return ++count_; }                  \
  ULONG Release() override {                                    \
    ULONG left = --count_;                                      \
    if (!left) delete this;                                     \
    return left;                                                \
  }

namespace recordkit {

class NameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  template <class I>
  static ComPtr<I> New(REFCLSID clsid) {
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<I>(), object.put_void()),
              S_OK);
    return object;
  }

  // A workspace name of a recording factory (the database one when asked), with a path and
  // connection properties, either of which may be absent.
  ComPtr<IWorkspaceName> NewWorkspaceName(bool database, const wchar_t* path,
                                          IPropertySet* properties);

  // The object's stream form; `result` receives Save's answer.
  static std::string Saved(IUnknown* object, HRESULT* result = nullptr);
  // A new object of the class loaded from the bytes; `result` receives Load's answer.
  template <class I>
  static ComPtr<I> Loaded(REFCLSID clsid, const std::string& bytes, HRESULT* result) {
    ComPtr<IPersistStream> persist = New<IPersistStream>(clsid);
    *result = persist->Load(test_support::StreamOf(bytes).get());
    return QueryAs<I>(persist.get());
  }
  static std::string WriteXml(IUnknown* object, HRESULT* result) {
    return test_support::WriteXmlText(object, result);
  }
  static HRESULT ReadXml(const std::string& text, ComPtr<IUnknown>* object) {
    return test_support::ReadXmlText(text, object);
  }

  static std::wstring Text(BSTR text) {
    return text ? std::wstring(text, SysStringLen(text)) : L"";
  }

  test_support::RecordingWorkspaces& workspaces() { return *workspaces_; }

 private:
  std::unique_ptr<test_support::TempRegistry> registry_;
  std::unique_ptr<test_support::ProcessComponentTable> classes_;
  std::unique_ptr<test_support::RecordingWorkspaces> workspaces_;
};

}  // namespace recordkit
