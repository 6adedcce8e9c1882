#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/string.h>

#include "test_objects.h"

// The test program's own string table, found by LoadStringW in the main program.
#define TEXT_100                                                                                   \
  L"012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012" \
  L"3456789"
extern "C" OVIX_EXPORT const OvixStringEntry ovixStringTable[] = {
    {8, L"short"},
    {7, TEXT_100 TEXT_100 TEXT_100 TEXT_100 TEXT_100 TEXT_100 TEXT_100 TEXT_100 TEXT_100 TEXT_100},
    {0, nullptr},
};

namespace {

using zyqtest::NewStream;
using zyqtest::Rewind;

// A stream that cannot tell its size, as some outside streams cannot: readers must then bound
// what they allocate by what actually arrives.
class SizelessStream final : public zyqtest::TestObject<IStream> {
 public:
  explicit SizelessStream(ComPtr<IStream> inner) : inner_(std::move(inner)) {}
  HRESULT Read(void* d, ULONG n, ULONG* r) override { return inner_->Read(d, n, r); }
  HRESULT Write(const void* d, ULONG n, ULONG* w) override { return inner_->Write(d, n, w); }
  HRESULT Seek(LARGE_INTEGER m, DWORD o, ULARGE_INTEGER* p) override {
    return inner_->Seek(m, o, p);
  }
  HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }

 private:
  bool Answers(REFIID riid) const override { return riid == IID_ISequentialStream; }
  ComPtr<IStream> inner_;
};

TEST(String, NullIsDistinctFromEmpty) {
  String null;
  String empty(L"");
  EXPECT_TRUE(null.IsNull());
  EXPECT_TRUE(null.IsEmpty());
  EXPECT_FALSE(empty.IsNull());
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_STREQ(null.c_str(), L"");
  EXPECT_EQ(null.MakeBSTR(), nullptr);
  BString bstr(empty);
  ASSERT_NE(bstr.get(), nullptr);
  EXPECT_EQ(bstr.length(), 0u);

  String fromNull(static_cast<const wchar_t*>(nullptr));
  EXPECT_TRUE(fromNull.IsNull());
  String assigned(L"x");
  assigned = static_cast<const wchar_t*>(nullptr);
  EXPECT_TRUE(assigned.IsNull());
}

TEST(String, BuildsFromTextLengthAndMultibyte) {
  const wchar_t withNul[] = {L'a', L'\0', L'b'};
  String s(withNul, 3);
  EXPECT_EQ(s.GetLength(), 3);
  BString bstr(s);
  ASSERT_EQ(bstr.length(), 3u);
  EXPECT_EQ(std::memcmp(bstr.get(), withNul, sizeof withNul), 0);

  EXPECT_EQ(String(L"abc", 0), L"abc");                        // length 0: up to the terminator
  EXPECT_EQ(String("gr\xC3\xBC\xC3\x9F"), L"gr\u00FC\u00DF");  // UTF-8 is converted
  EXPECT_EQ(String(L"gr\u00FC\u00DF").ToMultiByte(), "gr\xC3\xBC\xC3\x9F");
}

