// The releases new geodatabases are created at, whether a workspace of a release may be opened,
// and the geodatabase settings of the registry with their defaults.
#include <geostore/geomodel_util.h>
#include <gtest/gtest.h>
#include <interfaces/geodatabase/result_codes.h>
#include <platform/registry.h>
#include <test_support/release_workspace.h>
#include <test_support/temp_registry.h>

#include <cwchar>
#include <functional>
#include <string>

namespace geostore {

using test_support::ReleaseWorkspace;

namespace {

constexpr const wchar_t* kSettings = L"Software\\OVIX\\Geodatabase\\Settings";

class ReleaseSettingsTest : public ::testing::Test {
 protected:
  static void Write(HKEY root, const wchar_t* path, const wchar_t* name, DWORD type,
                    const void* data, DWORD bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static void SetText(const wchar_t* name, const std::wstring& text, HKEY root = HKEY_CURRENT_USER,
                      const wchar_t* path = kSettings) {
    Write(root, path, name, REG_SZ, text.c_str(),
          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  static void SetNumber(const wchar_t* name, DWORD number) {
    Write(HKEY_CURRENT_USER, kSettings, name, REG_DWORD, &number, sizeof number);
  }
  // A value of the settings key as "<type> <value>", or "missing".
  static std::wstring Stored(const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_READ, &key) != ERROR_SUCCESS)
      return L"missing";
    DWORD type = REG_NONE, number = 0, bytes = sizeof number;
    const LONG result =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &bytes);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return L"missing";
    return type == REG_DWORD ? L"dword " + std::to_wstring(number) : L"other";
  }
  static std::wstring Release(LONG major, LONG minor, LONG bugfix) {
    return std::to_wstring(major) + L"." + std::to_wstring(minor) + L"." + std::to_wstring(bugfix);
  }

  test_support::TempRegistry registry_;
};

TEST_F(ReleaseSettingsTest, AWorkspacesSettingsTakeTheRegistryOrTheDefaults) {
  SetNumber(L"SelectionThreshold", 500);
  const BYTE raw[] = {1, 2, 3};
  Write(HKEY_CURRENT_USER, kSettings, L"UndoRedoSize", REG_BINARY, raw, sizeof raw);
  GeodatabaseSettings settings;
  ASSERT_EQ(GeomodelUtil::ReadGeodatabaseRegistry(settings), S_OK);
  EXPECT_EQ(settings.GetCount(), GeomodelUtil::kConfigurableParameterCount);
  struct Case {
    const wchar_t* name;
    VARTYPE type;
    LONG value;
  };
  const Case cases[] = {
      {L"SelectionThreshold", VT_I4, 500},  // the user's value
      {L"UndoRedoSize", VT_EMPTY, 0},       // stored with another type
      {L"InQueryBatchSize", VT_I4, -1},     // defaults
      {L"KeysetTableBasedSelection", VT_I4, 1}, {L"GenerateTableDifferenecsReport", VT_I4, 0},
  };
  for (const Case& c : cases) {
    VARIANT* value = nullptr;
    ASSERT_TRUE(settings.Lookup(c.name, value)) << c.name;
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->vt, c.type) << c.name;
    if (c.type == VT_I4) {
      EXPECT_EQ(value->lVal, c.value) << c.name;
    }
  }
  // Reading again replaces the values (the old ones are freed) and releasing empties the settings.
  SetNumber(L"SelectionThreshold", 7);
  ASSERT_EQ(GeomodelUtil::ReadGeodatabaseRegistry(settings), S_OK);
  VARIANT* threshold = nullptr;
  ASSERT_TRUE(settings.Lookup(L"SelectionThreshold", threshold));
  EXPECT_EQ(threshold->lVal, 7);
  GeomodelUtil::ReleaseGeodatabaseRegistry(settings);
  EXPECT_EQ(settings.GetCount(), 0);
  EXPECT_FALSE(settings.Lookup(L"SelectionThreshold", threshold));
}

TEST_F(ReleaseSettingsTest, AWorkspaceIsCurrentAtTheReleaseNewGeodatabasesGet) {
  struct Case {
    const wchar_t* toCreate;  // "GDBVersionToCreate", or null
    LONG major, minor, bugfix;
    VARIANT_BOOL expected;
  };
  const Case cases[] = {
      {nullptr, 3, 0, 0, VARIANT_TRUE},  {nullptr, 3, 0, -1, VARIANT_FALSE},
      {nullptr, 2, 3, 0, VARIANT_FALSE}, {nullptr, 2, 4, 0, VARIANT_FALSE},  // not in the table
      {L"9.3", 2, 3, 0, VARIANT_TRUE},   {L"9.3", 3, 0, 0, VARIANT_TRUE},
      {L"9.3", 2, 2, 0, VARIANT_FALSE},  {L"9.4", 2, 3, 0, VARIANT_FALSE},  // falls back to 3.0.0
  };
  for (const Case& c : cases) {
    if (c.toCreate) SetText(L"GDBVersionToCreate", c.toCreate);
    ComPtr<ReleaseWorkspace> workspace = ReleaseWorkspace::Create(c.major, c.minor, c.bugfix);
    VARIANT_BOOL current = VARIANT_TRUE;
    EXPECT_EQ(GeomodelUtil::IsCurrentRelease(workspace.get(), &current), S_OK)
        << Release(c.major, c.minor, c.bugfix);
    EXPECT_EQ(current, c.expected) << Release(c.major, c.minor, c.bugfix);
  }
  VARIANT_BOOL current = VARIANT_TRUE;
  EXPECT_EQ(GeomodelUtil::IsCurrentRelease(nullptr, &current), E_INVALIDARG);
  ComPtr<ReleaseWorkspace> workspace = ReleaseWorkspace::Create(3, 0, 0);
  EXPECT_EQ(GeomodelUtil::IsCurrentRelease(workspace.get(), nullptr), E_POINTER);
  workspace->failingGetter = 1;
  workspace->failure = E_ACCESSDENIED;
  EXPECT_EQ(GeomodelUtil::IsCurrentRelease(workspace.get(), &current), E_ACCESSDENIED);
  EXPECT_EQ(current, VARIANT_FALSE);
}

}  // namespace

