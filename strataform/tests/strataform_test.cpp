// The proxy/stub library through its exported entry points, registered into a temporary registry.
#include <gtest/gtest.h>

#include <filesystem>

#include <ids/strataform/categories.h>
#include <ids/strataform/type_library.h>
#include <platform/stream.h>
#include <platform/windows.h>
#include <test_support/build_paths.h>
#include <test_support/registry_values.h>
#include <test_support/temp_registry.h>

namespace strataform {

using test_support::BracedId;
using test_support::ClassesKeyExists;
using test_support::ClassesValue;

namespace {

// The library loaded from a path for the life of the object, with its entry points.
class Library {
 public:
  explicit Library(const std::string& path)
      : module_(LoadLibraryW(test_support::Widen(path).c_str())) {}
  ~Library() {
    if (module_) FreeLibrary(module_);
  }
  bool loaded() const { return module_ != nullptr; }
  HRESULT Call(const char* name) const {
    auto entry = reinterpret_cast<DllRegisterServerFn>(GetProcAddress(module_, name));
    return entry ? entry() : E_FAIL;
  }
  HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** object) const {
    auto entry =
        reinterpret_cast<DllGetClassObjectFn>(GetProcAddress(module_, "DllGetClassObject"));
    return entry ? entry(clsid, riid, object) : E_FAIL;
  }

 private:
  HMODULE module_;
};

struct Category {
  const GUID* catid;
  const wchar_t* description;
};
const Category kCategories[] = {
    {&CATID_GeoObjects, L"OVIX GeoObjects"},
    {&CATID_GeoObjectClassDescriptions, L"OVIX GeoObject Class Descriptions"},
    {&CATID_GeodatabaseWorkspaceExtensions, L"OVIX Geodatabase Workspace Extensions"},
    {&CATID_WorkspaceDatasetExtensions, L"OVIX Workspace Dataset Extensions"},
    {&CATID_NativeTypes, L"OVIX Native Types"},
    {&CATID_MetadataSynchronizers, L"OVIX Metadata Synchronizers"},
    {&CATID_GxEnabledWorkspaceFactories, L"OVIX Workspace Factories"},
    {&CATID_GeoObjectClassExtensions, L"OVIX GeoObject Class Extensions"},
    {&CATID_WorkspaceFactory, L"OVIX Workspace Factory"},
    {&CATID_PlugInWorkspaceFactoryHelpers, L"OVIX Plugin Workspace Factory Helpers"},
    {&CATID_3DExtensions, L"OVIX Voxelian Extensions"},
};

std::wstring CategoryKey(REFCATID catid) { return L"Component Categories\\" + BracedId(catid); }
std::wstring TypeLibKey() { return L"TypeLib\\" + BracedId(LIBID_strataForm) + L"\\1.0"; }
std::wstring FactoryKey() { return L"CLSID\\" + BracedId(CLSID_strataFormPSFactory); }

void ExpectCategories(bool present) {
  for (const Category& c : kCategories) {
    EXPECT_EQ(ClassesValue(CategoryKey(*c.catid), L"409"), present ? c.description : L"")
        << test_support::Narrow(c.description);
  }
}

TEST(StrataformTest, FixedCategoryIdentifiersKeepTheirValues) {
  EXPECT_EQ(BracedId(CATID_GeodatabaseWorkspaceExtensions),
            L"{DA10C1C7-09A3-11D4-9FAA-00C04F6BDF0C}");
  EXPECT_EQ(BracedId(CATID_GeoObjectClassDescriptions), L"{0813623A-A72E-11D2-8924-0000F877762D}");
  EXPECT_EQ(BracedId(CLSID_Feature), L"{52353152-891A-11D0-BEC6-00805F7C4268}");
}

TEST(StrataformTest, RegistersCategoriesFactoryAndTypeLibraryThenRemovesThem) {
  test_support::TempRegistry registry;
  Library library(test_support::LibraryPath("ovix_strataform"));
  ASSERT_TRUE(library.loaded());
  EXPECT_EQ(library.Call("DllRegisterServer"), S_OK);  // writes nothing
  EXPECT_FALSE(ClassesKeyExists(TypeLibKey()));

  ASSERT_EQ(library.Call("ovixDllRegisterServer"), S_OK);
  ExpectCategories(true);
  EXPECT_EQ(ClassesValue(FactoryKey()), L"PSFactoryBuffer");
  EXPECT_EQ(ClassesValue(FactoryKey() + L"\\InprocServer32", L"ThreadingModel"), L"Both");
  // The type library is not in the module file, so it came from the ".tlb" file beside it.
  EXPECT_EQ(ClassesValue(TypeLibKey()), L"strataForm");
  std::string tlb = test_support::LibraryDir() + "/libovix_strataform.tlb";
  EXPECT_TRUE(std::filesystem::equivalent(
      test_support::Narrow(ClassesValue(TypeLibKey() + L"\\0\\win64")), tlb));
  std::wstring help = ClassesValue(TypeLibKey() + L"\\HELPDIR");
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back(), L'/');
  EXPECT_TRUE(std::filesystem::equivalent(test_support::Narrow(help), test_support::LibraryDir()));

