// The geodatabase error object and its lookup service through the registry.
#include <gtest/gtest.h>

#include <ids/geodatabase/collections.h>
#include <interfaces/geodatabase/result_codes.h>

#include "error_test_support.h"
#include "errors/uid_value.h"
#include "recordkit_library.h"

namespace recordkit {

namespace {

class GeoDatabaseErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(library_.registered(), S_OK);
    error_ = Create<IGeoDatabaseErrorRecordsImpl>(CLSID_GeoDatabaseError);
    ASSERT_TRUE(error_);
  }
  void TearDown() override { error_ = nullptr; }

  HRESULT Add(const wchar_t* source, const wchar_t* description, DWORD lookupId = 0) {
    return error_->AddGeoDatabaseErrorRecord(E_FAIL, MakeUid(IID_IFieldArray).get(),
                                             BString(source), BString(description), lookupId);
  }
  std::wstring Description(LONG index, HRESULT* hr) {
    BString text;
    *hr = QueryAs<IErrorCollection>(error_.get())->get_ErrorDescription(index, &text);
    return text.get() ? text.get() : L"";
  }
  LONG Count() {
    LONG count = -1;
    QueryAs<IGeoDatabaseErrorRecords>(error_.get())->get_ErrorCount(&count);
    return count;
  }

  RegisteredRecordkit library_;
  ComPtr<IGeoDatabaseErrorRecordsImpl> error_;
};

TEST_F(GeoDatabaseErrorTest, GeneralInformationFollowsTheNewestRecord) {
  ComPtr<IErrorInfo> info = QueryAs<IErrorInfo>(error_.get());
  ASSERT_TRUE(info);
  BString text;
  ASSERT_EQ(info->GetDescription(&text), S_OK);
  EXPECT_EQ(text.length(), 0u);
  EXPECT_EQ(Count(), 0);

  ASSERT_EQ(Add(L"S", L"D", 7), S_OK);
  ASSERT_EQ(info->GetSource(&text), S_OK);
  EXPECT_STREQ(text.get(), L"S");
  ASSERT_EQ(info->GetDescription(&text), S_OK);
  EXPECT_STREQ(text.get(), L"D");
  DWORD context = 0;
  ASSERT_EQ(info->GetHelpContext(&context), S_OK);
  EXPECT_EQ(context, 7u);
  GUID guid = GUID_NULL;
  ASSERT_EQ(info->GetGUID(&guid), S_OK);
  EXPECT_EQ(guid, IID_IFieldArray);

  ASSERT_EQ(Add(L"S2", L"D2"), S_OK);
  ASSERT_EQ(info->GetDescription(&text), S_OK);
  EXPECT_STREQ(text.get(), L"D2");
  EXPECT_EQ(Count(), 2);
  HRESULT hr = E_FAIL;
  EXPECT_EQ(Description(0, &hr), L"D");
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(Description(1, &hr), L"D2");
  EXPECT_EQ(hr, S_OK);
}

TEST_F(GeoDatabaseErrorTest, RecordsCarryTheirTextsAsTwoParameters) {
  ASSERT_EQ(Add(L"source", L"description", 3), S_OK);
  ComPtr<IErrorRecords> records = QueryAs<IErrorRecords>(error_.get());
  DISPPARAMS params{};
  ASSERT_EQ(records->GetErrorParameters(0, &params), S_OK);
  ASSERT_EQ(params.cArgs, 2u);
  EXPECT_EQ(params.cNamedArgs, 0u);
  EXPECT_STREQ(params.rgvarg[0].bstrVal, L"description");
  EXPECT_STREQ(params.rgvarg[1].bstrVal, L"source");
  for (UINT i = 0; i < params.cArgs; ++i) VariantClear(&params.rgvarg[i]);
  CoTaskMemFree(params.rgvarg);
  CoTaskMemFree(params.rgdispidNamedArgs);
  ERRORINFO basic{};
  ASSERT_EQ(records->GetBasicErrorInfo(0, &basic), S_OK);
  EXPECT_EQ(basic.clsid, CLSID_GeoDatabaseELS);
  EXPECT_EQ(basic.dwMinor, 0u);
  EXPECT_EQ(basic.dispid, 0);

  ASSERT_EQ(
      error_->AddOtherErrorRecord(E_FAIL, MakeUid(CLSID_FieldArray).get(),
                                  MakeUid(IID_IRecordArray).get(), BString(L"S"), BString(L"D"), 0),
      S_OK);
  ASSERT_EQ(records->GetBasicErrorInfo(1, &basic), S_OK);
  EXPECT_EQ(basic.clsid, CLSID_FieldArray);
  EXPECT_EQ(basic.iid, IID_IRecordArray);
}

