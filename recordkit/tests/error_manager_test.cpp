// The error manager through the registry: messages of the geodatabase codes, chaining onto the
// thread's error information (taking over what was there), and clearing it.
#include <gtest/gtest.h>

#include <string>

#include <ids/geodatabase/collections.h>
#include <ids/geodatabase/workspaces.h>
#include <interfaces/geodatabase/result_codes.h>
#include <platform/testing.h>
#include <recordkitlib/recordkit_util.h>
#include <test_support/process_class.h>

#include "error_test_support.h"
#include "failing_allocations.h"
#include "recordkit_library.h"

namespace recordkit {

namespace {

// The codes that have a message, as ranges with both ends included.
constexpr std::pair<uint32_t, uint32_t> kMessageRanges[] = {
    {0x80004001, 0x80004005}, {0x8000FFFF, 0x8000FFFF}, {0x80040154, 0x80040154},
    {0x80040201, 0x8004022B}, {0x8004022D, 0x80040230}, {0x80040251, 0x8004026A},
    {0x80040301, 0x80040315}, {0x80040351, 0x80040364}, {0x80040401, 0x80040419},
    {0x80040451, 0x80040451}, {0x80040501, 0x80040513}, {0x80040551, 0x8004055E},
    {0x80040560, 0x80040569}, {0x8004056C, 0x80040575}, {0x80040601, 0x80040602},
    {0x80040651, 0x80040660}, {0x80040701, 0x80040708}, {0x80040751, 0x80040754},
    {0x80040801, 0x80040805}, {0x80040851, 0x8004085A}, {0x80040901, 0x80040907},
    {0x80040909, 0x8004090A}, {0x80040951, 0x80040958}, {0x80041001, 0x80041019},
    {0x80041051, 0x80041053}, {0x80041055, 0x80041055}, {0x80041101, 0x80041115},
    {0x80041151, 0x80041153}, {0x80041201, 0x80041211}, {0x80041251, 0x80041253},
    {0x80041301, 0x80041303}, {0x80041351, 0x80041358}, {0x80041801, 0x80041802},
    {0x80041851, 0x80041852}, {0x80041901, 0x80041901}, {0x80041951, 0x80041968},
    {0x8004196A, 0x80041973}, {0x80041975, 0x8004197B}, {0x8004197D, 0x80041980},
    {0x80041982, 0x80041991}, {0x80042102, 0x80042103}, {0x80042151, 0x8004215D},
    {0x8004215F, 0x8004216A}, {0x8004216C, 0x8004217F}, {0x80042251, 0x80042279},
    {0x8004227B, 0x800422A0}, {0x800422A2, 0x800422A5}, {0x800422A7, 0x800422E4},
    {0x80042501, 0x80042502}, {0x80042601, 0x80042611}, {0x80042701, 0x80042701},
    {0x80042801, 0x80042811}, {0x80042851, 0x8004285E}, {0x80042901, 0x80042908},
    {0x80042951, 0x80042959}, {0x8004295B, 0x80042962}, {0x80043001, 0x80043007},
    {0x80043009, 0x80043018}, {0x80070005, 0x80070005}, {0x8007000E, 0x8007000E},
    {0x80070057, 0x80070057},
};

bool HasMessage(uint32_t code) {
  for (auto [lo, hi] : kMessageRanges) {
    if (code >= lo && code <= hi) return true;
  }
  return false;
}

class ErrorManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(library_.registered(), S_OK);
    SetErrorInfo(0, nullptr);
    manager_ = Create<IFDOErrorManager>(CLSID_FdoErrorManager);
    ASSERT_TRUE(manager_);
  }
  void TearDown() override {
    SetErrorInfo(0, nullptr);
    manager_ = nullptr;
  }

  std::wstring Message(uint32_t code, HRESULT* hr) {
    BString message;
    *hr = manager_->GetErrorMessage(static_cast<HRESULT>(code), &message);
    return message.get() ? std::wstring(message.get()) : std::wstring();
  }

  RegisteredRecordkit library_;
  ComPtr<IFDOErrorManager> manager_;
};