TEST_F(ReleaseSettingsTest, ReleaseTextsNameTheReleaseToCreate) {
  struct Case {
    LONG minimumCode;
    const wchar_t* text;
    HRESULT expected;
    std::wstring release;
  };
  const Case cases[] = {
      {92, L"9.1", GDB_E_RELEASE_NOT_CREATABLE, L""},  // below the minimum
      {80, L"9.1", S_OK, L"2.0.1"},
      {80, L"9.0", S_OK, L"2.0.1"},
      {80, L"8.3", S_OK, L"1.3.0"},
      {92, L"9.3", S_OK, L"2.3.0"},
      {92, L"current", S_OK, L"3.0.0"},
      {92, L"CuRrEnT", S_OK, L"3.0.0"},
      {92, L"10.0.5", S_OK, L"3.0.0"},  // text after the second number is ignored
      {92, L"9.10", S_OK, L"3.0.0"},    // the code 100
      {80, L"9.4", GDB_E_RELEASE_NOT_CREATABLE, L""},
      {80, L"10", GDB_E_RELEASE_NOT_CREATABLE, L""},
      {80, L"currently", GDB_E_RELEASE_NOT_CREATABLE, L""},
      {80, L"x9.3", GDB_E_RELEASE_NOT_CREATABLE, L""},
      {80, L"99999999999.0", GDB_E_RELEASE_NOT_CREATABLE, L""},  // a number past 32 bits
      {80, L"", S_OK, L"3.0.0"},                                 // empty: the default
      {80, nullptr, S_OK, L"3.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : L"(null)");
    LONG major = 77, minor = 77, bugfix = 77;
    EXPECT_EQ(GeomodelUtil::GetReleaseToCreate(c.minimumCode, c.text, major, minor, bugfix),
              c.expected);
    EXPECT_EQ(Release(major, minor, bugfix), c.expected == S_OK ? c.release : L"77.77.77");
  }
  LONG row = 5;
  EXPECT_EQ(FindCreatableVersion(80, L"9.4", row), GDB_E_RELEASE_NOT_CREATABLE);
  EXPECT_EQ(row, -1);
}

TEST_F(ReleaseSettingsTest, TheRegistryNamesTheDefaultReleaseOrFallsBackToTheNewest) {
  struct Case {
    const wchar_t* setting;
    std::wstring release;
  };
  const Case cases[] = {{L"9.3", L"2.3.0"},
                        {L"7.0", L"3.0.0"},
                        {L"9.4", L"3.0.0"},
                        {L"", L"3.0.0"},
                        {L"9.1", L"3.0.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    SetText(L"GDBVersionToCreate", c.setting);
    LONG major = 0, minor = 0, bugfix = 0;
    EXPECT_EQ(GeomodelUtil::GetReleaseToCreate(92, major, minor, bugfix), S_OK);
    EXPECT_EQ(Release(major, minor, bugfix), c.release);
  }
  // A number in place of the text is no release text either.
  SetNumber(L"GDBVersionToCreate", 93);
  LONG row = -1;
  EXPECT_EQ(GetCurrentVersion(80, row), S_OK);
  EXPECT_EQ(row, 21);
}

TEST_F(ReleaseSettingsTest, CreatableReleasesAreListedNewestFirst) {
  StringArray names;
  names.Insert(L"first");
  EXPECT_EQ(GeomodelUtil::GetCreatableReleases(names), S_OK);
  const wchar_t* expected[] = {L"first", L"CURRENT", L"10.0", L"9.3",
                               L"9.2",   L"9.1",     L"9.0",  L"8.3"};
  ASSERT_EQ(names.GetCount(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(names[i] == expected[i]) << i;
}

TEST_F(ReleaseSettingsTest, PreReleaseWorkspacesOpenOnlyForDevelopers) {
  struct Case {
    const char* what;
    LONG major, minor, bugfix;
    std::function<void()> setting;
    HRESULT expected;
    VARIANT_BOOL opens;
  };
  const Case cases[] = {
      {"a release", 3, 0, 0, [] {}, S_OK, VARIANT_TRUE},
      {"a pre-release build", 2, 4, -3, [] {}, S_OK, VARIANT_FALSE},
      {"a pre-release build, developers' setting 1", 2, 4, -3, [] { SetNumber(L"OpenDevGDBs", 1); },
       S_OK, VARIANT_TRUE},
      {"a pre-release build, setting 1 as text", 2, 4, -3, [] { SetText(L"OpenDevGDBs", L"1"); },
       S_OK, VARIANT_TRUE},
      {"a pre-release build, setting 2", 2, 4, -3, [] { SetNumber(L"OpenDevGDBs", 2); }, S_OK,
       VARIANT_FALSE},
      {"a setting that is no number", 2, 4, -1, [] { SetText(L"OpenDevGDBs", L"yes"); },
       DISP_E_TYPEMISMATCH, VARIANT_FALSE},
      {"release 0.0.2", 0, 0, 2, [] { SetNumber(L"OpenDevGDBs", 1); }, S_OK, VARIANT_FALSE},
      {"a release outside the table", 2, 4, 0, [] { SetNumber(L"OpenDevGDBs", 1); }, S_OK,
       VARIANT_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempRegistry fresh;
    c.setting();
    ComPtr<ReleaseWorkspace> workspace = ReleaseWorkspace::Create(c.major, c.minor, c.bugfix);
    VARIANT_BOOL opens = 7;
    EXPECT_EQ(GeomodelUtil::CanRunOnRelease(workspace.get(), &opens), c.expected);
    EXPECT_EQ(opens, c.opens);
  }
  ComPtr<ReleaseWorkspace> silent = ReleaseWorkspace::Create(3, 0, 0);
  silent->answersRelease = false;
  VARIANT_BOOL opens = VARIANT_TRUE;
  EXPECT_EQ(GeomodelUtil::CanRunOnRelease(silent.get(), &opens), E_POINTER);
  EXPECT_EQ(opens, VARIANT_FALSE);
  EXPECT_EQ(GeomodelUtil::CanRunOnRelease(nullptr, &opens), E_POINTER);
  EXPECT_EQ(GeomodelUtil::CanRunOnRelease(silent.get(), nullptr), E_POINTER);
}

TEST_F(ReleaseSettingsTest, SettingsAreReadByTypeAndMissingOrOversizedOnesFail) {
  VARIANT value;
  VariantInit(&value);
  EXPECT_EQ(GeomodelUtil::QueryGeodatabaseRegistry(L"SelectionThreshold", value),
            E_FAIL);  // no key yet
  SetNumber(L"SelectionThreshold", 500);
  SetText(L"GDBVersionToCreate", L"9.2");
  SetText(L"Long", std::wstring(64, L'x'));  // 65 characters with the terminator: past 256 bytes
  const BYTE binary[] = {1, 2, 3, 4};
  Write(HKEY_CURRENT_USER, kSettings, L"Binary", REG_BINARY, binary, sizeof binary);
  Write(HKEY_CURRENT_USER, kSettings, L"Short", REG_DWORD, binary, 2);

  ASSERT_EQ(GeomodelUtil::QueryGeodatabaseRegistry(L"SelectionThreshold", value), S_OK);
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(value.lVal, 500);
  ASSERT_EQ(GeomodelUtil::QueryGeodatabaseRegistry(L"GDBVersionToCreate", value), S_OK);
  ASSERT_EQ(value.vt, VT_BSTR);
  EXPECT_STREQ(value.bstrVal, L"9.2");
  VariantClear(&value);
  EXPECT_EQ(GeomodelUtil::QueryGeodatabaseRegistry(L"Binary", value), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);
  EXPECT_EQ(GeomodelUtil::QueryGeodatabaseRegistry(L"Long", value), E_FAIL);
  // Texts that fill the 256 bytes exactly are read whole, also without a terminator.
  SetText(L"Full", std::wstring(63, L'f'));
  const std::wstring unterminated(64, L'u');
  Write(HKEY_CURRENT_USER, kSettings, L"Unterminated", REG_SZ, unterminated.data(), 256);
  const std::pair<const wchar_t*, std::wstring> filled[] = {{L"Full", std::wstring(63, L'f')},
                                                            {L"Unterminated", unterminated}};
  for (const auto& [name, text] : filled) {
    ASSERT_EQ(GeomodelUtil::QueryGeodatabaseRegistry(name, value), S_OK) << name;
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(value.bstrVal, SysStringLen(value.bstrVal)), text);
    VariantClear(&value);
  }
  EXPECT_EQ(GeomodelUtil::QueryGeodatabaseRegistry(L"Short", value), E_FAIL);
  EXPECT_EQ(GeomodelUtil::QueryGeodatabaseRegistry(L"Missing", value), E_FAIL);
  EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST_F(ReleaseSettingsTest, DefaultsFillOnlyWhatIsMissing) {
  SetNumber(L"SelectionThreshold", 500);
  ASSERT_EQ(GeomodelUtil::WriteDefaultGeodatabaseRegistry(), S_OK);
  EXPECT_EQ(Stored(L"SelectionThreshold"), L"dword 500");
  EXPECT_EQ(Stored(L"UndoRedoSize"), L"dword 30");
  EXPECT_EQ(Stored(L"InQueryBatchSize"), L"dword 4294967295");
  EXPECT_EQ(Stored(L"GenerateTableDifferenecsReport"), L"dword 0");
  EXPECT_EQ(Stored(L"KeysetTableBasedSelection"), L"dword 1");
  // A second run changes nothing.
  SetNumber(L"UndoRedoSize", 12);
  ASSERT_EQ(GeomodelUtil::WriteDefaultGeodatabaseRegistry(), S_OK);
  EXPECT_EQ(Stored(L"UndoRedoSize"), L"dword 12");
  for (const ConfigurableParameterEntry& parameter : GeomodelUtil::configurableParameters) {
    EXPECT_NE(Stored(parameter.name), L"missing") << parameter.name;
  }
  // The key is created when it is missing.
  test_support::TempRegistry fresh;
  ASSERT_EQ(GeomodelUtil::WriteDefaultGeodatabaseRegistry(), S_OK);
  EXPECT_EQ(Stored(L"EnumSystemTables"), L"dword 0");
}

TEST_F(ReleaseSettingsTest, TheInstallDirectoryComesFromTheMachine) {
  EXPECT_TRUE(GeomodelUtil::GetInstallDirectory() == L"");
  SetText(L"InstallDir", L"/opt/ovix", HKEY_LOCAL_MACHINE, L"Software\\OVIX\\CoreRuntime");
  EXPECT_TRUE(GeomodelUtil::GetInstallDirectory() == L"/opt/ovix");
}

}  // namespace geostore
