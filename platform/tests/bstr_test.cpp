#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <platform/bstring.h>
#include <platform/oleauto.h>

#include "heap_fault_guard.h"

namespace {

uint32_t Prefix(BSTR s) {
  uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const char*>(s) - sizeof bytes, sizeof bytes);
  return bytes;
}

TEST(Bstr, NullTextGivesNullAndNullMeasuresZero) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(Bstr, LengthPrefixCountsBytesAndEmbeddedNuls) {
  const wchar_t text[] = {L'a', L'\0', L'b', L'c'};
  BString s(text, 4);
  ASSERT_NE(s.get(), nullptr);
  EXPECT_EQ(SysStringLen(s), 4u);
  EXPECT_EQ(SysStringByteLen(s), 4 * sizeof(wchar_t));
  EXPECT_EQ(Prefix(s), 4 * sizeof(wchar_t));
  EXPECT_EQ(std::wmemcmp(s.get(), text, 4), 0);
  EXPECT_EQ(s.get()[4], L'\0');

  BString empty(L"");
  ASSERT_NE(empty.get(), nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(empty.get()[0], L'\0');
}

TEST(Bstr, ByteLengthKeepsOddCountsAndTerminates) {
  BString s = BString::Adopt(SysAllocStringByteLen("abcde", 5));
  ASSERT_NE(s.get(), nullptr);
  EXPECT_EQ(SysStringByteLen(s), 5u);
  EXPECT_EQ(SysStringLen(s), 1u);
  const char* bytes = reinterpret_cast<const char*>(s.get());
  EXPECT_EQ(std::memcmp(bytes, "abcde", 5), 0);
  // The partial character is zero-padded and a whole zero character follows it.
  EXPECT_EQ(bytes[5], '\0');
  EXPECT_EQ(s.get()[2], L'\0');

  // Without data the bytes are zero.
  BString zeros = BString::Adopt(SysAllocStringByteLen(nullptr, 7));
  ASSERT_NE(zeros.get(), nullptr);
  EXPECT_EQ(SysStringByteLen(zeros), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(reinterpret_cast<const char*>(zeros.get())[i], '\0');
}

TEST(Bstr, ReallocationMayReadFromTheStringItReplaces) {
  BSTR s = SysAllocString(L"hello world");
  ASSERT_TRUE(SysReAllocString(&s, s + 6));
  EXPECT_STREQ(s, L"world");
  ASSERT_TRUE(SysReAllocStringLen(&s, s + 1, 3));
  EXPECT_EQ(std::wstring(s, SysStringLen(s)), L"orl");
  EXPECT_FALSE(SysReAllocString(nullptr, L"x"));
  SysFreeString(s);
}

TEST(Bstr, LengthsBeyondThePrefixAreRefused) {
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x40000000u), nullptr);
  EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFFFu), nullptr);
}

TEST(Bstr, AllocationsFailWhenTheHeapIsMadeToFail) {
  BSTR one = SysAllocString(L"one");
  ASSERT_NE(one, nullptr);
  {
    HeapFaultGuard guard(0);
    EXPECT_EQ(SysAllocString(L"two"), nullptr);
    EXPECT_EQ(SysAllocStringLen(L"two", 3), nullptr);
    EXPECT_EQ(SysAllocStringByteLen("x", 1), nullptr);
    // A failed reallocation leaves the string as it was.
    EXPECT_FALSE(SysReAllocString(&one, L"three"));
    EXPECT_FALSE(SysReAllocStringLen(&one, L"three", 5));
    EXPECT_STREQ(one, L"one");
  }
  SysFreeString(one);
}

TEST(BString, CopiesOutAndInKeepingEveryByte) {
  // An odd byte length with an embedded NUL survives both directions.
  BString odd = BString::Adopt(SysAllocStringByteLen("a\0bcde", 7));
  BSTR out = nullptr;
  ASSERT_EQ(odd.CopyTo(&out), S_OK);
  EXPECT_EQ(SysStringByteLen(out), 7u);
  EXPECT_EQ(std::memcmp(out, odd.get(), 7), 0);
  EXPECT_EQ(odd.CopyTo(nullptr), E_POINTER);

  BString member(L"old");
  ASSERT_EQ(member.Assign(out), S_OK);
  EXPECT_EQ(SysStringByteLen(member.get()), 7u);
  SysFreeString(out);
  ASSERT_EQ(member.Assign(nullptr), S_OK);
  EXPECT_EQ(member.get(), nullptr);
  ASSERT_EQ(member.CopyTo(&out), S_OK);
  EXPECT_EQ(out, nullptr);
}

TEST(BString, FailedCopiesLeaveTheStringAsItWas) {
  BString member(L"kept");
  BSTR source = SysAllocString(L"new");
  BSTR out = reinterpret_cast<BSTR>(1);
  {
    HeapFaultGuard guard(0);
    EXPECT_EQ(member.Assign(source), E_OUTOFMEMORY);
    EXPECT_EQ(member.CopyTo(&out), E_OUTOFMEMORY);
  }
  EXPECT_EQ(out, nullptr);
  EXPECT_STREQ(member.get(), L"kept");
  SysFreeString(source);
}

}  // namespace
