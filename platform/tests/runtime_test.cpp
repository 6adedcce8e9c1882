#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/errorinfo.h>
#include <platform/module.h>
#include <platform/registry.h>
#include <platform/stream.h>
#include <platform/testing.h>
#include <test_support/temp_registry.h>

#include "com/registry_values.h"
#include "fixtures/fixture_paths.h"
#include "fixtures/stack_factory.h"
#include "fixtures/test_object.h"

namespace {

constexpr CLSID kOtherClass = {
    0x2A4F0C11u, 0x77D2u, 0x4B6Eu, {0x8C, 0x1D, 0x33, 0x90, 0xAB, 0x5E, 0x62, 0x17}};

// An object of a class that a test puts in: answers IPersist with the identifier it was made
// for, so that a test can tell it from the fixture library's.
class DoubleObject final : public fixture::TestObject<IPersist> {
 public:
  explicit DoubleObject(REFCLSID clsid) : clsid_(clsid) {}
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = clsid_;
    return S_OK;
  }

 private:
  CLSID clsid_;
};

// Makes objects that answer IPersist with the given identifier.
std::function<IUnknown*()> MakesPersist(CLSID clsid) {
  return [clsid] { return new DoubleObject(clsid); };
}

void RegisterServer(REFCLSID clsid, const std::wstring& path) {
  ASSERT_EQ(
      platform::WriteDefaultText(
          HKEY_CLASSES_ROOT, L"CLSID\\" + platform::GuidText(clsid) + L"\\InprocServer32", path),
      ERROR_SUCCESS);
}

CLSID ClassOf(IPersist* object) {
  CLSID clsid = GUID_NULL;
  EXPECT_EQ(object->GetClassID(&clsid), S_OK);
  return clsid;
}

bool FixtureLoaded() { return GetModuleHandleW(fixture::WideLibraryPath().c_str()) != nullptr; }

TEST(Runtime, CreatesAClassFromTheLibraryTheRegistryNames) {
  test_support::TempRegistry registry;
  fixture::DllMainLog log;
  RegisterServer(fixture::kWidgetClass, fixture::WideLibraryPath());

  ComPtr<IPersist> first;
  ASSERT_EQ(
      CoCreateInstance(fixture::kWidgetClass, nullptr, CLSCTX_ALL, IID_IPersist, first.put_void()),
      S_OK);
  EXPECT_EQ(ClassOf(first.get()), fixture::kWidgetClass);
  ComPtr<IPersist> second;
  ASSERT_EQ(CoCreateInstance(fixture::kWidgetClass, nullptr, CLSCTX_INPROC_SERVER, IID_IPersist,
                             second.put_void()),
            S_OK);
  EXPECT_NE(first.get(), second.get());

  ComPtr<IClassFactory> factory;
  EXPECT_EQ(CoGetClassObject(fixture::kWidgetClass, CLSCTX_ALL, nullptr, IID_IClassFactory,
                             factory.put_void()),
            S_OK);
  EXPECT_NE(factory.get(), nullptr);
  // Loaded once for all of that: one attach, and a single unload once it is idle.
  EXPECT_EQ(log.calls(), std::vector<std::string>{"attach"});
  factory = nullptr;
  first = nullptr;
  second = nullptr;
  CoFreeUnusedLibraries();
  EXPECT_FALSE(FixtureLoaded());
  EXPECT_EQ(log.calls(), (std::vector<std::string>{"attach", "detach"}));
}

