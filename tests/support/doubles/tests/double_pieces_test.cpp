// The pieces the test doubles are built from: the counted IUnknown, the out-parameter answers and
// the fixed workspace property.
#include <gtest/gtest.h>

#include <platform/com_ptr.h>
#include <platform/connpt.h>
#include <test_support/double_unknown.h>
#include <test_support/fixed_workspace_property.h>
#include <test_support/out_value.h>

#include <string>

namespace test_support {
namespace {

// A double of two interfaces whose second one is answered only while `offersContainer` is set.
class Probe final : public DoubleUnknown<IClassFactory, IConnectionPointContainer> {
 public:
  explicit Probe(int* destroyed) : destroyed_(destroyed) {}
  bool offersContainer = true;

  HRESULT CreateInstance(IUnknown*, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT LockServer(BOOL) override { return E_NOTIMPL; }
  HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT FindConnectionPoint(REFIID, IConnectionPoint**) override { return E_NOTIMPL; }

 private:
  ~Probe() override { ++*destroyed_; }
  void* Offered(REFIID riid) override {
    if (riid == IID_IConnectionPointContainer && !offersContainer) return nullptr;
    return InterfaceOf<IClassFactory, IConnectionPointContainer>(this, riid);
  }
  int* destroyed_;
};

TEST(DoubleUnknownTest, AnswersEachInterfaceAtItsOwnAddressWithAReference) {
  int destroyed = 0;
  auto* probe = new Probe(&destroyed);
  void* unknown = nullptr;
  void* factory = nullptr;
  void* container = nullptr;
  ASSERT_EQ(probe->QueryInterface(IID_IUnknown, &unknown), S_OK);
  ASSERT_EQ(probe->QueryInterface(IID_IClassFactory, &factory), S_OK);
  ASSERT_EQ(probe->QueryInterface(IID_IConnectionPointContainer, &container), S_OK);
  // The identity is the first interface listed; each interface is the object seen through it.
  EXPECT_EQ(unknown, static_cast<IClassFactory*>(probe));
  EXPECT_EQ(factory, static_cast<IClassFactory*>(probe));
  EXPECT_EQ(container, static_cast<IConnectionPointContainer*>(probe));
  EXPECT_NE(container, factory);
  // Three answers took three references on top of the creator's.
  EXPECT_EQ(static_cast<IConnectionPointContainer*>(container)->Release(), 3u);
  EXPECT_EQ(static_cast<IClassFactory*>(factory)->Release(), 2u);
  EXPECT_EQ(static_cast<IUnknown*>(unknown)->Release(), 1u);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

TEST(DoubleUnknownTest, RefusalsClearTheOutValueAndTakeNoReference) {
  int destroyed = 0;
  auto* probe = new Probe(&destroyed);
  probe->offersContainer = false;
  struct Case {
    const IID* iid;
    const char* what;
  };
  for (const Case& c : {Case{&IID_IConnectionPointContainer, "withheld"},
                        Case{&IID_IConnectionPoint, "not listed"}}) {
    SCOPED_TRACE(c.what);
    void* object = probe;
    EXPECT_EQ(probe->QueryInterface(*c.iid, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
  }
  EXPECT_EQ(probe->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(probe->AddRef(), 2u);
  EXPECT_EQ(probe->Release(), 1u);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

TEST(OutValueTest, WritesTheAnswerOrRefusesANullOutParameter) {
  LONG number = 0;
  EXPECT_EQ(OutValue(&number, 42), S_OK);
  EXPECT_EQ(number, 42);
  EXPECT_EQ(OutValue(static_cast<LONG*>(nullptr), 42), E_POINTER);

  VARIANT_BOOL flag = VARIANT_FALSE;
  EXPECT_EQ(OutFlag(&flag, true), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(OutFlag(&flag, false), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(OutFlag(nullptr, true), E_POINTER);

  BSTR text = nullptr;
  EXPECT_EQ(OutText(&text, std::wstring(L"a\0b", 3)), S_OK);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::wstring(text, SysStringLen(text)), std::wstring(L"a\0b", 3));
  SysFreeString(text);
  EXPECT_EQ(OutText(nullptr, L"x"), E_POINTER);
}

TEST(FixedWorkspacePropertyTest, AnswersItsValueAndRefusesEveryChange) {
  struct Case {
    ComPtr<IWorkspaceProperty> property;
    VARTYPE type;
    LONG value;
  };
  Case cases[] = {
      {ComPtr<IWorkspaceProperty>::Adopt(FixedWorkspaceProperty::Integer(250)), VT_I4, 250},
      {ComPtr<IWorkspaceProperty>::Adopt(FixedWorkspaceProperty::Boolean(true)), VT_BOOL,
       VARIANT_TRUE},
      {ComPtr<IWorkspaceProperty>::Adopt(FixedWorkspaceProperty::Boolean(false)), VT_BOOL,
       VARIANT_FALSE},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.value);
    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(c.property->get_PropertyValue(&value), S_OK);
    ASSERT_EQ(value.vt, c.type);
    EXPECT_EQ(c.type == VT_I4 ? value.lVal : LONG{value.boolVal}, c.value);
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(c.property->get_IsReadOnly(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    flag = VARIANT_FALSE;
    EXPECT_EQ(c.property->get_IsSupported(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(c.property->put_PropertyValue(value), E_FAIL);
    EXPECT_EQ(c.property->put_IsReadOnly(VARIANT_FALSE), E_FAIL);
    EXPECT_EQ(c.property->put_IsSupported(VARIANT_FALSE), E_FAIL);
    EXPECT_EQ(c.property->get_PropertyValue(nullptr), E_POINTER);
    VariantClear(&value);
  }
}

}  // namespace
}  // namespace test_support
