#include <atomic>
#include <string>

#include <ids/objects/uid.h>
#include <interfaces/geodatabase/gp_value.h>
#include <interfaces/objects/gp_coded_values.h>
#include <zyqcore/variant.h>

#include "objects_fixture.h"

namespace {

// A geoprocessing value shown as a fixed text, as a field shows its name.
class TextValue final : public IGPValue {
 public:
  explicit TextValue(const wchar_t* text) : text_(text) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IGPValue) return E_NOINTERFACE;
    *object = static_cast<IGPValue*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }
  HRESULT GetAsText(BSTR* text) override {
    if (!text) return E_POINTER;
    *text = SysAllocString(text_.c_str());
    return S_OK;
  }
  // The choice list reads only the text.
  HRESULT get_DataType(IGPDataType**) override { return E_NOTIMPL; }
  HRESULT IsEmpty(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT Empty() override { return E_NOTIMPL; }
  HRESULT SetAsText(BSTR, IGPMessage**) override { return E_NOTIMPL; }

 private:
  ~TextValue() = default;
  std::wstring text_;
  std::atomic<ULONG> refs_{1};
};

class ChoiceListTest : public ObjectsTest {
 protected:
  // An object array of the values (nullptr for a null entry).
  ComPtr<IArray> Values(std::initializer_list<const wchar_t*> texts) {
    ComPtr<IArray> array = New<IArray>(CLSID_Array);
    for (const wchar_t* text : texts) {
      ComPtr<IGPValue> value =
          text ? ComPtr<IGPValue>::Adopt(new TextValue(text)) : ComPtr<IGPValue>();
      EXPECT_EQ(array->Add(value.get()), S_OK);
    }
    return array;
  }

  // The list made by the class that the text form of its identifier names.
  ComPtr<IGPChoiceList> NewList() {
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(CLSIDFromString(L"{3e103003-9a7a-4cef-9e86-2f76fc3e58fa}", &clsid), S_OK);
    return New<IGPChoiceList>(clsid);
  }

  static std::vector<std::wstring> Codes(IGPCodedValueDomain* domain) {
    ComPtr<IGPCodedValues> codes = QueryAs<IGPCodedValues>(domain);
    EXPECT_TRUE(codes);
    std::vector<std::wstring> texts;
    LONG count = 0;
    if (!codes || FAILED(codes->get_CodeCount(&count))) return texts;
    for (LONG i = 0; i < count; ++i) {
      Variant code;
      BString name;
      EXPECT_EQ(codes->get_Code(i, &code), S_OK);
      EXPECT_EQ(codes->get_CodeName(i, &name), S_OK);
      EXPECT_EQ(code.vt, VT_BSTR);
      if (code.vt == VT_BSTR) {
        EXPECT_STREQ(code.bstrVal, name.get());
      }
      texts.emplace_back(name.get() ? name.get() : L"");
    }
    return texts;
  }
};

TEST_F(ChoiceListTest, OneCodePerDistinctTextInOrder) {
  ComPtr<IGPChoiceList> list = NewList();
  ASSERT_TRUE(list);
  ComPtr<IGPCodedValueDomain> choices;
  ASSERT_EQ(list->MakeChoiceList(Values({L"NAME", nullptr, L"AREA", L"NAME"}).get(), nullptr,
                                 choices.put()),
            S_OK);
  EXPECT_EQ(Codes(choices.get()), (std::vector<std::wstring>{L"NAME", L"AREA"}));
  EXPECT_TRUE(QueryAs<IGPDomain>(choices.get()));

  ASSERT_EQ(list->MakeChoiceList(nullptr, nullptr, choices.put()), S_OK);
  EXPECT_TRUE(Codes(choices.get()).empty());
}

TEST_F(ChoiceListTest, ACodedValueDomainNarrowsTheChoices) {
  ComPtr<IGPChoiceList> list = NewList();
  ASSERT_TRUE(list);
  ComPtr<IGPCodedValueDomain> allowed, choices;
  ASSERT_EQ(list->MakeChoiceList(Values({L"AREA", L"LENGTH"}).get(), nullptr, allowed.put()), S_OK);
  ASSERT_EQ(list->MakeChoiceList(Values({L"NAME", L"LENGTH", L"AREA"}).get(), allowed.get(),
                                 choices.put()),
            S_OK);
  EXPECT_EQ(Codes(choices.get()), (std::vector<std::wstring>{L"LENGTH", L"AREA"}));
}

TEST_F(ChoiceListTest, EntriesThatAreNoValuesAndMissingOutputsFail) {
  ComPtr<IGPChoiceList> list = NewList();
  ComPtr<IArray> values = Values({L"NAME"});
  ComPtr<IUnknown> notAValue = New<IUnknown>(CLSID_UID);
  ASSERT_TRUE(list && values && notAValue);
  ASSERT_EQ(values->Add(notAValue.get()), S_OK);
  IGPCodedValueDomain* choices = reinterpret_cast<IGPCodedValueDomain*>(1);
  EXPECT_EQ(list->MakeChoiceList(values.get(), nullptr, &choices), E_INVALIDARG);
  EXPECT_EQ(choices, nullptr);
  EXPECT_EQ(list->MakeChoiceList(values.get(), nullptr, nullptr), E_POINTER);
}

}  // namespace
