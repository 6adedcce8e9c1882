#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/errorinfo.h>

#include "fixtures/stack_factory.h"
#include "fixtures/test_object.h"
#include "heap_fault_guard.h"

namespace {

constexpr CLSID kLookupService = {
    0x7E0A5D32u, 0x4B18u, 0x4C9Fu, {0xA6, 0x3B, 0x21, 0x58, 0xE9, 0x0C, 0x47, 0xD3}};
constexpr CLSID kUnregisteredService = {
    0x7E0A5D33u, 0x4B18u, 0x4C9Fu, {0xA6, 0x3B, 0x21, 0x58, 0xE9, 0x0C, 0x47, 0xD3}};
constexpr IID kFailingInterface = {
    0x19C4E8A0u, 0x2F6Bu, 0x4A71u, {0x9D, 0x05, 0xB3, 0x6E, 0x81, 0x2C, 0x5A, 0xF4}};

// An error lookup service that builds its texts from what the record carries: the code, the
// lookup identifier and the first parameter.
class LookupService final : public fixture::TestObject<IErrorLookup> {
 public:
  HRESULT GetErrorDescription(HRESULT error, DWORD lookupId, DISPPARAMS* params, LCID, BSTR* source,
                              BSTR* description) override {
    if (lookupId == kRefusedLookup) return E_FAIL;
    std::wstring text = L"error " + std::to_wstring(static_cast<uint32_t>(error)) + L" #" +
                        std::to_wstring(lookupId);
    if (params && params->cArgs > 0 && params->rgvarg[0].vt == VT_BSTR) {
      text += L" on ";
      text += params->rgvarg[0].bstrVal;
    }
    *source = SysAllocString(L"lookup.Service");
    *description = SysAllocString(text.c_str());
    return S_OK;
  }
  HRESULT GetHelpInfo(HRESULT, DWORD lookupId, LCID, BSTR* helpFile, DWORD* helpContext) override {
    *helpFile = SysAllocString((L"help" + std::to_wstring(lookupId) + L".chm").c_str());
    *helpContext = lookupId * 10;
    return S_OK;
  }
  HRESULT ReleaseErrors(DWORD) override { return S_OK; }

  static constexpr DWORD kRefusedLookup = 999;
};

// A fresh store, and the lookup service registered in the process for the test's life.
class ErrorRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoRegisterClassObject(kLookupService, &lookupFactory_, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie_),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_OVIXExtendedErrorInfo, nullptr, CLSCTX_ALL, IID_IErrorRecords,
                               records_.put_void()),
              S_OK);
  }
  void TearDown() override {
    records_ = nullptr;
    CoRevokeClassObject(cookie_);
    EXPECT_EQ(lookupFactory_.refs(), 0u);
  }

  HRESULT Add(HRESULT code, DWORD lookupId, const CLSID& service = kLookupService,
              DISPPARAMS* params = nullptr, IUnknown* custom = nullptr) {
    ERRORINFO info{code, 0, service, kFailingInterface, 0};
    return records_->AddErrorRecord(&info, lookupId, params, custom, 0);
  }

  fixture::StackFactory lookupFactory_{[] { return new LookupService(); }};
  DWORD cookie_ = 0;
  ComPtr<IErrorRecords> records_;
};

// Two parameters, a text and a number, the first named 4.
struct SampleParameters {
  SampleParameters() {
    VariantInit(&args[0]);
    args[0].vt = VT_BSTR;
    args[0].bstrVal = SysAllocString(L"Parcels");
    VariantInit(&args[1]);
    args[1].vt = VT_I4;
    args[1].lVal = 17;
  }
  ~SampleParameters() {
    VariantClear(&args[0]);
    VariantClear(&args[1]);
  }
  SampleParameters(const SampleParameters&) = delete;
  SampleParameters& operator=(const SampleParameters&) = delete;

  VARIANT args[2];
  DISPID names[1] = {4};
  DISPPARAMS params{args, names, 2, 1};
};

std::wstring Text(HRESULT (IErrorInfo::*get)(BSTR*), IErrorInfo* info) {
  BString text;
  EXPECT_EQ((info->*get)(&text), S_OK);
  return text.get() ? text.get() : L"<null>";
}