TEST(Runtime, ProcessRegistrationWinsOverBuiltInAndRegistryClasses) {
  test_support::TempRegistry registry;
  RegisterServer(fixture::kWidgetClass, fixture::WideLibraryPath());
  const CLSID classes[] = {fixture::kWidgetClass, CLSID_OVIXExtendedErrorInfo};
  for (const CLSID& clsid : classes) {
    fixture::StackFactory factory(MakesPersist(kOtherClass));
    DWORD cookie = 0;
    ASSERT_EQ(
        CoRegisterClassObject(clsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
        S_OK);
    ComPtr<IPersist> object;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IPersist, object.put_void()), S_OK);
    EXPECT_EQ(ClassOf(object.get()), kOtherClass);
    EXPECT_EQ(factory.created(), 1);

    // A registration for a context that is not asked for is not used.
    object = nullptr;
    EXPECT_NE(
        CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IPersist, object.put_void()),
        S_OK);
    EXPECT_EQ(factory.created(), 1);

    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(factory.refs(), 0u);
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  }
  // Revoked: the registry's class and the built-in class answer again.
  ComPtr<IPersist> widget;
  ASSERT_EQ(
      CoCreateInstance(fixture::kWidgetClass, nullptr, CLSCTX_ALL, IID_IPersist, widget.put_void()),
      S_OK);
  EXPECT_EQ(ClassOf(widget.get()), fixture::kWidgetClass);
  ComPtr<IErrorRecords> records;
  EXPECT_EQ(CoCreateInstance(CLSID_OVIXExtendedErrorInfo, nullptr, CLSCTX_ALL, IID_IErrorRecords,
                             records.put_void()),
            S_OK);
  widget = nullptr;
  CoFreeUnusedLibraries();
}

TEST(Runtime, NewestRegistrationOfAClassWins) {
  fixture::StackFactory older(MakesPersist(fixture::kWidgetClass));
  fixture::StackFactory newer(MakesPersist(kOtherClass));
  DWORD olderCookie = 0;
  DWORD newerCookie = 0;
  ASSERT_EQ(
      CoRegisterClassObject(kOtherClass, &older, CLSCTX_ALL, REGCLS_MULTIPLEUSE, &olderCookie),
      S_OK);
  ASSERT_EQ(
      CoRegisterClassObject(kOtherClass, &newer, CLSCTX_ALL, REGCLS_MULTIPLEUSE, &newerCookie),
      S_OK);
  EXPECT_NE(olderCookie, newerCookie);
  ComPtr<IPersist> object;
  ASSERT_EQ(CoCreateInstance(kOtherClass, nullptr, CLSCTX_ALL, IID_IPersist, object.put_void()),
            S_OK);
  EXPECT_EQ(newer.created(), 1);
  EXPECT_EQ(CoRevokeClassObject(newerCookie), S_OK);
  ASSERT_EQ(CoCreateInstance(kOtherClass, nullptr, CLSCTX_ALL, IID_IPersist, object.put_void()),
            S_OK);
  EXPECT_EQ(older.created(), 1);
  EXPECT_EQ(CoRevokeClassObject(olderCookie), S_OK);
}