TEST_F(ErrorManagerTest, EveryCodeOfTheTableHasAMessageAndItsNeighboursOutsideDoNot) {
  for (auto [lo, hi] : kMessageRanges) {
    for (uint32_t code = lo; code <= hi; ++code) {
      HRESULT hr = E_FAIL;
      EXPECT_FALSE(Message(code, &hr).empty()) << std::hex << code;
      EXPECT_EQ(hr, S_OK) << std::hex << code;
    }
    for (uint32_t outside : {lo - 1, hi + 1}) {
      if (HasMessage(outside)) continue;
      BString message(L"stale");
      EXPECT_EQ(manager_->GetErrorMessage(static_cast<HRESULT>(outside), &message), S_FALSE)
          << std::hex << outside;
      EXPECT_EQ(message.get(), nullptr);
    }
  }
  EXPECT_EQ(manager_->GetErrorMessage(E_FAIL, nullptr), E_POINTER);
}

// The named geodatabase codes are where their header says: those it puts in the error table have a
// message there and the others have none, so that a wrong value in the generator's name table
// fails.
TEST_F(ErrorManagerTest, NamedResultCodesAreInTheErrorTableAsTheirHeaderSays) {
  for (const GeodatabaseResultCode& named : kGeodatabaseResultCodes) {
    BString message(L"stale");
    const HRESULT hr = manager_->GetErrorMessage(named.code, &message);
    if (named.inErrorTable) {
      EXPECT_EQ(hr, S_OK) << named.name;
      EXPECT_TRUE(message.get() && *message.get()) << named.name;
    } else {
      EXPECT_EQ(hr, S_FALSE) << named.name;
      EXPECT_EQ(message.get(), nullptr) << named.name;
    }
  }
}

TEST_F(ErrorManagerTest, CommonCodesTakeTheirNumberedMessages) {
  HMODULE module =
      LoadLibraryW(test_support::Widen(test_support::LibraryPath("ovix_recordkit")).c_str());
  ASSERT_TRUE(module);
  const std::pair<uint32_t, UINT> common[] = {
      {0x80004005, 694}, {0x80070057, 791}, {0x80004001, 829}, {0x8007000E, 848},
      {0x80004003, 850}, {0x80004002, 823}, {0x8000FFFF, 930}, {0x80070005, 603},
      {0x80004004, 601}, {0x80040154, 982}};
  for (auto [code, number] : common) {
    wchar_t text[256] = {};
    ASSERT_GT(LoadStringW(module, number, text, 256), 0) << number;
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Message(code, &hr), text) << std::hex << code;
  }
  FreeLibrary(module);
}

TEST_F(ErrorManagerTest, PairedCodesShareOneMessageAndOthersDiffer) {
  const std::pair<uint32_t, uint32_t> shared[] = {
      {0x80041055, 0x8004217B}, {0x8004040B, 0x80041356}, {0x8004217D, 0x8004026A},
      {0x80040415, 0x800422B9}, {0x800422CE, 0x80043017}, {0x80040362, 0x8004198F}};
  HRESULT hr = S_OK;
  for (auto [a, b] : shared) EXPECT_EQ(Message(a, &hr), Message(b, &hr)) << std::hex << a;
  EXPECT_NE(Message(0x80041055, &hr), Message(0x80041053, &hr));
  EXPECT_NE(Message(0x80004005, &hr), Message(0x80070057, &hr));
}

TEST_F(ErrorManagerTest, ChainErrorLeavesOneGeodatabaseRecordOnACleanThread) {
  const HRESULT unknown = static_cast<HRESULT>(0x80040200u);
  EXPECT_EQ(manager_->ChainError(unknown, &IID_IFieldArray, nullptr), unknown);
  ComPtr<IErrorInfo> error = TakeThreadError();
  ASSERT_TRUE(error);
  ComPtr<IGeoDatabaseErrorRecords> records = QueryAs<IGeoDatabaseErrorRecords>(error.get());
  ASSERT_TRUE(records);
  std::vector<RecordView> views = ReadRecords(error.get());
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].code, unknown);
  EXPECT_EQ(views[0].iid, IID_IFieldArray);
  EXPECT_EQ(views[0].lookup, CLSID_GeoDatabaseELS);
  EXPECT_EQ(views[0].source, L"OVIX GeoDatabase");
  EXPECT_EQ(views[0].description, L"FDO error: -2147220992");
  EXPECT_EQ(views[0].helpContext, 0u);
  BString description;
  ASSERT_EQ(error->GetDescription(&description), S_OK);
  EXPECT_STREQ(description.get(), L"FDO error: -2147220992");
}