TEST_F(ErrorRecordsTest, RecordsKeepTheOrderTheyWereAddedIn) {
  ULONG count = 99;
  EXPECT_EQ(records_->GetRecordCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  const HRESULT codes[] = {E_FAIL, E_INVALIDARG, E_OUTOFMEMORY};
  for (DWORD i = 0; i < 3; ++i) ASSERT_EQ(Add(codes[i], i + 1), S_OK);
  EXPECT_EQ(records_->GetRecordCount(&count), S_OK);
  EXPECT_EQ(count, 3u);
  for (ULONG i = 0; i < 3; ++i) {
    ERRORINFO info{};
    ASSERT_EQ(records_->GetBasicErrorInfo(i, &info), S_OK);
    EXPECT_EQ(info.hrError, codes[i]);
    EXPECT_EQ(info.clsid, kLookupService);
    EXPECT_EQ(info.iid, kFailingInterface);
  }
}

TEST_F(ErrorRecordsTest, EachRecordIsResolvedThroughItsLookupService) {
  ASSERT_EQ(Add(E_FAIL, 1), S_OK);
  ASSERT_EQ(Add(E_INVALIDARG, 2), S_OK);
  for (ULONG record : {0u, 1u}) {
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(records_->GetErrorInfo(record, 0, info.put()), S_OK);
    HRESULT code = record == 0 ? E_FAIL : E_INVALIDARG;
    DWORD lookupId = record + 1;
    EXPECT_EQ(Text(&IErrorInfo::GetDescription, info.get()),
              L"error " + std::to_wstring(static_cast<uint32_t>(code)) + L" #" +
                  std::to_wstring(lookupId));
    EXPECT_EQ(Text(&IErrorInfo::GetSource, info.get()), L"lookup.Service");
    EXPECT_EQ(Text(&IErrorInfo::GetHelpFile, info.get()),
              L"help" + std::to_wstring(lookupId) + L".chm");
    DWORD context = 0;
    EXPECT_EQ(info->GetHelpContext(&context), S_OK);
    EXPECT_EQ(context, lookupId * 10);
    GUID guid = GUID_NULL;
    EXPECT_EQ(info->GetGUID(&guid), S_OK);
    EXPECT_EQ(guid, kFailingInterface);
  }

  // The store's own error information speaks for the newest record.
  ComPtr<IErrorInfo> own;
  ASSERT_EQ(records_.As(&own), S_OK);
  EXPECT_EQ(Text(&IErrorInfo::GetDescription, own.get()),
            L"error " + std::to_wstring(static_cast<uint32_t>(E_INVALIDARG)) + L" #2");
  DWORD context = 0;
  EXPECT_EQ(own->GetHelpContext(&context), S_OK);
  EXPECT_EQ(context, 20u);
  GUID guid = GUID_NULL;
  EXPECT_EQ(own->GetGUID(&guid), S_OK);
  EXPECT_EQ(guid, kFailingInterface);
}

TEST_F(ErrorRecordsTest, AServiceThatCannotResolveGivesItsFailure) {
  ASSERT_EQ(Add(E_FAIL, 1, kUnregisteredService), S_OK);
  ASSERT_EQ(Add(E_FAIL, LookupService::kRefusedLookup), S_OK);
  IErrorInfo* info = reinterpret_cast<IErrorInfo*>(this);
  EXPECT_EQ(records_->GetErrorInfo(0, 0, &info), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(records_->GetErrorInfo(1, 0, &info), E_FAIL);
  EXPECT_EQ(info, nullptr);
  ComPtr<IErrorInfo> own;
  ASSERT_EQ(records_.As(&own), S_OK);
  BString text;
  EXPECT_EQ(own->GetDescription(&text), E_FAIL);
}

TEST_F(ErrorRecordsTest, ParametersAreDeepCopiedBothWays) {
  SampleParameters sample;
  DISPPARAMS& params = sample.params;
  VARIANT* args = sample.args;
  ASSERT_EQ(Add(E_FAIL, 3, kLookupService, &params), S_OK);
  VariantClear(&args[0]);  // the caller's copy is gone; the record's stays

  ComPtr<IErrorInfo> info;
  ASSERT_EQ(records_->GetErrorInfo(0, 0, info.put()), S_OK);
  EXPECT_EQ(Text(&IErrorInfo::GetDescription, info.get()),
            L"error " + std::to_wstring(static_cast<uint32_t>(E_FAIL)) + L" #3 on Parcels");

  DISPPARAMS copy{};
  ASSERT_EQ(records_->GetErrorParameters(0, &copy), S_OK);
  ASSERT_EQ(copy.cArgs, 2u);
  ASSERT_EQ(copy.cNamedArgs, 1u);
  EXPECT_EQ(copy.rgdispidNamedArgs[0], 4);
  ASSERT_EQ(copy.rgvarg[0].vt, VT_BSTR);
  EXPECT_STREQ(copy.rgvarg[0].bstrVal, L"Parcels");
  EXPECT_EQ(copy.rgvarg[1].lVal, 17);
  // The copy is the caller's: changing it leaves the record alone.
  VariantClear(&copy.rgvarg[0]);
  VariantClear(&copy.rgvarg[1]);
  CoTaskMemFree(copy.rgvarg);
  CoTaskMemFree(copy.rgdispidNamedArgs);
  DISPPARAMS again{};
  ASSERT_EQ(records_->GetErrorParameters(0, &again), S_OK);
  EXPECT_STREQ(again.rgvarg[0].bstrVal, L"Parcels");
  for (UINT i = 0; i < again.cArgs; ++i) VariantClear(&again.rgvarg[i]);
  CoTaskMemFree(again.rgvarg);
  CoTaskMemFree(again.rgdispidNamedArgs);

  // A record without parameters gives an empty set.
  ASSERT_EQ(Add(E_FAIL, 4), S_OK);
  DISPPARAMS none{args, sample.names, 5, 5};
  ASSERT_EQ(records_->GetErrorParameters(1, &none), S_OK);
  EXPECT_EQ(none.cArgs, 0u);
  EXPECT_EQ(none.rgvarg, nullptr);
  EXPECT_EQ(none.rgdispidNamedArgs, nullptr);

  // Parameters that do not hold together are refused and add no record.
  DISPPARAMS noValues{nullptr, nullptr, 1, 0};
  DISPPARAMS moreNamesThanValues{args, sample.names, 1, 2};
  EXPECT_EQ(Add(E_FAIL, 5, kLookupService, &noValues), E_INVALIDARG);
  EXPECT_EQ(Add(E_FAIL, 5, kLookupService, &moreNamesThanValues), E_INVALIDARG);
  ULONG count = 0;
  records_->GetRecordCount(&count);
  EXPECT_EQ(count, 2u);
}

TEST_F(ErrorRecordsTest, CopiesThatRunOutOfMemoryLeaveNothingBehind) {
  SampleParameters sample;
  DISPPARAMS& params = sample.params;
  VARIANT* args = sample.args;
  {
    HeapFaultGuard noMemory(0);  // the string's copy fails
    EXPECT_EQ(Add(E_FAIL, 3, kLookupService, &params), E_OUTOFMEMORY);
  }
  ULONG count = 9;
  records_->GetRecordCount(&count);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(Add(E_FAIL, 3, kLookupService, &params), S_OK);
  VariantClear(&args[0]);

  // The caller's copy takes three allocations: the values, the names and the string.
  for (LONG allowed = 0; allowed <= 3; ++allowed) {
    DISPPARAMS copy{};
    HRESULT hr;
    {
      HeapFaultGuard faults(allowed);
      hr = records_->GetErrorParameters(0, &copy);
    }
    if (allowed < 3) {
      EXPECT_EQ(hr, E_OUTOFMEMORY) << allowed;
      EXPECT_EQ(copy.rgvarg, nullptr) << allowed;
      EXPECT_EQ(copy.cArgs, 0u) << allowed;
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_STREQ(copy.rgvarg[0].bstrVal, L"Parcels");
    for (UINT i = 0; i < copy.cArgs; ++i) VariantClear(&copy.rgvarg[i]);
    CoTaskMemFree(copy.rgvarg);
    CoTaskMemFree(copy.rgdispidNamedArgs);
  }
}

TEST_F(ErrorRecordsTest, CustomErrorObjectIsKeptAndQueried) {
  ComPtr<IErrorInfo> custom;
  {
    ComPtr<ICreateErrorInfo> created;
    ASSERT_EQ(CreateErrorInfo(created.put()), S_OK);
    ASSERT_EQ(created.As(&custom), S_OK);
  }
  ASSERT_EQ(Add(E_FAIL, 1, kLookupService, nullptr, custom.get()), S_OK);
  ASSERT_EQ(Add(E_FAIL, 2), S_OK);
  ComPtr<IUnknown> got;
  EXPECT_EQ(records_->GetCustomErrorObject(0, IID_IErrorInfo, got.put()), S_OK);
  EXPECT_EQ(static_cast<void*>(got.get()), static_cast<void*>(custom.get()));
  EXPECT_EQ(records_->GetCustomErrorObject(0, IID_IErrorRecords, got.put()), E_NOINTERFACE);
  EXPECT_EQ(got.get(), nullptr);
  EXPECT_EQ(records_->GetCustomErrorObject(1, IID_IUnknown, got.put()), S_OK);
  EXPECT_EQ(got.get(), nullptr);
}

TEST_F(ErrorRecordsTest, BadRecordNumbersAndArgumentsAreRefused) {
  ASSERT_EQ(Add(E_FAIL, 1), S_OK);
  ERRORINFO basic{};
  ComPtr<IUnknown> custom;
  ComPtr<IErrorInfo> info;
  DISPPARAMS params{};
  for (ULONG bad : {1u, 2u, 0xFFFFFFFFu}) {
    EXPECT_EQ(records_->GetBasicErrorInfo(bad, &basic), DISP_E_BADINDEX);
    EXPECT_EQ(records_->GetCustomErrorObject(bad, IID_IUnknown, custom.put()), DISP_E_BADINDEX);
    EXPECT_EQ(records_->GetErrorInfo(bad, 0, info.put()), DISP_E_BADINDEX);
    EXPECT_EQ(records_->GetErrorParameters(bad, &params), DISP_E_BADINDEX);
  }
  EXPECT_EQ(records_->AddErrorRecord(nullptr, 0, nullptr, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(records_->GetBasicErrorInfo(0, nullptr), E_INVALIDARG);
  EXPECT_EQ(records_->GetErrorInfo(0, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(records_->GetErrorParameters(0, nullptr), E_INVALIDARG);
  EXPECT_EQ(records_->GetRecordCount(nullptr), E_INVALIDARG);

  // The factory refuses aggregation.
  ComPtr<IUnknown> aggregated;
  EXPECT_EQ(CoCreateInstance(CLSID_OVIXExtendedErrorInfo, records_.get(), CLSCTX_ALL, IID_IUnknown,
                             aggregated.put_void()),
            CLASS_E_NOAGGREGATION);
}

TEST_F(ErrorRecordsTest, TheThreadCarriesTheStoreAsItsErrorObject) {
  ASSERT_EQ(Add(E_FAIL, 1), S_OK);
  ComPtr<IErrorInfo> asError;
  ASSERT_EQ(records_.As(&asError), S_OK);
  ASSERT_EQ(SetErrorInfo(0, asError.get()), S_OK);
  asError = nullptr;

  ComPtr<IErrorInfo> taken;
  ASSERT_EQ(GetErrorInfo(0, taken.put()), S_OK);
  ComPtr<IErrorRecords> chained = QueryAs<IErrorRecords>(taken.get());
  ASSERT_TRUE(chained);
  EXPECT_EQ(chained.get(), records_.get());
  ASSERT_EQ(Add(E_INVALIDARG, 2), S_OK);
  ULONG count = 0;
  chained->GetRecordCount(&count);
  EXPECT_EQ(count, 2u);
}

}  // namespace
