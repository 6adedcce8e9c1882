#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <platform/registry.h>
#include <test_support/temp_registry.h>
#include <zyqcore/critical_section.h>
#include <zyqcore/delimited_list.h>
#include <zyqcore/guid.h>
#include <zyqcore/hash_proc.h>
#include <zyqcore/reg_key.h>
#include <zyqcore/variant.h>
#include <zyqcore/xml_namespace.h>

namespace {

TEST(DelimitedList, SplitsAtTheDelimiter) {
  struct Case {
    const wchar_t* text;
    bool trim;
    std::vector<std::wstring> items;
  } cases[] = {
      {L"a,b,c", true, {L"a", L"b", L"c"}},
      {L" OBJECTID , Shape ", true, {L"OBJECTID", L"Shape"}},
      {L" OBJECTID , Shape ", false, {L" OBJECTID ", L" Shape "}},
      {L"a,,b,", true, {L"a", L"", L"b", L""}},
      {L"single", true, {L"single"}},
      {L"", true, {}},
      {nullptr, true, {}},
  };
  for (const auto& c : cases) {
    DelimitedList list(c.text, L',', c.trim);
    ASSERT_EQ(list.GetCount(), static_cast<int>(c.items.size())) << (c.text ? c.text : L"(null)");
    for (int i = 0; i < list.GetCount(); ++i)
      EXPECT_EQ(list[i].str(), c.items[static_cast<size_t>(i)]);
  }
}

TEST(HashProc, IsDeterministicAndSpreads) {
  EXPECT_EQ(HashProc(nullptr), 0u);
  EXPECT_EQ(HashProc(L""), 0u);
  EXPECT_EQ(HashProc(L"ab"), 97u * 37u + 98u);
  EXPECT_EQ(HashProc(L"OBJECTID"), HashProc(String(L"OBJECTID")));
  EXPECT_NE(HashProc(L"ab"), HashProc(L"ba"));
}

TEST(Guid, TextAndVariantForms) {
  const GUID id = {0x0A1B2C3Du, 0x4E5Fu, 0x6071u, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
  const Guid g(id);
  EXPECT_EQ(g.ToString(), L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  Variant v;
  ASSERT_EQ(g.ToVariant(&v), S_OK);
  ASSERT_EQ(v.vt, VT_BSTR);
  Guid back;
  ASSERT_TRUE(back.FromVariant(v));
  EXPECT_TRUE(back.get() == id);
  ASSERT_TRUE(back.FromString(L"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"));
  EXPECT_TRUE(back.get() == id);
  EXPECT_FALSE(back.FromString(L"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));
  EXPECT_TRUE(back.get() == GUID_NULL);
  EXPECT_FALSE(back.FromVariant(Variant(int32_t{3})));
  EXPECT_EQ(g.ToVariant(nullptr), E_POINTER);
}

TEST(XmlNamespaceUtil, OneNamespacePerRelease) {
  for (int32_t r = 0; r < ovixTarvolaVersionCount; ++r) {
    const wchar_t* ns = XmlNamespaceUtil::MapVersionToNamespace(static_cast<ovixTarvolaVersion>(r));
    ASSERT_NE(ns, nullptr);
    EXPECT_EQ(XmlNamespaceUtil::MapNamespaceToVersion(ns), r);
    for (int32_t other = 0; other < r; ++other) {
      EXPECT_STRNE(ns,
                   XmlNamespaceUtil::MapVersionToNamespace(static_cast<ovixTarvolaVersion>(other)));
    }
  }
  EXPECT_STREQ(c_xml_ns_ovix, XmlNamespaceUtil::MapVersionToNamespace(ovixTarvolaVersionCurrent));
  EXPECT_STREQ(c_xml_ns_ovix_92, XmlNamespaceUtil::MapVersionToNamespace(ovixTarvolaVersion2));
  EXPECT_STREQ(c_bstr_xml_ns_ovix, c_xml_ns_ovix);
  EXPECT_EQ(SysStringLen(c_bstr_xml_ns_ovix), wcslen(c_xml_ns_ovix));
  String upper(c_xml_ns_ovix_93);
  upper.MakeUpper();
  EXPECT_EQ(XmlNamespaceUtil::MapNamespaceToVersion(upper), 3);
  EXPECT_EQ(XmlNamespaceUtil::MapNamespaceToVersion(L"urn:other"), -1);
  EXPECT_EQ(XmlNamespaceUtil::MapNamespaceToVersion(nullptr), -1);
}

TEST(CRegKey, OpensAndQueriesValues) {
  test_support::TempRegistry registry;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\OVIX\\Common\\CodePage", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const wchar_t text[] = L"ANSI 1252";
  ASSERT_EQ(RegSetValueExW(key, L"dbfDefault", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                           sizeof text),
            ERROR_SUCCESS);
  // A text stored without its terminator.
  ASSERT_EQ(RegSetValueExW(key, L"bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"abcd"),
                           4 * sizeof(wchar_t)),
            ERROR_SUCCESS);
  const DWORD number = 7;
  ASSERT_EQ(RegSetValueExW(key, L"count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                           sizeof number),
            ERROR_SUCCESS);
  RegCloseKey(key);

  CRegKey reg;
  EXPECT_NE(reg.Open(HKEY_CURRENT_USER, L"SOFTWARE\\OVIX\\Missing", KEY_READ), ERROR_SUCCESS);
  EXPECT_EQ(reg.m_hKey, nullptr);
  ASSERT_EQ(reg.Open(HKEY_CURRENT_USER, L"SOFTWARE\\OVIX\\Common\\CodePage", KEY_READ),
            ERROR_SUCCESS);

  wchar_t buffer[12] = {};
  DWORD bytes = 48;
  ASSERT_EQ(reg.QueryValue(buffer, L"dbfDefault", &bytes), ERROR_SUCCESS);
  EXPECT_STREQ(buffer, L"ANSI 1252");
  EXPECT_EQ(bytes, sizeof text);

  wchar_t small[4];
  bytes = sizeof small;
  EXPECT_EQ(reg.QueryValue(small, L"dbfDefault", &bytes), ERROR_MORE_DATA);
  wchar_t exact[4];
  bytes = sizeof exact;  // room for the characters but not for a terminator
  EXPECT_EQ(reg.QueryValue(exact, L"bare", &bytes), ERROR_MORE_DATA);
  wchar_t roomy[8];
  bytes = sizeof roomy;
  ASSERT_EQ(reg.QueryValue(roomy, L"bare", &bytes), ERROR_SUCCESS);
  EXPECT_STREQ(roomy, L"abcd");

  DWORD count = 0;
  ASSERT_EQ(reg.QueryValue(count, L"count"), ERROR_SUCCESS);
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(reg.QueryValue(count, L"dbfDefault"), ERROR_INVALID_PARAMETER);
  bytes = 48;
  EXPECT_EQ(reg.QueryValue(buffer, L"count", &bytes), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(reg.QueryValue(buffer, L"absent", &bytes), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reg.Close(), ERROR_SUCCESS);
  EXPECT_EQ(reg.QueryValue(count, L"count"), ERROR_INVALID_HANDLE);
}

TEST(ZyqCriticalSection, SerialisesThreadsAndIsRecursive) {
  ZyqCriticalSection section;
  section.Enter();
  EXPECT_TRUE(section.TryEnter());  // the owner may enter again
  section.Leave();
  section.Leave();

  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        ZyqCriticalSection::Scope lock(section);
        counter = counter + 1;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);
}

}  // namespace