TEST_F(ErrorManagerTest, DetailTextIsAppendedInBracketsWhenNotEmpty) {
  HRESULT hr = S_OK;
  std::wstring message = Message(GDB_E_DATASET_NOT_FOUND, &hr);
  ASSERT_EQ(hr, S_OK);
  struct Case {
    const wchar_t* detail;
    std::wstring expected;
  };
  const Case cases[] = {{nullptr, message}, {L"", message}, {L"abc", message + L" [abc]"}};
  for (const Case& c : cases) {
    BString detail(c.detail);
    EXPECT_EQ(manager_->ChainError(GDB_E_DATASET_NOT_FOUND, &IID_IFieldArray, detail),
              GDB_E_DATASET_NOT_FOUND);
    std::vector<RecordView> views = ReadRecords(TakeThreadError().get());
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].description, c.expected);
  }
}

TEST_F(ErrorManagerTest, ChainingAppendsToTheSameObjectAndItTellsTheNewestFailure) {
  manager_->ChainError(E_FAIL, &IID_IFieldArray, nullptr);
  ComPtr<IErrorInfo> first = TakeThreadError();
  SetErrorInfo(0, first.get());
  manager_->ChainError(E_INVALIDARG, &IID_IRecordArray, nullptr);
  manager_->ChainOtherError(static_cast<HRESULT>(0x80040301u), nullptr, BString(L"Store"),
                            &IID_IFilterDefs, BString(L"own words"));
  ComPtr<IErrorInfo> error = TakeThreadError();
  EXPECT_EQ(error.get(), first.get());
  std::vector<RecordView> views = ReadRecords(error.get());
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[0].code, E_FAIL);
  EXPECT_EQ(views[1].code, E_INVALIDARG);
  EXPECT_EQ(views[1].iid, IID_IRecordArray);
  EXPECT_EQ(views[2].source, L"Store");
  EXPECT_EQ(views[2].description, L"own words");
  EXPECT_EQ(views[2].lookup, CLSID_GeoDatabaseELS);
  BString description;
  ASSERT_EQ(error->GetDescription(&description), S_OK);
  EXPECT_STREQ(description.get(), L"own words");
}

TEST_F(ErrorManagerTest, ChainOtherErrorNamesTheGivenLookupService) {
  manager_->ChainOtherError(E_FAIL, &CLSID_GeoDatabaseELS, BString(L"S"), &IID_IFieldArray,
                            BString(L"D"));
  manager_->ChainOtherError(E_FAIL, &CLSID_FieldArray, BString(L"S"), &IID_IFieldArray,
                            BString(L"D"));
  ComPtr<IErrorRecords> records = QueryAs<IErrorRecords>(TakeThreadError().get());
  ASSERT_TRUE(records);
  ERRORINFO basic{};
  ASSERT_EQ(records->GetBasicErrorInfo(1, &basic), S_OK);
  EXPECT_EQ(basic.clsid, CLSID_FieldArray);
  EXPECT_EQ(basic.iid, IID_IFieldArray);
}

