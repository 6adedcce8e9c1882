#include <gtest/gtest.h>

#include <thread>

#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/errorinfo.h>

#include "heap_fault_guard.h"

namespace {

constexpr GUID kInterface = {
    0x5B2E7C40u, 0x1D9Au, 0x4E63u, {0x8F, 0x0B, 0x6A, 0x21, 0xC7, 0x3D, 0x90, 0x4E}};

ComPtr<IErrorInfo> MakeError(const wchar_t* description) {
  ComPtr<ICreateErrorInfo> created;
  EXPECT_EQ(CreateErrorInfo(created.put()), S_OK);
  created->SetDescription(const_cast<LPOLESTR>(description));
  ComPtr<IErrorInfo> info;
  EXPECT_EQ(created.As(&info), S_OK);
  return info;
}

std::wstring DescriptionOf(IErrorInfo* info) {
  BString text;
  EXPECT_EQ(info->GetDescription(&text), S_OK);
  return text.get() ? text.get() : L"<null>";
}

// The reference count of an object, read without changing it.
ULONG CountOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

TEST(ErrorInfo, ErrorObjectKeepsWhatIsSet) {
  ComPtr<ICreateErrorInfo> created;
  ASSERT_EQ(CreateErrorInfo(created.put()), S_OK);
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(created.As(&info), S_OK);

  // A fresh object holds nothing.
  GUID guid = kInterface;
  BString text(L"stale");
  DWORD context = 9;
  EXPECT_EQ(info->GetGUID(&guid), S_OK);
  EXPECT_EQ(guid, GUID_NULL);
  EXPECT_EQ(info->GetSource(&text), S_OK);
  EXPECT_EQ(text.get(), nullptr);
  EXPECT_EQ(info->GetHelpContext(&context), S_OK);
  EXPECT_EQ(context, 0u);

  wchar_t source[] = L"fixtureLib.Widget";
  wchar_t description[] = L"The widget is broken";
  wchar_t helpFile[] = L"widget.chm";
  EXPECT_EQ(created->SetGUID(kInterface), S_OK);
  EXPECT_EQ(created->SetSource(source), S_OK);
  EXPECT_EQ(created->SetDescription(description), S_OK);
  EXPECT_EQ(created->SetHelpFile(helpFile), S_OK);
  EXPECT_EQ(created->SetHelpContext(42), S_OK);
  source[0] = L'X';  // the object keeps copies

  EXPECT_EQ(info->GetGUID(&guid), S_OK);
  EXPECT_EQ(guid, kInterface);
  EXPECT_EQ(info->GetSource(&text), S_OK);
  EXPECT_STREQ(text.get(), L"fixtureLib.Widget");
  EXPECT_EQ(DescriptionOf(info.get()), L"The widget is broken");
  EXPECT_EQ(info->GetHelpFile(&text), S_OK);
  EXPECT_STREQ(text.get(), L"widget.chm");
  EXPECT_EQ(info->GetHelpContext(&context), S_OK);
  EXPECT_EQ(context, 42u);

  // An empty text stays an empty text; null clears.
  wchar_t empty[] = L"";
  EXPECT_EQ(created->SetDescription(empty), S_OK);
  EXPECT_EQ(DescriptionOf(info.get()), L"");
  EXPECT_EQ(created->SetDescription(nullptr), S_OK);
  EXPECT_EQ(DescriptionOf(info.get()), L"<null>");

  ComPtr<IUnknown> unknown;
  EXPECT_EQ(info.As(&unknown), S_OK);
  EXPECT_EQ(QueryAs<IUnknown>(created.get()).get(), unknown.get());
  EXPECT_EQ(QueryAs<IErrorRecords>(info.get()).get(), nullptr);
  EXPECT_EQ(info->GetDescription(nullptr), E_POINTER);
  EXPECT_EQ(CreateErrorInfo(nullptr), E_POINTER);
}

TEST(ErrorInfo, TextsThatCannotBeCopiedAreReported) {
  ComPtr<ICreateErrorInfo> created;
  ASSERT_EQ(CreateErrorInfo(created.put()), S_OK);
  wchar_t text[] = L"kept";
  ASSERT_EQ(created->SetSource(text), S_OK);
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(created.As(&info), S_OK);
  HeapFaultGuard noMemory(0);
  wchar_t other[] = L"lost";
  EXPECT_EQ(created->SetSource(other), E_OUTOFMEMORY);
  EXPECT_EQ(created->SetDescription(other), E_OUTOFMEMORY);
  BSTR source = nullptr;
  EXPECT_EQ(info->GetSource(&source), E_OUTOFMEMORY);
  EXPECT_EQ(source, nullptr);
  // Without a text there is nothing to copy.
  EXPECT_EQ(info->GetDescription(&source), S_OK);
  EXPECT_EQ(source, nullptr);
  PlatformFailHeapAllocationsAfter(-1);
  EXPECT_EQ(info->GetSource(&source), S_OK);
  EXPECT_STREQ(source, L"kept");
  SysFreeString(source);
}

TEST(ErrorInfo, GetErrorInfoTakesAndClears) {
  IErrorInfo* taken = reinterpret_cast<IErrorInfo*>(&taken);
  EXPECT_EQ(GetErrorInfo(0, &taken), S_FALSE);
  EXPECT_EQ(taken, nullptr);

  ComPtr<IErrorInfo> error = MakeError(L"first");
  EXPECT_EQ(SetErrorInfo(0, error.get()), S_OK);
  EXPECT_EQ(CountOf(error.get()), 2u);  // the thread holds a reference

  ComPtr<IErrorInfo> got;
  EXPECT_EQ(GetErrorInfo(0, got.put()), S_OK);
  EXPECT_EQ(got.get(), error.get());
  EXPECT_EQ(CountOf(error.get()), 2u);  // handed over, not copied
  EXPECT_EQ(GetErrorInfo(0, got.put()), S_FALSE);
  EXPECT_EQ(got.get(), nullptr);
  EXPECT_EQ(CountOf(error.get()), 1u);

  // A newer error replaces the older one, which the thread lets go.
  ComPtr<IErrorInfo> second = MakeError(L"second");
  SetErrorInfo(0, error.get());
  SetErrorInfo(0, second.get());
  EXPECT_EQ(CountOf(error.get()), 1u);
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(CountOf(second.get()), 1u);
  EXPECT_EQ(GetErrorInfo(0, got.put()), S_FALSE);

  EXPECT_EQ(GetErrorInfo(0, nullptr), E_POINTER);
  EXPECT_EQ(SetErrorInfo(1, error.get()), E_INVALIDARG);
  EXPECT_EQ(GetErrorInfo(1, got.put()), E_INVALIDARG);
}

TEST(ErrorInfo, EachThreadHasItsOwnErrorObject) {
  ComPtr<IErrorInfo> mine = MakeError(L"main thread");
  SetErrorInfo(0, mine.get());
  std::wstring seenByOther;
  HRESULT otherFirst = E_FAIL;
  std::thread other([&] {
    ComPtr<IErrorInfo> got;
    otherFirst = GetErrorInfo(0, got.put());
    SetErrorInfo(0, MakeError(L"other thread").get());
    GetErrorInfo(0, got.put());
    seenByOther = DescriptionOf(got.get());
    // Left set when the thread ends: the thread's end releases it.
    SetErrorInfo(0, MakeError(L"left behind").get());
  });
  other.join();
  EXPECT_EQ(otherFirst, S_FALSE);
  EXPECT_EQ(seenByOther, L"other thread");
  ComPtr<IErrorInfo> got;
  ASSERT_EQ(GetErrorInfo(0, got.put()), S_OK);
  EXPECT_EQ(DescriptionOf(got.get()), L"main thread");
}

}  // namespace