TEST(String, FormatsWithWideArgumentsAnd32BitLongs) {
  struct Case {
    std::wstring expected;
    String actual;
  };
  auto format = [](const wchar_t* f, auto... args) {
    String s;
    s.Format(f, args...);
    return s;
  };
  const Case cases[] = {
      {L"name=abc", format(L"name=%s", L"abc")},
      {L"name=abc", format(L"name=%ls", L"abc")},
      {L"narrow", format(L"%hs", "narrow")},
      {L"narrow", format(L"%S", "narrow")},
      {L"x", format(L"%c", L'x')},
      {L"-5 7", format(L"%d %ld", -5, static_cast<LONG>(7))},
      {L"4294967295", format(L"%lu", static_cast<ULONG>(0xFFFFFFFFu))},
      {L"-3", format(L"%hd", static_cast<int>(static_cast<SHORT>(-3)))},
      {L"12345678901", format(L"%I64d", static_cast<LONGLONG>(12345678901))},
      {L"0.1", format(L"%.15g", 0.1)},
      {L"FF 00ff", format(L"%X %04x", 255u, 255u)},
      {L"100%", format(L"%d%%", 100)},
      {L"18446744073709551615", format(L"%zu", ~size_t{0})},
      {L"%n", format(L"%n")},  // never writes through an argument
      {L"CreateInstance of {ID} failed: 80040154\n",
       format(L"CreateInstance of %lS failed: %X\n", L"{ID}", 0x80040154u)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual.str(), c.expected);

  String longText;
  longText.Format(L"%s", std::wstring(5000, L'q').c_str());
  EXPECT_EQ(longText.GetLength(), 5000);
}

TEST(String, SearchesAndCuts) {
  const String s(L"  Hello, World  ");
  EXPECT_EQ(s.Find(L"World"), 9);
  EXPECT_EQ(s.Find(L'o', 7), 10);
  EXPECT_EQ(s.Find(L"world"), -1);
  EXPECT_EQ(s.FindNoCase(L"wORLD"), 9);
  EXPECT_EQ(s.Find(L"x"), -1);
  EXPECT_EQ(s.Find(L"H", 100), -1);
  EXPECT_EQ(s.ReverseFind(L'l'), 12);

  EXPECT_EQ(s.Left(7), L"  Hello");
  EXPECT_EQ(s.Right(7), L"World  ");
  EXPECT_EQ(s.Right(100), s);
  EXPECT_EQ(s.Left(-1), L"");
  EXPECT_EQ(s.Mid(2, 5), L"Hello");
  EXPECT_EQ(s.Mid(50), L"");

  String t = s;
  t.TrimLeft();
  EXPECT_EQ(t, L"Hello, World  ");
  t.TrimRight();
  EXPECT_EQ(t, L"Hello, World");
  t.TrimRight(L"dl");
  EXPECT_EQ(t, L"Hello, Wor");
  t.SetAt(0, L'J');
  t.SetAt(99, L'!');  // outside: ignored
  EXPECT_EQ(t, L"Jello, Wor");
  t.MakeUpper();
  EXPECT_EQ(t, L"JELLO, WOR");
  t.MakeLower();
  EXPECT_EQ(t, L"jello, wor");
  EXPECT_EQ(t.CompareNoCase(L"JELLO, WOR"), 0);
  EXPECT_NE(t.Compare(L"JELLO, WOR"), 0);
}

TEST(String, StreamRecordsRoundTripExactly) {
  const wchar_t withNul[] = {L'x', L'\0', L'y', 0x1F600};
  const String values[] = {String(), String(L""), String(L"plain"), String(withNul, 4)};
  auto stream = NewStream();
  for (const auto& v : values) ASSERT_EQ(v.Write(stream.get()), S_OK);
  BString nullBstr;
  BString bstrWithNul(withNul, 4);
  ASSERT_EQ(WriteString(stream.get(), nullBstr), S_OK);
  ASSERT_EQ(WriteString(stream.get(), bstrWithNul), S_OK);

  Rewind(stream.get());
  for (const auto& v : values) {
    String read(L"stale");
    ASSERT_EQ(read.Read(stream.get()), S_OK);
    EXPECT_EQ(read.IsNull(), v.IsNull());
    EXPECT_EQ(read.str(), v.str());
  }
  BString a(L"stale"), b;
  ASSERT_EQ(ReadString(stream.get(), &a), S_OK);
  EXPECT_EQ(a.get(), nullptr);
  ASSERT_EQ(ReadString(stream.get(), &b), S_OK);
  ASSERT_EQ(b.length(), 4u);
  EXPECT_EQ(std::memcmp(b.get(), withNul, sizeof withNul), 0);

  // At the end of the stream a read fails and leaves the string as it was.
  String untouched(L"keep");
  EXPECT_EQ(untouched.Read(stream.get()), STG_E_READFAULT);
  EXPECT_EQ(untouched, L"keep");
}

TEST(String, CorruptRecordsFailWithoutHugeAllocations) {
  struct Case {
    const char* name;
    std::vector<uint32_t> words;
  } cases[] = {
      {"count cut", {}},
      {"characters missing", {3, L'a'}},
      {"four gigabytes claimed", {0xFFFFFFFEu}},
      {"count beyond any string", {0x40000000u, L'a'}},
  };
  for (bool sizeless : {false, true}) {
    for (const auto& c : cases) {
      auto memory = NewStream();
      if (!c.words.empty()) {
        ASSERT_EQ(
            ZyqStreamWrite(memory.get(), c.words.data(), static_cast<ULONG>(c.words.size() * 4)),
            S_OK);
      }
      Rewind(memory.get());
      ComPtr<IStream> stream = memory;
      if (sizeless) stream = ComPtr<IStream>::Adopt(new SizelessStream(memory));
      String s;
      EXPECT_EQ(s.Read(stream.get()), STG_E_READFAULT) << c.name << (sizeless ? " (sizeless)" : "");
      Rewind(stream.get());
      BString b;
      EXPECT_EQ(ReadString(stream.get(), &b), STG_E_READFAULT) << c.name;
    }
  }
}

TEST(String, LoadsTextsByNumberFromAModule) {
  String s;
  ASSERT_TRUE(s.LoadStringW(nullptr, 8));
  EXPECT_EQ(s, L"short");
  ASSERT_TRUE(s.LoadStringW(nullptr, 7));
  EXPECT_EQ(s.GetLength(), 1000);
  EXPECT_EQ(s.Right(3), L"789");
  EXPECT_FALSE(s.LoadStringW(nullptr, 9));
  EXPECT_TRUE(s.IsNull());
}

TEST(StringArray, InsertsGetsAndRemoves) {
  StringArray a;
  EXPECT_EQ(a.Insert(L"b"), 0);
  EXPECT_EQ(a.Insert(L"d", -1), 1);
  EXPECT_EQ(a.Insert(L"a", 0), 0);
  EXPECT_EQ(a.Insert(L"c", 2), 2);
  EXPECT_EQ(a.Insert(L"e", 99), 4);
  ASSERT_EQ(a.GetCount(), 5);
  for (int i = 0; i < a.GetCount(); ++i)
    EXPECT_EQ(a[i], String(std::wstring(1, static_cast<wchar_t>(L'a' + i)).c_str()));
  EXPECT_TRUE(a.Get(5).IsNull());
  EXPECT_TRUE(a.Get(-1).IsNull());
  EXPECT_TRUE(a.Remove(0));
  EXPECT_FALSE(a.Remove(4));
  EXPECT_EQ(a.Get(0), L"b");
  a.RemoveAll();
  EXPECT_EQ(a.GetCount(), 0);
}

}  // namespace
