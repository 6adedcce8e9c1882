#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <platform/com.h>
#include <platform/registry.h>
#include <test_support/debug_capture.h>
#include <test_support/temp_registry.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/locale.h>
#include <zyqcore/sxs.h>

namespace {

TEST(OVIXLocale, MapsLocaleNamesToLanguageAndSublanguage) {
  struct Case {
    const char* locale;
    LANGID language;
    LANGID country;
  } cases[] = {
      {"zh_CN.UTF-8", 0x04, 2},  {"zh_SG", 0x04, 4},
      {"zh_TW.Big5", 0x04, 1},   {"ja_JP.UTF-8", 0x11, 1},
      {"ko_KR.EUC-KR", 0x12, 1}, {"en_US.UTF-8", 0x09, 1},
      {"en_GB", 0x09, 2},        {"de_DE@euro", 0x07, 1},
      {"de_AT", 0x07, 3},        {"fr_CA.UTF-8", 0x0C, 3},
      {"pt_BR", 0x16, 1},        {"C", 0x09, 1},
      {"POSIX", 0x09, 1},        {"", 0x09, 1},
      {"xx_YY", 0x09, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OVIXLocale::LangIDFromLocaleName(c.locale), c.language) << c.locale;
    EXPECT_EQ(OVIXLocale::CountryIDFromLocaleName(c.locale), c.country) << c.locale;
  }
  EXPECT_EQ(OVIXLocale::LangIDFromLocaleName(nullptr), 0x09);
}

// Sets an environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(OVIXLocale, ReadsTheEnvironmentInPosixOrderUnlessOverridden) {
  EnvVar all("LC_ALL", nullptr), messages("LC_MESSAGES", "ko_KR.UTF-8"),
      lang("LANG", "ja_JP.UTF-8");
  EXPECT_EQ(OVIXLocale::GetLangID(), 0x12);
  {
    EnvVar allSet("LC_ALL", "zh_SG.UTF-8");
    EXPECT_EQ(OVIXLocale::GetLangID(), 0x04);
    EXPECT_EQ(OVIXLocale::GetCountryID(), 4);
  }
  {
    EnvVar noMessages("LC_MESSAGES", nullptr);
    EXPECT_EQ(OVIXLocale::GetLangID(), 0x11);
  }
  OVIXLocale::OverrideLocale("de_CH");
  EXPECT_EQ(OVIXLocale::GetLangID(), 0x07);
  EXPECT_EQ(OVIXLocale::GetCountryID(), 2);
  OVIXLocale::OverrideLocale(nullptr);
  EXPECT_EQ(OVIXLocale::GetLangID(), 0x12);
}

TEST(OVIXLocale, LocalizedTextsLiveInTheLibraryItself) {
  const HINSTANCE module =
      GetModuleFromAddress(reinterpret_cast<const void*>(&OVIXLocale::GetLangID));
  EXPECT_EQ(OVIXLocale::LoadLocalizedRes(module), module);
}

TEST(OVIXSxS, InstallationTextsAndFolder) {
  OVIXSxS::Installation standard;
  ASSERT_TRUE(OVIXSxS::GetCurrentInstallation(&standard));
  EXPECT_FALSE(standard.product.IsEmpty());
  EXPECT_FALSE(standard.version.IsEmpty());
  EXPECT_FALSE(OVIXSxS::GetCurrentInstallation(nullptr));

  OVIXSxS::OverrideCurrentInstallation(L"Test", L"9");
  OVIXSxS::Installation changed;
  ASSERT_TRUE(OVIXSxS::GetCurrentInstallation(&changed));
  EXPECT_EQ(changed.product + changed.version, L"Test9");
  OVIXSxS::OverrideCurrentInstallation(nullptr, nullptr);
  OVIXSxS::Installation restored;
  OVIXSxS::GetCurrentInstallation(&restored);
  EXPECT_EQ(restored.product, standard.product);

  {
    EnvVar dir("OVIX_INSTALL_DIR", "/opt/ovix");
    EXPECT_EQ(OVIXSxS::GetCurrentInstallDir(), L"/opt/ovix");
  }
  EnvVar none("OVIX_INSTALL_DIR", nullptr);
  EXPECT_TRUE(OVIXSxS::GetCurrentInstallDir().IsEmpty());
}

TEST(ZyqCreateInstance, ReportsFailuresByProgIdOrIdentifier) {
  test_support::TempRegistry registry;
  const CLSID missing = {0x12345678u, 0x9ABCu, 0xDEF0u, {1, 2, 3, 4, 5, 6, 7, 8}};
  test_support::DebugCapture capture;
  IUnknown* object = reinterpret_cast<IUnknown*>(uintptr_t{1});
  const HRESULT hr = ZyqCreateInstance(missing, nullptr, CLSCTX_ALL, IID_IUnknown,
                                       reinterpret_cast<void**>(&object));
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(object, nullptr);
  wchar_t expected[128];
  swprintf(expected, 128, L"CreateInstance of {12345678-9ABC-DEF0-0102-030405060708} failed: %X\n",
           static_cast<unsigned>(hr));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0], expected);

  // With a ProgID registered for the class, the ProgID names it.
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{12345678-9ABC-DEF0-0102-030405060708}\\ProgID",
                      0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  const wchar_t progId[] = L"Test.Missing.1";
  ASSERT_EQ(
      RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(progId), sizeof progId),
      ERROR_SUCCESS);
  RegCloseKey(key);
  capture.clear();
  ZyqCreateInstance(missing, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].rfind(L"CreateInstance of Test.Missing.1 failed: ", 0), 0u);
}

}  // namespace