TEST_F(ErrorManagerTest, AnotherComponentsRecordsAreCopiedFirstInOrder) {
  ComPtr<IErrorRecords> foreign;
  ASSERT_EQ(CoCreateInstance(CLSID_OVIXExtendedErrorInfo, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IErrorRecords, foreign.put_void()),
            S_OK);
  const IID* iids[] = {&IID_IFieldArray, &IID_IRecordArray, &IID_IFilterDefs};
  for (int i = 0; i < 3; ++i) {
    BString description((L"D" + std::to_wstring(i)).c_str());
    BString source(L"Other");
    VARIANT args[2];
    args[0].vt = VT_BSTR;
    args[0].bstrVal = description;
    args[1].vt = VT_BSTR;
    args[1].bstrVal = source;
    DISPPARAMS params{args, nullptr, 2, 0};
    ERRORINFO info{E_FAIL - i, 0, CLSID_GeoDatabaseELS, *iids[i], 0};
    ASSERT_EQ(foreign->AddErrorRecord(&info, 40u + static_cast<DWORD>(i), &params, nullptr, 0),
              S_OK);
  }
  // A record whose lookup service cannot be found has no texts to copy and is left out.
  ERRORINFO lost{E_ABORT, 0, CLSID_GeoDatabase, IID_IFieldArray, 0};
  ASSERT_EQ(foreign->AddErrorRecord(&lost, 0, nullptr, nullptr, 0), S_OK);
  SetErrorInfo(0, QueryAs<IErrorInfo>(foreign.get()).get());

  manager_->ChainError(E_OUTOFMEMORY, &IID_IWorkspaceFieldInfos, nullptr);
  ComPtr<IErrorInfo> error = TakeThreadError();
  ASSERT_TRUE(QueryAs<IGeoDatabaseErrorRecordsImpl>(error.get()));
  std::vector<RecordView> views = ReadRecords(error.get());
  ASSERT_EQ(views.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(views[i].code, E_FAIL - i);
    EXPECT_EQ(views[i].iid, *iids[i]);
    EXPECT_EQ(views[i].description, L"D" + std::to_wstring(i));
    EXPECT_EQ(views[i].source, L"Other");
    EXPECT_EQ(views[i].helpContext, 40u + static_cast<DWORD>(i));
  }
  EXPECT_EQ(views[3].code, E_OUTOFMEMORY);
}

TEST_F(ErrorManagerTest, PlainErrorInformationBecomesTheFirstRecord) {
  ComPtr<ICreateErrorInfo> plain;
  ASSERT_EQ(CreateErrorInfo(plain.put()), S_OK);
  plain->SetDescription(BString(L"plain failure"));
  plain->SetSource(BString(L"Elsewhere"));
  plain->SetGUID(IID_IRecordArray);
  plain->SetHelpContext(12);
  SetErrorInfo(0, QueryAs<IErrorInfo>(plain.get()).get());

  manager_->ChainError(E_FAIL, &IID_IFieldArray, nullptr);
  std::vector<RecordView> views = ReadRecords(TakeThreadError().get());
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].code, GDB_E_PLAIN_ERROR_INFO);
  EXPECT_EQ(views[0].iid, IID_IRecordArray);
  EXPECT_EQ(views[0].description, L"plain failure");
  EXPECT_EQ(views[0].source, L"Elsewhere");
  EXPECT_EQ(views[0].helpContext, 12u);
}

