#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include <platform/com.h>
#include <platform/guid.h>
#include <platform/registry.h>
#include <test_support/temp_registry.h>

namespace {

constexpr GUID kSample = {
    0x0123ABCD, 0x9ABC, 0xDEF0, {0x01, 0x02, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8}};
constexpr wchar_t kSampleText[] = L"{0123ABCD-9ABC-DEF0-0102-A3B4C5D6E7F8}";

TEST(Guid, WritesTheBracedUpperCaseForm) {
  wchar_t buffer[GUID_STRING_CHARS];
  ASSERT_EQ(StringFromGUID2(kSample, buffer, GUID_STRING_CHARS), GUID_STRING_CHARS);
  EXPECT_STREQ(buffer, kSampleText);
  EXPECT_EQ(StringFromGUID2(kSample, buffer, GUID_STRING_CHARS - 1), 0);

  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(kSample, &text), S_OK);
  EXPECT_STREQ(text, kSampleText);
  CoTaskMemFree(text);
  ASSERT_EQ(StringFromIID(GUID_NULL, &text), S_OK);
  EXPECT_STREQ(text, L"{00000000-0000-0000-0000-000000000000}");
  CoTaskMemFree(text);
}

TEST(Guid, ReadsEitherCaseAndRefusesMalformedText) {
  IID iid{};
  ASSERT_EQ(IIDFromString(L"{0123abcd-9abc-def0-0102-a3b4c5d6e7f8}", &iid), S_OK);
  EXPECT_EQ(iid, kSample);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromString(kSampleText, &clsid), S_OK);
  EXPECT_EQ(clsid, kSample);

  const wchar_t* malformed[] = {
      L"",
      L"{0123ABCD-9ABC-DEF0-0102-A3B4C5D6E7F8",    // no closing brace
      L"{0123ABCD-9ABC-DEF0-0102-A3B4C5D6E7F8}x",  // something after it
      L"{0123ABCD-9ABC-DEF0-0102-A3B4C5D6E7F}",    // a digit short
      L"{0123ABCD-9ABC-DEF0-0102A3B4C5D6E7F8}",    // a dash missing
      L"{0123ABCG-9ABC-DEF0-0102-A3B4C5D6E7F8}",   // not hexadecimal
      L"{+123ABCD-9ABC-DEF0-0102-A3B4C5D6E7F8}",   // a sign where a digit belongs
      L"0123ABCD-9ABC-DEF0-0102-A3B4C5D6E7F8",     // no braces: not an identifier
  };
  for (const wchar_t* text : malformed) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    iid = kSample;
    EXPECT_EQ(IIDFromString(text, &iid), CO_E_CLASSSTRING);
    EXPECT_EQ(iid, GUID_NULL);
  }
}

TEST(Guid, UnbracedTextIsReadAsAProgId) {
  test_support::TempRegistry registry;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Sample.Thing\\CLSID", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kSampleText),
                           sizeof kSampleText),
            ERROR_SUCCESS);
  RegCloseKey(key);

  CLSID clsid{};
  ASSERT_EQ(CLSIDFromString(L"Sample.Thing", &clsid), S_OK);
  EXPECT_EQ(clsid, kSample);
  EXPECT_EQ(CLSIDFromString(L"Sample.Missing", &clsid), CO_E_CLASSSTRING);
  // Only class identifiers may be named by ProgID.
  IID iid{};
  EXPECT_EQ(IIDFromString(L"Sample.Thing", &iid), CO_E_CLASSSTRING);
}

TEST(Guid, CreatedIdentifiersAreRandomVersionFour) {
  GUID a{};
  GUID b{};
  ASSERT_EQ(CoCreateGuid(&a), S_OK);
  ASSERT_EQ(CoCreateGuid(&b), S_OK);
  EXPECT_NE(a, b);
  for (const GUID& g : {a, b}) {
    EXPECT_EQ(g.Data3 >> 12, 4);
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
  }
}

}  // namespace