TEST(Runtime, CreationFailuresNameTheirCause) {
  test_support::TempRegistry registry;
  test_support::TempFolder folder;
  const CLSID missingLibrary = {0x11111111u, 0x1111u, 0x1111u, {1, 1, 1, 1, 1, 1, 1, 1}};
  const CLSID noEntryPoint = {0x22222222u, 0x2222u, 0x2222u, {2, 2, 2, 2, 2, 2, 2, 2}};
  const CLSID notServed = {0x33333333u, 0x3333u, 0x3333u, {3, 3, 3, 3, 3, 3, 3, 3}};
  const CLSID unregistered = {0x44444444u, 0x4444u, 0x4444u, {4, 4, 4, 4, 4, 4, 4, 4}};
  RegisterServer(missingLibrary, folder.wpath() + L"/missing.so");
  RegisterServer(noEntryPoint, fixture::WideBarePath());
  RegisterServer(notServed, fixture::WideLibraryPath());
  struct Case {
    const CLSID* clsid;
    DWORD context;
    HRESULT expected;
  } cases[] = {
      {&unregistered, CLSCTX_ALL, REGDB_E_CLASSNOTREG},
      {&missingLibrary, CLSCTX_ALL, CO_E_DLLNOTFOUND},
      {&noEntryPoint, CLSCTX_ALL, CO_E_ERRORINDLL},
      {&notServed, CLSCTX_ALL, CLASS_E_CLASSNOTAVAILABLE},
      {&notServed, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
      {&notServed, 0, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    IUnknown* object = reinterpret_cast<IUnknown*>(&folder);
    EXPECT_EQ(CoCreateInstance(*c.clsid, nullptr, c.context, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              c.expected)
        << platform::GuidText(*c.clsid).c_str();
    EXPECT_EQ(object, nullptr);
  }
  EXPECT_EQ(CoCreateInstance(notServed, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
  // The library without an entry point is not kept loaded.
  EXPECT_EQ(GetModuleHandleW(fixture::WideBarePath().c_str()), nullptr);
  CoFreeUnusedLibraries();
  EXPECT_FALSE(FixtureLoaded());
}

TEST(Runtime, RegistrationArgumentsAreChecked) {
  fixture::StackFactory factory(MakesPersist(kOtherClass));
  DWORD cookie = 7;
  EXPECT_EQ(CoRegisterClassObject(kOtherClass, nullptr, CLSCTX_ALL, REGCLS_MULTIPLEUSE, &cookie),
            E_INVALIDARG);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(CoRegisterClassObject(kOtherClass, &factory, CLSCTX_ALL, REGCLS_MULTIPLEUSE, nullptr),
            E_POINTER);
  EXPECT_EQ(CoRevokeClassObject(12345), CO_E_OBJNOTREG);
  EXPECT_EQ(factory.refs(), 0u);
}

TEST(Runtime, FreeUnusedLibrariesUnloadsOnlyAnIdleLibrary) {
  test_support::TempRegistry registry;
  RegisterServer(fixture::kWidgetClass, fixture::WideLibraryPath());
  ComPtr<IPersist> object;
  ASSERT_EQ(
      CoCreateInstance(fixture::kWidgetClass, nullptr, CLSCTX_ALL, IID_IPersist, object.put_void()),
      S_OK);
  CoFreeUnusedLibraries();
  ASSERT_TRUE(FixtureLoaded());
  EXPECT_EQ(ClassOf(object.get()), fixture::kWidgetClass);  // its code is still there

  // A server lock held through the factory keeps it too.
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(fixture::kWidgetClass, CLSCTX_ALL, nullptr, IID_IClassFactory,
                             factory.put_void()),
            S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  object = nullptr;
  CoFreeUnusedLibraries();
  EXPECT_TRUE(FixtureLoaded());
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory = nullptr;
  CoFreeUnusedLibraries();
  EXPECT_FALSE(FixtureLoaded());

  // A library loaded for a class comes back when asked again.
  ASSERT_EQ(
      CoCreateInstance(fixture::kWidgetClass, nullptr, CLSCTX_ALL, IID_IPersist, object.put_void()),
      S_OK);
  object = nullptr;
  CoFreeUnusedLibraries();
  EXPECT_FALSE(FixtureLoaded());
}

TEST(Runtime, LibraryStaysWhileItsFactoryMakesTheObject) {
  // Between handing out its factory and making the object, the library has nothing alive; an
  // unload asked for in that window must wait.
  test_support::TempRegistry registry;
  RegisterServer(fixture::kWidgetClass, fixture::WideLibraryPath());
  setenv(fixture::kFreeInCreateVariable, "1", 1);
  ComPtr<IPersist> object;
  HRESULT hr =
      CoCreateInstance(fixture::kWidgetClass, nullptr, CLSCTX_ALL, IID_IPersist, object.put_void());
  unsetenv(fixture::kFreeInCreateVariable);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(ClassOf(object.get()), fixture::kWidgetClass);
  object = nullptr;
  CoFreeUnusedLibraries();
  EXPECT_FALSE(FixtureLoaded());
}

TEST(Runtime, ConcurrentCreationAndUnloadingStaySound) {
  test_support::TempRegistry registry;
  fixture::DllMainLog log;
  RegisterServer(fixture::kWidgetClass, fixture::WideLibraryPath());
  constexpr int kThreads = 4;
  std::atomic<int> failures{0};
  std::atomic<int> running{kThreads};
  // Each thread keeps its objects until all have finished: an object's last release returns
  // through the library's code, so none is released while another thread may unload it.
  std::vector<std::vector<ComPtr<IPersist>>> kept(kThreads);
  std::vector<std::thread> creators;
  for (int t = 0; t < kThreads; ++t) {
    creators.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        ComPtr<IPersist> object;
        if (CoCreateInstance(fixture::kWidgetClass, nullptr, CLSCTX_ALL, IID_IPersist,
                             object.put_void()) != S_OK ||
            ClassOf(object.get()) != fixture::kWidgetClass) {
          ++failures;
        }
        kept[t].push_back(std::move(object));
      }
      --running;
    });
  }
  std::thread unloader([&] {
    while (running > 0) CoFreeUnusedLibraries();
  });
  for (auto& creator : creators) creator.join();
  unloader.join();
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(FixtureLoaded());
  kept.clear();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(FixtureLoaded());
  std::vector<std::string> calls = log.calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "attach"),
            std::count(calls.begin(), calls.end(), "detach"));
}