TEST_F(ErrorManagerTest, ClearErrorsAndRefusedArguments) {
  manager_->ChainError(E_FAIL, &IID_IFieldArray, nullptr);
  EXPECT_EQ(manager_->ClearErrors(), S_OK);
  EXPECT_FALSE(TakeThreadError());

  // Without an interface identifier nothing is chained and the thread's error stays as it was.
  manager_->ChainError(E_FAIL, &IID_IFieldArray, nullptr);
  EXPECT_EQ(manager_->ChainError(E_ABORT, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(manager_->ChainOtherError(E_ABORT, nullptr, BString(L"S"), nullptr, BString(L"D")),
            E_POINTER);
  EXPECT_EQ(ReadRecords(TakeThreadError().get()).size(), 1u);
}

TEST_F(ErrorManagerTest, NoErrorObjectLeavesTheThreadWithoutErrorInformation) {
  ComPtr<ICreateErrorInfo> created;
  CreateErrorInfo(created.put());
  SetErrorInfo(0, QueryAs<IErrorInfo>(created.get()).get());
  test_support::FailingFactory failing(E_OUTOFMEMORY);
  test_support::ProcessClass blocked(CLSID_GeoDatabaseError, &failing);
  EXPECT_EQ(manager_->ChainError(E_ABORT, &IID_IFieldArray, nullptr), E_ABORT);
  EXPECT_FALSE(TakeThreadError());
}

TEST_F(ErrorManagerTest, ErrorObjectWithoutARecordsStoreFailsInsteadOfCrashing) {
  test_support::FailingFactory failing(E_OUTOFMEMORY);
  test_support::ProcessClass blocked(CLSID_OVIXExtendedErrorInfo, &failing);
  ComPtr<IGeoDatabaseErrorRecordsImpl> error =
      Create<IGeoDatabaseErrorRecordsImpl>(CLSID_GeoDatabaseError);
  ASSERT_TRUE(error);
  EXPECT_TRUE(
      FAILED(error->AddGeoDatabaseErrorRecord(E_FAIL, nullptr, BString(L"S"), BString(L"D"), 0)));
  ComPtr<IErrorCollection> collection = QueryAs<IErrorCollection>(error.get());
  LONG count = -1;
  EXPECT_EQ(collection->get_ErrorCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  BString description;
  EXPECT_TRUE(FAILED(collection->get_ErrorDescription(0, &description)));
  // The manager still answers the caller's code.
  EXPECT_EQ(manager_->ChainError(E_ABORT, &IID_IFieldArray, nullptr), E_ABORT);
}

TEST_F(ErrorManagerTest, TheCoreLibraryChainsThroughTheManager) {
  const HRESULT code = GDB_E_DATASET_NOT_FOUND;
  EXPECT_EQ(recordkitlib::RecordkitUtil::ChainError(code, IID_IFieldArray, L"detail"), code);
  std::vector<RecordView> views = ReadRecords(TakeThreadError().get());
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].iid, IID_IFieldArray);
  EXPECT_EQ(views[0].description.substr(views[0].description.size() - 9), L" [detail]");
  // Without the manager the code still comes back.
  test_support::FailingFactory failing(E_OUTOFMEMORY);
  test_support::ProcessClass blocked(CLSID_FdoErrorManager, &failing);
  EXPECT_EQ(recordkitlib::RecordkitUtil::ChainError(code, IID_IFieldArray), code);
  EXPECT_FALSE(TakeThreadError());
}

// The manager's own text (the message with its detail) is built in the language's memory, which
// the platform's fault injection does not reach; what it reaches (the message, the record's texts,
// the error object and the identifier objects) must still leave the caller's code as the answer
// and, whenever a record is added, the caller's code in it.
TEST_F(ErrorManagerTest, ChainErrorAnswersTheCallersCodeWhereverThePlatformHeapRunsOut) {
  const HRESULT code = GDB_E_DATASET_NOT_FOUND;
  HRESULT hr = S_OK;
  const std::wstring complete = Message(static_cast<uint32_t>(code), &hr) + L" [detail]";
  ASSERT_EQ(hr, S_OK);
  BString detail(L"detail");
  bool whole = false;
  for (LONG allowed = 0; allowed < 1000 && !whole; ++allowed) {
    SetErrorInfo(0, nullptr);
    PlatformFailHeapAllocationsAfter(allowed);
    hr = manager_->ChainError(code, &IID_IFieldArray, detail);
    PlatformFailHeapAllocationsAfter(-1);
    EXPECT_EQ(hr, code) << allowed;
    std::vector<RecordView> views = ReadRecords(TakeThreadError().get());
    ASSERT_LE(views.size(), 1u) << allowed;
    if (views.empty()) continue;
    EXPECT_EQ(views[0].code, code) << allowed;
    whole = views[0].description == complete && views[0].iid == IID_IFieldArray;
  }
  EXPECT_TRUE(whole);
}

// The manager's text (the message with its detail) grows in the language's heap. Wherever one
// allocation of a chaining fails, the call answers E_OUTOFMEMORY and adds no record, or answers the
// caller's code with the caller's code in its record; nothing is thrown out of it.
TEST_F(ErrorManagerTest, ChainErrorAnswersOutOfMemoryWhenItsTextCannotGrow) {
  const HRESULT code = GDB_E_DATASET_NOT_FOUND;
  BString detail(L"detail");
  bool outOfMemory = false;
  bool whole = false;
  for (long allowed = 0; allowed < 10000 && !whole; ++allowed) {
    SetErrorInfo(0, nullptr);
    FailLanguageAllocationAfter(allowed);
    HRESULT hr = manager_->ChainError(code, &IID_IFieldArray, detail);
    whole = !StopFailingLanguageAllocations();
    std::vector<RecordView> views = ReadRecords(TakeThreadError().get());
    if (hr == E_OUTOFMEMORY) {
      outOfMemory = true;
      EXPECT_TRUE(views.empty()) << allowed;
      continue;
    }
    ASSERT_EQ(hr, code) << allowed;
    ASSERT_LE(views.size(), 1u) << allowed;
    if (!views.empty()) {
      EXPECT_EQ(views[0].code, code) << allowed;
    }
  }
  EXPECT_TRUE(whole);
  EXPECT_TRUE(outOfMemory);
}

}  // namespace

}  // namespace recordkit
