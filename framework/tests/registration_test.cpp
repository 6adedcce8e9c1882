// Registration: the keys that a library's registration writes and removes, its failures, and the
// helpers for versioned paths, extended attributes and key trees.
#include <gtest/gtest.h>

#include <filesystem>

#include <ids/tests/framework.h>
#include <platform/testing.h>
#include <zyqcore/sxs.h>

#include <framework/registration.h>
#include <framework/registry_path.h>
#include "test_library.h"

namespace framework {

namespace {

std::wstring ClassKey(REFCLSID clsid) { return L"CLSID\\" + BracedId(clsid); }
std::wstring Implements(REFCLSID clsid, REFCATID catid) {
  return ClassKey(clsid) + L"\\Implemented Categories\\" + BracedId(catid);
}

TEST(RegistrationTest, WritesEveryKeyOfEachClass) {
  RegisteredTestLibrary library;
  ASSERT_EQ(library.registered(), S_OK);
  const std::wstring plain = ClassKey(CLSID_FrameworkTestPlain);
  const std::wstring braced = BracedId(CLSID_FrameworkTestPlain);
  struct Entry {
    std::wstring path;
    const wchar_t* name;
    std::wstring value;
  };
  for (const Entry& e : std::vector<Entry>{
           {plain, nullptr, L"OvixFrameworkTest.Plain"},
           {plain + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
           {plain + L"\\VersionIndependentProgID", nullptr, L"OvixFrameworkTest.Plain"},
           {plain + L"\\ProgID", nullptr, L"OvixFrameworkTest.Plain.1"},
           {plain + L"\\TypeLib", nullptr, BracedId(LIBID_OvixFrameworkTest)},
           {L"OvixFrameworkTest.Plain", nullptr, L"OvixFrameworkTest.Plain"},
           {L"OvixFrameworkTest.Plain\\CLSID", nullptr, braced},
           {L"OvixFrameworkTest.Plain\\CurVer", nullptr, L"OvixFrameworkTest.Plain.1"},
           {L"OvixFrameworkTest.Plain.1", nullptr, L"OvixFrameworkTest.Plain"},
           {L"OvixFrameworkTest.Plain.1\\CLSID", nullptr, braced},
           // The error lookup services: a registered class by its ProgID, an unregistered one by
           // the fixed name.
           {plain + L"\\ExtendedErrors\\" + BracedId(CLSID_FrameworkTestReporter), nullptr,
            L"OvixFrameworkTest.Reporter.1"},
           {ClassKey(CLSID_FrameworkTestSingleton) + L"\\ExtendedErrors\\" +
                BracedId(CLSID_FrameworkTestLookupService),
            nullptr, L"Error Lookup Service"},
           {L"Component Categories\\" + BracedId(CATID_FrameworkTestCategory), L"409",
            L"OVIX Framework Test Category"},
       }) {
    EXPECT_EQ(ClassesValue(e.path, e.name), e.value) << test_support::Narrow(e.path);
  }
  std::filesystem::path server(test_support::Narrow(ClassesValue(plain + L"\\InprocServer32")));
  EXPECT_TRUE(
      std::filesystem::equivalent(server, test_support::LibraryPath("ovix_framework_testlib")));

  for (const CATID* catid :
       {&CATID_Programmable, &CATID_FrameworkTestCategory, &CATID_FrameworkTestOtherCategory}) {
    EXPECT_TRUE(ClassesKeyExists(Implements(CLSID_FrameworkTestPlain, *catid)));
  }
  // A class without categories of its own is still programmable.
  EXPECT_TRUE(ClassesKeyExists(Implements(CLSID_FrameworkTestReporter, CATID_Programmable)));
  EXPECT_FALSE(
      ClassesKeyExists(Implements(CLSID_FrameworkTestReporter, CATID_FrameworkTestCategory)));
}

TEST(RegistrationTest, UnregistrationRemovesTheClassesAndIsHarmlessWhenRepeated) {
  RegisteredTestLibrary library;
  ASSERT_EQ(library.registered(), S_OK);
  ASSERT_EQ(CallTestLibrary("ovixDllRegisterServer"), S_OK);  // registering twice leaves one set
  EXPECT_EQ(ClassesValue(ClassKey(CLSID_FrameworkTestValue)), L"OvixFrameworkTest.Value");

  EXPECT_EQ(CallTestLibrary("ovixDllUnregisterServer"), S_OK);
  for (const std::wstring& path :
       {ClassKey(CLSID_FrameworkTestPlain), ClassKey(CLSID_FrameworkTestValue),
        std::wstring(L"OvixFrameworkTest.Plain"), std::wstring(L"OvixFrameworkTest.Plain.1"),
        L"Component Categories\\" + BracedId(CATID_FrameworkTestCategory)}) {
    EXPECT_FALSE(ClassesKeyExists(path)) << test_support::Narrow(path);
  }
  EXPECT_EQ(CallTestLibrary("ovixDllUnregisterServer"), S_OK);  // classes that are not registered
  EXPECT_EQ(CallTestLibrary("DllRegisterServer"), S_OK);
  EXPECT_FALSE(ClassesKeyExists(
      ClassKey(CLSID_FrameworkTestPlain)));  // the plain entry point writes nothing
}

TEST(RegistrationTest, DeniedWriteStopsAtThatClass) {
  test_support::TempRegistry registry;
  PlatformDenyRegistryWrites(HKEY_CLASSES_ROOT, ClassKey(CLSID_FrameworkTestPlain).c_str());
  EXPECT_EQ(CallTestLibrary("ovixDllRegisterServer"), SELFREG_E_CLASS);
  PlatformClearRegistryDenials();
  EXPECT_EQ(ClassesValue(ClassKey(CLSID_FrameworkTestReporter)), L"OvixFrameworkTest.Reporter");
  EXPECT_FALSE(ClassesKeyExists(ClassKey(CLSID_FrameworkTestPlain)));
  EXPECT_FALSE(ClassesKeyExists(ClassKey(CLSID_FrameworkTestSingleton)));
}

TEST(RegistrationTest, FailingCategoryManagerFailsRegistration) {
  test_support::TempRegistry registry;
  FailingFactory failing(E_FAIL);
  ProcessClass manager(CLSID_StdComponentCategoriesMgr, &failing);
  EXPECT_EQ(CallTestLibrary("ovixDllRegisterServer"), E_FAIL);
  EXPECT_FALSE(ClassesKeyExists(ClassKey(CLSID_FrameworkTestReporter)));
}

// A category manager that refuses to link classes to one category and accepts everything else
// without writing anything.
class RefusingCategoryManager final : public ICatRegister, public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
    } else if (riid == IID_ICatRegister) {
      *object = static_cast<ICatRegister*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown*, REFIID riid, void** object) override {
    return QueryInterface(riid, object);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
  HRESULT RegisterCategories(ULONG, CATEGORYINFO*) override { return S_OK; }
  HRESULT UnRegisterCategories(ULONG, CATID*) override { return S_OK; }
  HRESULT RegisterClassImplCategories(REFCLSID, ULONG, CATID* ids) override {
    return ids[0] == CATID_FrameworkTestOtherCategory ? E_ACCESSDENIED : S_OK;
  }
  HRESULT UnRegisterClassImplCategories(REFCLSID, ULONG, CATID*) override { return S_OK; }
  HRESULT RegisterClassReqCategories(REFCLSID, ULONG, CATID*) override { return S_OK; }
  HRESULT UnRegisterClassReqCategories(REFCLSID, ULONG, CATID*) override { return S_OK; }
};

TEST(RegistrationTest, FailedCategoryLinkGivesEFailAfterTheClassKeys) {
  test_support::TempRegistry registry;
  RefusingCategoryManager refusing;
  ProcessClass manager(CLSID_StdComponentCategoriesMgr, static_cast<IClassFactory*>(&refusing));
  EXPECT_EQ(CallTestLibrary("ovixDllRegisterServer"), E_FAIL);
  EXPECT_TRUE(ClassesKeyExists(ClassKey(CLSID_FrameworkTestPlain)));
  EXPECT_FALSE(ClassesKeyExists(ClassKey(CLSID_FrameworkTestSingleton)));
}

// The white-box tests' own table, registered from this program.
TEST(RegistrationTest, ReRegistrationUnderAnotherTypeLibraryNameRemovesTheOldProgIDs) {
  test_support::TempRegistry registry;
  ASSERT_EQ(ZyqRegisterServer(&LIBID_OvixFrameworkTest, L"FirstLib"), S_OK);
  EXPECT_EQ(ClassesValue(L"FirstLib.Plain\\CLSID"), BracedId(CLSID_FrameworkUnitPlain));
  EXPECT_EQ(
      ClassesValue(ClassKey(CLSID_FrameworkUnitSingleton) + L"\\InprocServer32", L"ThreadingModel"),
      L"Both");

  ASSERT_EQ(ZyqRegisterServer(&LIBID_OvixFrameworkTest, L"SecondLib"), S_OK);
  EXPECT_FALSE(ClassesKeyExists(L"FirstLib.Plain"));
  EXPECT_FALSE(ClassesKeyExists(L"FirstLib.Plain.1"));
  EXPECT_EQ(ClassesValue(ClassKey(CLSID_FrameworkUnitPlain)), L"SecondLib.Plain");
  EXPECT_EQ(ClassesValue(L"SecondLib.Plain.1\\CLSID"), BracedId(CLSID_FrameworkUnitPlain));

  // A class whose version-independent ProgID is gone loses its class key and fails.
  ASSERT_TRUE(DeleteKeyAndSubKeys(HKEY_CLASSES_ROOT, L"SecondLib.Plain"));
  EXPECT_EQ(ZyqUnregisterServer(), SELFREG_E_CLASS);
  EXPECT_FALSE(ClassesKeyExists(ClassKey(CLSID_FrameworkUnitPlain)));
  EXPECT_TRUE(ClassesKeyExists(ClassKey(CLSID_FrameworkUnitSingleton)));  // the walk stopped
}

TEST(VersionedRegistryPathTest, InsertsTheInstallationSegmentAfterThePrefix) {
  OVIXSxS::OverrideCurrentInstallation(L"Tarvola", L"10.1");
  struct Case {
    const wchar_t* path;
    int answer;
    const wchar_t* versioned;
  };
  std::wstring tooLong = L"SOFTWARE\\OVIX\\" + std::wstring(250, L'k');
  for (Case c :
       {Case{L"SOFTWARE\\OVIX\\Settings", 1, L"SOFTWARE\\OVIX\\Tarvola10.1\\Settings"},
        Case{L"\\SOFTWARE\\OVIX\\Settings", 1, L"\\SOFTWARE\\OVIX\\Tarvola10.1\\Settings"},
        Case{L"software\\ovix\\Settings", 1, L"software\\ovix\\Tarvola10.1\\Settings"},
        Case{L"SOFTWARE\\OVIX\\Tarvola10.1\\Settings", 0, L"SOFTWARE\\OVIX\\Tarvola10.1\\Settings"},
        Case{L"CLSID\\{00000000-0000-0000-0000-000000000000}", 0,
             L"CLSID\\{00000000-0000-0000-0000-000000000000}"},
        Case{nullptr, 0, L""}, Case{tooLong.c_str(), 0, L""}}) {
    wchar_t buffer[kVersionedPathChars] = L"junk";
    EXPECT_EQ(GetVersionedRegKeyW(c.path, buffer, kVersionedPathChars), c.answer);
    EXPECT_STREQ(buffer, c.versioned);
  }
  wchar_t small[8] = L"junk";
  EXPECT_EQ(GetVersionedRegKeyW(L"CLSID\\Something", small, 8), 0);  // no cut-down path
  EXPECT_STREQ(small, L"");
  OVIXSxS::OverrideCurrentInstallation(nullptr, nullptr);
}

TEST(VersionedRegistryPathTest, MachineKeysFallBackToTheUserAndLongPathsFail) {
  test_support::TempRegistry registry;
  OVIXSxS::OverrideCurrentInstallation(L"Tarvola", L"10.1");
  PlatformDenyRegistryWrites(HKEY_LOCAL_MACHINE, L"SOFTWARE");
  HKEY key = nullptr;
  wchar_t emptyClass[] = L"";
  ASSERT_EQ(OVIX_RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\OVIX\\Settings", 0, emptyClass, 0,
                                 KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\OVIX\\Tarvola10.1\\Settings", 0, KEY_READ, &key),
      ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(OVIX_RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\OVIX\\Settings", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);

  std::wstring tooLong = L"SOFTWARE\\OVIX\\" + std::wstring(250, L'k');
  EXPECT_EQ(OVIX_RegOpenKeyExW(HKEY_CURRENT_USER, tooLong.c_str(), 0, KEY_READ, &key),
            ERROR_INSUFFICIENT_BUFFER);
  OVIXSxS::OverrideCurrentInstallation(nullptr, nullptr);
}

TEST(RegistrationHelpersTest, ExtendedAttributesAndKeyTrees) {
  test_support::TempRegistry registry;
  ASSERT_TRUE(RegisterExtendedAttribute(CLSID_FrameworkUnitOther, L"Settings:Color", L"Blue"));
  wchar_t value[32] = {};
  DWORD bytes = sizeof value;
  ASSERT_TRUE(ReadExtendedAttribute(CLSID_FrameworkUnitOther, L"Settings:Color", value, &bytes));
  EXPECT_STREQ(value, L"Blue");
  EXPECT_EQ(ClassesValue(ClassKey(CLSID_FrameworkUnitOther) + L"\\Settings", L"Color"), L"Blue");
  EXPECT_FALSE(ReadExtendedAttribute(CLSID_FrameworkUnitOther, L"Settings:Color", nullptr, &bytes));
  EXPECT_FALSE(RegisterExtendedAttribute(CLSID_FrameworkUnitOther, nullptr, L"Blue"));
  EXPECT_FALSE(RegisterExtendedAttribute(CLSID_FrameworkUnitOther, L"Settings:Color", nullptr));

  ASSERT_TRUE(
      RegisterExtendedAttribute(CLSID_FrameworkUnitOther, L"Settings\\Deep\\Deeper:Size", L"3"));
  ASSERT_TRUE(UnregisterExtendedAttribute(CLSID_FrameworkUnitOther, L"Settings:Color"));
  EXPECT_FALSE(ClassesKeyExists(ClassKey(CLSID_FrameworkUnitOther) + L"\\Settings"));
  EXPECT_TRUE(ClassesKeyExists(ClassKey(CLSID_FrameworkUnitOther)));
  EXPECT_FALSE(DeleteKeyAndSubKeys(HKEY_CLASSES_ROOT, L"No\\Such\\Key"));

  ASSERT_TRUE(
      RegisterELSWithCLSID(CLSID_FrameworkUnitOther, CLSID_FrameworkUnitPlain, L"Given Name"));
  EXPECT_EQ(ClassesValue(ClassKey(CLSID_FrameworkUnitOther) + L"\\ExtendedErrors\\" +
                         BracedId(CLSID_FrameworkUnitPlain)),
            L"Given Name");
  EXPECT_TRUE(UnregisterUnknown(L"Never.Registered", CLSID_FrameworkUnitSingleton));

  // Side-by-side ProgIDs are pointed at the class where their keys exist.
  HKEY key = nullptr;
  wchar_t emptyClass[] = L"";
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Side.Server.1\\CLSID", 0, emptyClass, 0, KEY_WRITE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_TRUE(RegisterSxSLocalServerProgID(CLSID_FrameworkUnitOther, L"Side.Server"));
  EXPECT_EQ(ClassesValue(L"Side.Server.1\\CLSID"), BracedId(CLSID_FrameworkUnitOther));
  EXPECT_FALSE(ClassesKeyExists(L"Side.Server"));
}

TEST(RegistrationHelpersTest, TypeLibraryKeys) {
  test_support::TempRegistry registry;
  // This program's module carries no type library.
  EXPECT_FALSE(RegisterTypeLibrary());
  ComPtr<ITypeLib> library;
  std::wstring path = test_support::Widen(test_support::LibraryPath("ovix_framework_testlib"));
  ASSERT_EQ(LoadTypeLib(path.c_str(), library.put()), S_OK);
  ASSERT_EQ(RegisterTypeLib(library.get(), path.c_str(), nullptr), S_OK);
  ASSERT_TRUE(ClassesKeyExists(L"TypeLib\\" + BracedId(LIBID_OvixFrameworkTest)));
  EXPECT_TRUE(UnregisterTypeLibrary(&LIBID_OvixFrameworkTest));
  EXPECT_FALSE(ClassesKeyExists(L"TypeLib\\" + BracedId(LIBID_OvixFrameworkTest)));
  EXPECT_FALSE(UnregisterTypeLibrary(&LIBID_OvixFrameworkTest));
  EXPECT_FALSE(UnregisterTypeLibrary(nullptr));
}

}  // namespace

}  // namespace framework
