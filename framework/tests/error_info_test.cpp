// Error information: messages by number and by text, chaining onto error records, and the
// debug-output lines of failed queries and creations.
#include <gtest/gtest.h>

#include <test_support/debug_capture.h>

#include "test_library.h"
#include "testlib/testlib_interfaces.h"
#include "unit_classes.h"

namespace framework {

namespace {

constexpr HRESULT kFailure = MakeHResult(0x80040F01u);
constexpr HRESULT kSecond = MakeHResult(0x80040F02u);

class ErrorInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(library_.registered(), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_FrameworkTestReporter, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IFrameworkTestReporter, reporter_.put_void()),
              S_OK);
    SetErrorInfo(0, nullptr);
  }
  void TearDown() override {
    SetErrorInfo(0, nullptr);
    reporter_ = nullptr;
  }

  static ComPtr<IErrorInfo> TakeError() {
    ComPtr<IErrorInfo> info;
    GetErrorInfo(0, info.put());
    return info;
  }
  static std::wstring Text(HRESULT (IErrorInfo::*get)(BSTR*), IErrorInfo* info) {
    BString text;
    (info->*get)(&text);
    return text.get() ? std::wstring(text.get()) : L"<null>";
  }

  RegisteredTestLibrary library_;
  ComPtr<IFrameworkTestReporter> reporter_;
};

TEST_F(ErrorInfoTest, MessageByNumberFromTheStringTable) {
  EXPECT_EQ(reporter_->FailWithMessage(kFailure, kTestMessageFailed), kFailure);
  ComPtr<IErrorInfo> info = TakeError();
  ASSERT_TRUE(info);
  EXPECT_EQ(Text(&IErrorInfo::GetDescription, info.get()), L"The framework test failed as asked.");
  EXPECT_EQ(Text(&IErrorInfo::GetSource, info.get()), L"OvixFrameworkTest.Reporter");
  EXPECT_EQ(Text(&IErrorInfo::GetHelpFile, info.get()), L"frameworktest.hlp");
  GUID guid = GUID_NULL;
  info->GetGUID(&guid);
  EXPECT_EQ(guid, IID_IFrameworkTestReporter);
  DWORD context = 9;
  info->GetHelpContext(&context);
  EXPECT_EQ(context, 0u);
}

TEST_F(ErrorInfoTest, MissingOrEmptyMessageSetsNothing) {
  for (UINT id : {kTestMessageEmpty, kTestMessageMissing}) {
    EXPECT_EQ(reporter_->FailWithMessage(kFailure, id), kFailure);
    EXPECT_FALSE(TakeError()) << id;
  }
}

TEST_F(ErrorInfoTest, GivenTextIsSetEvenWhenEmpty) {
  for (const wchar_t* text : {L"Something precise went wrong.", L""}) {
    EXPECT_EQ(reporter_->FailWithText(kFailure, text), kFailure);
    ComPtr<IErrorInfo> info = TakeError();
    ASSERT_TRUE(info);
    EXPECT_EQ(Text(&IErrorInfo::GetDescription, info.get()), text);
    DWORD context = 0;
    info->GetHelpContext(&context);
    EXPECT_EQ(context, 7u);
  }
}

TEST_F(ErrorInfoTest, ChainingKeepsEarlierRecordsButNotAPlainError) {
  EXPECT_EQ(reporter_->Chain(kFailure, 1), kFailure);
  EXPECT_EQ(reporter_->Chain(kSecond, 2), kSecond);
  ComPtr<IErrorRecords> records = QueryAs<IErrorRecords>(TakeError().get());
  ASSERT_TRUE(records);
  ULONG count = 0;
  records->GetRecordCount(&count);
  ASSERT_EQ(count, 2u);
  ERRORINFO first{}, second{};
  records->GetBasicErrorInfo(0, &first);
  records->GetBasicErrorInfo(1, &second);
  EXPECT_EQ(first.hrError, kFailure);
  EXPECT_EQ(second.hrError, kSecond);
  EXPECT_EQ(second.clsid, CLSID_FrameworkTestLookupService);
  EXPECT_EQ(second.iid, IID_IFrameworkTestReporter);
  EXPECT_EQ(second.dwMinor, 0u);

  reporter_->FailWithText(kFailure, L"plain");
  reporter_->Chain(kSecond, 3);
  records = QueryAs<IErrorRecords>(TakeError().get());
  ASSERT_TRUE(records);
  records->GetRecordCount(&count);
  EXPECT_EQ(count, 1u);
}

// An error object that fails every query but IUnknown.
class BrokenErrorInfo final : public IErrorInfo {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IErrorInfo) {
      *object = static_cast<IErrorInfo*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_FAIL;
  }
  ULONG AddRef() override { return ++count; }
  ULONG Release() override { return --count; }
  HRESULT GetGUID(GUID*) override { return E_NOTIMPL; }
  HRESULT GetSource(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetDescription(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetHelpFile(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetHelpContext(DWORD*) override { return E_NOTIMPL; }
  ULONG count = 0;
};

TEST_F(ErrorInfoTest, FailedQueryForRecordsIsWrittenToDebugOutput) {
  BrokenErrorInfo broken;
  SetErrorInfo(0, &broken);
  test_support::DebugCapture capture;
  reporter_->Chain(kFailure, 1);
  std::wstring expected =
      L"QueryInterface on " + BracedId(IID_IErrorRecords) + L" failed: 80004005\n";
  EXPECT_EQ(capture.lines(), std::vector<std::wstring>{expected});
  ComPtr<IErrorRecords> records = QueryAs<IErrorRecords>(TakeError().get());
  EXPECT_TRUE(records);  // a new records object took the place of the broken error
  EXPECT_EQ(broken.count, 0u);
}

TEST_F(ErrorInfoTest, RecordsThatCannotBeCreatedLeaveTheEarlierErrorInPlace) {
  reporter_->FailWithText(kFailure, L"earlier");
  FailingFactory failing(E_FAIL);
  ProcessClass store(CLSID_OVIXExtendedErrorInfo, &failing);
  test_support::DebugCapture capture;
  EXPECT_EQ(reporter_->Chain(kSecond, 1), kSecond);
  std::wstring expected =
      L"CreateInstance of " + BracedId(CLSID_OVIXExtendedErrorInfo) + L" failed: 80004005\n";
  EXPECT_EQ(capture.lines(), std::vector<std::wstring>{expected});
  ComPtr<IErrorInfo> info = TakeError();
  ASSERT_TRUE(info);
  EXPECT_EQ(Text(&IErrorInfo::GetDescription, info.get()), L"earlier");
}

TEST(ErrorInfoWithoutProgIDTest, SourceIsNull) {
  auto* object = new UnitPlain(nullptr);
  EXPECT_EQ(object->Error(kFailure, L"no source", 0, IID_IFrameworkTestValue), kFailure);
  object->InternalRelease();
  ComPtr<IErrorInfo> info;
  GetErrorInfo(0, info.put());
  ASSERT_TRUE(info);
  BString source, description;
  info->GetSource(&source);
  info->GetDescription(&description);
  EXPECT_EQ(source.get(), nullptr);
  EXPECT_STREQ(description.get(), L"no source");
}

}  // namespace

}  // namespace framework
