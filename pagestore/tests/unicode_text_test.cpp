#include <pagestore/unicode_text.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pagestore::unicode {
namespace {

std::vector<uint8_t> Utf8(const std::wstring& text) {
  std::vector<uint8_t> out(Utf8Length(text.data(), text.size()));
  EXPECT_EQ(ToUtf8(text.data(), text.size(), out.data()), out.size());
  return out;
}

std::wstring FromUtf8Bytes(const std::vector<uint8_t>& bytes) {
  std::wstring out(bytes.size(), L'\0');
  out.resize(FromUtf8(bytes.data(), bytes.size(), out.data()));
  return out;
}

std::vector<uint8_t> Utf16(const std::wstring& text) {
  std::vector<uint8_t> out(2 * Utf16Length(text.data(), text.size()));
  EXPECT_EQ(2 * ToUtf16(text.data(), text.size(), out.data()), out.size());
  return out;
}

std::wstring FromUtf16Bytes(const std::vector<uint8_t>& bytes) {
  std::wstring out(bytes.size() / 2, L'\0');
  out.resize(FromUtf16(bytes.data(), bytes.size() / 2, out.data()));
  return out;
}

TEST(UnicodeTextTest, BothFormsOfEveryWidth) {
  struct Case {
    std::wstring text;
    std::vector<uint8_t> utf8, utf16;
  };
  const Case cases[] = {
      {L"", {}, {}},
      {L"A", {0x41}, {0x41, 0x00}},
      {L"\u00e9", {0xC3, 0xA9}, {0xE9, 0x00}},
      {L"\u20ac", {0xE2, 0x82, 0xAC}, {0xAC, 0x20}},
      {L"\U0001F600", {0xF0, 0x9F, 0x98, 0x80}, {0x3D, 0xD8, 0x00, 0xDE}},
      {L"a\U0010FFFFb",
       {0x61, 0xF4, 0x8F, 0xBF, 0xBF, 0x62},
       {0x61, 0, 0xFF, 0xDB, 0xFF, 0xDF, 0x62, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    EXPECT_EQ(Utf8(c.text), c.utf8);
    EXPECT_EQ(Utf16(c.text), c.utf16);
    EXPECT_EQ(FromUtf8Bytes(c.utf8), c.text);
    EXPECT_EQ(FromUtf16Bytes(c.utf16), c.text);
  }
}

TEST(UnicodeTextTest, WhatAFormCannotCarryBecomesTheReplacementCharacter) {
  const std::wstring lone(1, static_cast<wchar_t>(0xD800));
  const std::wstring beyond(1, static_cast<wchar_t>(0x110000));
  EXPECT_EQ(Utf8(lone), (std::vector<uint8_t>{0xEF, 0xBF, 0xBD}));
  EXPECT_EQ(Utf8(beyond), (std::vector<uint8_t>{0xEF, 0xBF, 0xBD}));
  EXPECT_EQ(Utf16(beyond), (std::vector<uint8_t>{0xFD, 0xFF}));
  // A lone surrogate unit is kept in UTF-16 and reads back as itself, also at the end.
  EXPECT_EQ(FromUtf16Bytes(Utf16(lone + L"x")), lone + L"x");
  EXPECT_EQ(FromUtf16Bytes({0x3D, 0xD8}), std::wstring(1, static_cast<wchar_t>(0xD83D)));
}

TEST(UnicodeTextTest, BytesThatAreNotUtf8ReadAsOneReplacementEach) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::wstring text;
  };
  const Case cases[] = {
      {{0x80}, L"\ufffd"},
      {{0xC3}, L"\ufffd"},                                      // cut short at the end
      {{0xC0, 0x80}, L"\ufffd\ufffd"},                          // overlong
      {{0xE0, 0x80, 0x80}, L"\ufffd\ufffd\ufffd"},              // overlong
      {{0xED, 0xA0, 0x80}, L"\ufffd\ufffd\ufffd"},              // a surrogate
      {{0xF4, 0x90, 0x80, 0x80}, L"\ufffd\ufffd\ufffd\ufffd"},  // above U+10FFFF
      {{0xE2, 0x82, 0x41}, L"\ufffd\ufffdA"},
      {{0x61, 0xFF, 0x62}, L"a\ufffdb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(FromUtf8Bytes(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace pagestore::unicode