TEST_F(GeoDatabaseErrorTest, DescriptionsRefuseNegativeIndexesAndNullOutputs) {
  ASSERT_EQ(Add(L"S", L"D"), S_OK);
  HRESULT hr = S_OK;
  Description(-1, &hr);
  EXPECT_EQ(hr, GDB_E_INDEX_OUT_OF_RANGE);
  ComPtr<IErrorCollection> collection = QueryAs<IErrorCollection>(error_.get());
  EXPECT_EQ(collection->get_ErrorDescription(-1, nullptr), E_POINTER);
  EXPECT_EQ(collection->get_ErrorCount(nullptr), E_POINTER);
  // Past the last record the store's own answer comes back.
  Description(5, &hr);
  EXPECT_TRUE(FAILED(hr));
}

TEST(GeoDatabaseELSTest, ParametersMustBeTwoTexts) {
  RegisteredRecordkit library;
  ASSERT_EQ(library.registered(), S_OK);
  ComPtr<IErrorLookup> lookup = Create<IErrorLookup>(CLSID_GeoDatabaseELS);
  ASSERT_TRUE(lookup);
  BString description(L"description"), source(L"source");
  VARIANT texts[2];
  texts[0].vt = VT_BSTR;
  texts[0].bstrVal = description;
  texts[1].vt = VT_BSTR;
  texts[1].bstrVal = source;
  VARIANT mixed[2];
  mixed[0].vt = VT_I4;
  mixed[0].lVal = 0x1234;
  mixed[1] = texts[1];
  DISPPARAMS good{texts, nullptr, 2, 0};
  DISPPARAMS one{texts, nullptr, 1, 0};
  DISPPARAMS integer{mixed, nullptr, 2, 0};
  DISPPARAMS noArray{nullptr, nullptr, 2, 0};
  const HRESULT bad = GDB_E_BAD_RECORD_PARAMETERS;
  struct Case {
    DISPPARAMS* params;
    bool outputs;
    HRESULT expected;
  };
  const Case cases[] = {{&good, true, S_OK},   {nullptr, true, bad},  {&one, true, bad},
                        {&integer, true, bad}, {&noArray, true, bad}, {nullptr, false, E_POINTER}};
  for (const Case& c : cases) {
    BString gotSource, gotDescription;
    HRESULT hr =
        c.outputs ? lookup->GetErrorDescription(E_FAIL, 0, c.params, 0, &gotSource, &gotDescription)
                  : lookup->GetErrorDescription(E_FAIL, 0, c.params, 0, nullptr, &gotDescription);
    EXPECT_EQ(hr, c.expected);
    if (hr == S_OK) {
      EXPECT_STREQ(gotSource.get(), L"source");
      EXPECT_STREQ(gotDescription.get(), L"description");
    }
  }
  BString helpFile;
  DWORD context = 0;
  EXPECT_EQ(lookup->GetHelpInfo(E_FAIL, 7, 0, &helpFile, &context), S_OK);
  EXPECT_EQ(context, 7u);
  EXPECT_FALSE(helpFile.empty());
  EXPECT_EQ(lookup->GetHelpInfo(E_FAIL, 7, 0, nullptr, &context), E_POINTER);
  EXPECT_EQ(lookup->ReleaseErrors(99), S_OK);
}

}  // namespace

}  // namespace recordkit