TEST(Runtime, ProgIdsRoundTripThroughTheRegistry) {
  test_support::TempRegistry registry;
  std::wstring clsidText = platform::GuidText(fixture::kWidgetClass);
  ASSERT_EQ(platform::WriteDefaultText(HKEY_CLASSES_ROOT, L"CLSID\\" + clsidText + L"\\ProgID",
                                       L"fixtureLib.Widget.1"),
            ERROR_SUCCESS);
  ASSERT_EQ(platform::WriteDefaultText(HKEY_CLASSES_ROOT, L"fixtureLib.Widget.1\\CLSID", clsidText),
            ERROR_SUCCESS);

  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(fixture::kWidgetClass, &progId), S_OK);
  EXPECT_EQ(std::wstring(progId), L"fixtureLib.Widget.1");
  CLSID clsid = GUID_NULL;
  EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
  EXPECT_EQ(clsid, fixture::kWidgetClass);
  CoTaskMemFree(progId);
  // Keys are found whatever the case of the name.
  EXPECT_EQ(CLSIDFromProgID(L"FIXTURELIB.WIDGET.1", &clsid), S_OK);
  EXPECT_EQ(clsid, fixture::kWidgetClass);
}

TEST(Runtime, ProgIdLookupsFailPlainly) {
  test_support::TempRegistry registry;
  ASSERT_EQ(platform::WriteDefaultText(HKEY_CLASSES_ROOT, L"broken.Class\\CLSID", L"{not-a-guid}"),
            ERROR_SUCCESS);
  ASSERT_EQ(platform::WriteDefaultText(HKEY_CLASSES_ROOT, L"CLSID\\CLSID", L"{not-a-guid}"),
            ERROR_SUCCESS);
  LPOLESTR progId = reinterpret_cast<LPOLESTR>(&registry);
  EXPECT_EQ(ProgIDFromCLSID(kOtherClass, &progId), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(progId, nullptr);
  EXPECT_EQ(ProgIDFromCLSID(kOtherClass, nullptr), E_POINTER);

  struct Case {
    const wchar_t* progId;
    HRESULT expected;
  } cases[] = {
      {L"missing.Class", CO_E_CLASSSTRING},
      {L"broken.Class", CO_E_CLASSSTRING},
      {L"", CO_E_CLASSSTRING},
      {L"CLSID\\CLSID\\..", CO_E_CLASSSTRING},
      {nullptr, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    CLSID clsid = kOtherClass;
    EXPECT_EQ(CLSIDFromProgID(c.progId, &clsid), c.expected);
    EXPECT_EQ(clsid, GUID_NULL);
  }
}

}  // namespace