  ASSERT_EQ(library.Call("ovixDllUnregisterServer"), S_OK);
  ExpectCategories(false);
  EXPECT_FALSE(ClassesKeyExists(FactoryKey()));
  EXPECT_FALSE(ClassesKeyExists(L"TypeLib\\" + BracedId(LIBID_strataForm)));
}

TEST(StrataformTest, MissingTypeLibraryStillRegistersAndRemovesTheRest) {
  test_support::TempRegistry registry;
  test_support::TempFolder folder;
  std::string copy = folder.path() + "/libovix_strataform.so";
  std::filesystem::copy_file(test_support::LibraryPath("ovix_strataform"), copy);
  Library library(copy);
  ASSERT_TRUE(library.loaded());

  HRESULT hr = library.Call("ovixDllRegisterServer");
  EXPECT_TRUE(FAILED(hr));
  ComPtr<ITypeLib> none;
  EXPECT_EQ(hr, LoadTypeLib(test_support::Widen(folder.path() + "/libovix_strataform.tlb").c_str(),
                            none.put()));
  ExpectCategories(true);
  EXPECT_TRUE(ClassesKeyExists(FactoryKey()));
  EXPECT_FALSE(ClassesKeyExists(L"TypeLib\\" + BracedId(LIBID_strataForm)));

  EXPECT_EQ(library.Call("ovixDllUnregisterServer"), S_OK);
  ExpectCategories(false);
  EXPECT_FALSE(ClassesKeyExists(FactoryKey()));
}

TEST(StrataformTest, ClassObjectsAndUnloading) {
  Library library(test_support::LibraryPath("ovix_strataform"));
  ASSERT_TRUE(library.loaded());
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(library.GetClassObject(CLSID_Feature, IID_IClassFactory, &object),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(library.GetClassObject(CLSID_Feature, IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(library.Call("DllCanUnloadNow"), S_OK);

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(
      library.GetClassObject(CLSID_strataFormPSFactory, IID_IClassFactory, factory.put_void()),
      S_OK);
  EXPECT_EQ(library.Call("DllCanUnloadNow"), S_FALSE);
  void* created = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, &created),
            E_NOINTERFACE);  // nothing is proxied
  EXPECT_EQ(created, nullptr);
  factory->LockServer(TRUE);
  ComPtr<IClassFactory> kept = factory;
  factory = nullptr;
  kept->LockServer(FALSE);
  kept = nullptr;
  EXPECT_EQ(library.Call("DllCanUnloadNow"), S_OK);
}

// The proxy/stub factory's class answers only the interfaces the factory has; any other request,
// and any other class, finds no class object.
TEST(StrataformTest, ClassObjectAnswers) {
  Library library(test_support::LibraryPath("ovix_strataform"));
  ASSERT_TRUE(library.loaded());
  struct Case {
    const char* name;
    const CLSID* clsid;
    const IID* iid;
    bool outPointer;
    HRESULT answer;
  };
  const Case kCases[] = {
      {"factory class, IClassFactory", &CLSID_strataFormPSFactory, &IID_IClassFactory, true, S_OK},
      {"factory class, unsupported interface", &CLSID_strataFormPSFactory, &IID_IStream, true,
       CLASS_E_CLASSNOTAVAILABLE},
      {"unknown class", &CLSID_Feature, &IID_IClassFactory, true, CLASS_E_CLASSNOTAVAILABLE},
      {"null out pointer", &CLSID_strataFormPSFactory, &IID_IClassFactory, false, E_POINTER},
  };
  for (const Case& c : kCases) {
    void* object = reinterpret_cast<void*>(1);
    HRESULT hr = library.GetClassObject(*c.clsid, *c.iid, c.outPointer ? &object : nullptr);
    EXPECT_EQ(hr, c.answer) << c.name;
    if (!c.outPointer) continue;
    if (hr == S_OK) {
      ASSERT_NE(object, nullptr) << c.name;
      static_cast<IUnknown*>(object)->Release();
    } else {
      EXPECT_EQ(object, nullptr) << c.name;
    }
  }
  // Every reference handed out was released.
  EXPECT_EQ(library.Call("DllCanUnloadNow"), S_OK);
}

TEST(StrataformTest, FailingCategoryManagerStopsRegistration) {
  test_support::TempRegistry registry;
  Library library(test_support::LibraryPath("ovix_strataform"));
  ASSERT_TRUE(library.loaded());
  struct Failing final : IClassFactory {
    HRESULT QueryInterface(REFIID, void** object) override {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown*, REFIID, void** object) override {
      *object = nullptr;
      return E_ACCESSDENIED;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
  } failing;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_StdComponentCategoriesMgr, &failing, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  EXPECT_EQ(library.Call("ovixDllRegisterServer"), E_ACCESSDENIED);
  EXPECT_EQ(library.Call("ovixDllUnregisterServer"), E_ACCESSDENIED);
  CoRevokeClassObject(cookie);
  EXPECT_FALSE(ClassesKeyExists(TypeLibKey()));
}

}  // namespace

}  // namespace strataform
