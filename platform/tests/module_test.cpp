#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <platform/com.h>
#include <platform/module.h>
#include <platform/typelib.h>
#include <test_support/build_paths.h>
#include <test_support/temp_registry.h>

#include "fixtures/fixture_paths.h"

namespace {

using Calls = std::vector<std::string>;

std::wstring FileNameOf(HMODULE module) {
  wchar_t buffer[4096];
  DWORD chars = GetModuleFileNameW(module, buffer, 4096);
  return std::wstring(buffer, chars);
}

int MainProgramMarker() { return 1; }

TEST(Module, LoadsAreCountedAndDllMainSeesFirstLoadAndLastUnload) {
  fixture::DllMainLog log;
  HMODULE first = LoadLibraryW(fixture::WideLibraryPath().c_str());
  ASSERT_NE(first, nullptr);
  HMODULE second = LoadLibraryW(fixture::WideLibraryPath().c_str());
  EXPECT_EQ(second, first);
  EXPECT_EQ(log.calls(), Calls{"attach"});

  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(GetModuleHandleW(fixture::WideLibraryPath().c_str()), first);
  EXPECT_NE(GetProcAddress(first, "DllGetClassObject"), nullptr);
  EXPECT_EQ(log.calls(), Calls{"attach"});

  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(log.calls(), (Calls{"attach", "detach"}));
  EXPECT_EQ(GetModuleHandleW(fixture::WideLibraryPath().c_str()), nullptr);
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(GetProcAddress(first, "DllGetClassObject"), nullptr);

  // A library loaded again is attached again, under the same handle.
  HMODULE again = LoadLibraryW(fixture::WideLibraryPath().c_str());
  EXPECT_EQ(again, first);
  EXPECT_EQ(log.calls(), (Calls{"attach", "detach", "attach"}));
  EXPECT_TRUE(FreeLibrary(again));
}

TEST(Module, LibrarySeesOneHandleWhileLoading) {
  HMODULE module = LoadLibraryW(fixture::WideLibraryPath().c_str());
  ASSERT_NE(module, nullptr);
  auto atInit =
      reinterpret_cast<fixture::ModuleSeenFn>(GetProcAddress(module, fixture::kModuleAtInitSymbol));
  auto atAttach = reinterpret_cast<fixture::ModuleSeenFn>(
      GetProcAddress(module, fixture::kModuleAtAttachSymbol));
  ASSERT_NE(atInit, nullptr);
  ASSERT_NE(atAttach, nullptr);
  EXPECT_EQ(atInit(), module);
  EXPECT_EQ(atAttach(), module);
  // Found by address while it loaded, yet counted: one FreeLibrary unloads it.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(fixture::WideLibraryPath().c_str()), nullptr);
}

TEST(Module, DllMainRefusingAttachFailsTheLoad) {
  fixture::DllMainLog log;
  setenv(fixture::kRefuseVariable, "1", 1);
  HMODULE module = LoadLibraryW(fixture::WideLibraryPath().c_str());
  unsetenv(fixture::kRefuseVariable);
  EXPECT_EQ(module, nullptr);
  EXPECT_EQ(log.calls(), (Calls{"attach", "detach"}));
  EXPECT_EQ(GetModuleHandleW(fixture::WideLibraryPath().c_str()), nullptr);

  module = LoadLibraryW(fixture::WideLibraryPath().c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(Module, LoadFailsForWhatIsNotALibrary) {
  test_support::TempFolder folder;
  std::string text = folder.path() + "/text.so";
  std::ofstream(text) << "not a library\n";
  const std::wstring names[] = {L"", folder.wpath() + L"/missing.so", test_support::Widen(text),
                                folder.wpath()};
  for (const std::wstring& name : names) {
    EXPECT_EQ(LoadLibraryW(name.c_str()), nullptr) << test_support::Narrow(name);
  }
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&folder)));
}

TEST(Module, GetProcAddressAnswersOnlyTheModulesOwnExports) {
  HMODULE bare = LoadLibraryW(fixture::WideBarePath().c_str());
  ASSERT_NE(bare, nullptr);
  EXPECT_NE(GetProcAddress(bare, "BareLibraryFreeUnused"), nullptr);
  // Defined by the platform library that it depends on, not by the library itself.
  EXPECT_EQ(GetProcAddress(bare, "CoFreeUnusedLibraries"), nullptr);
  EXPECT_EQ(GetProcAddress(bare, "NoSuchEntry"), nullptr);
  EXPECT_EQ(GetProcAddress(bare, nullptr), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "BareLibraryFreeUnused"), nullptr);
  EXPECT_TRUE(FreeLibrary(bare));
}

TEST(Module, Oleaut32NamesThePlatformLibrary) {
  for (const wchar_t* name : {L"oleaut32.dll", L"OLEAUT32.DLL", L"OleAut32.Dll"}) {
    HMODULE module = LoadLibraryW(name);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "UnRegisterTypeLib")),
              reinterpret_cast<void*>(&UnRegisterTypeLib));
    EXPECT_EQ(FileNameOf(module), test_support::Widen(test_support::LibraryPath("ovix_platform")));
    EXPECT_EQ(GetModuleHandleW(L"oleaut32.dll"), module);
    EXPECT_TRUE(FreeLibrary(module));
  }
}

TEST(Module, GetModuleFileNameWCutsToTheBuffer) {
  HMODULE module = LoadLibraryW(fixture::WideLibraryPath().c_str());
  ASSERT_NE(module, nullptr);
  std::wstring path = fixture::WideLibraryPath();
  EXPECT_EQ(FileNameOf(module), path);

  wchar_t small[6] = {L'x', L'x', L'x', L'x', L'x', L'x'};
  EXPECT_EQ(GetModuleFileNameW(module, small, 6), 6u);
  EXPECT_EQ(std::wstring(small), path.substr(0, 5));

  wchar_t exact[512];
  DWORD fits = static_cast<DWORD>(path.size() + 1);
  EXPECT_EQ(GetModuleFileNameW(module, exact, fits), path.size());
  EXPECT_EQ(std::wstring(exact), path);
  EXPECT_EQ(GetModuleFileNameW(module, exact, fits - 1), fits - 1);
  EXPECT_EQ(GetModuleFileNameW(module, exact, 0), 0u);
  EXPECT_EQ(GetModuleFileNameW(module, nullptr, 10), 0u);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleFileNameW(module, exact, 512), 0u);
}

TEST(Module, GetModuleHandleWFindsLoadedLibrariesByPathOrFileName) {
  EXPECT_EQ(GetModuleHandleW(L"libovix_fixture_library.so"), nullptr);
  HMODULE module = LoadLibraryW(fixture::WideLibraryPath().c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandleW(L"libovix_fixture_library.so"), module);
  EXPECT_EQ(GetModuleHandleW(fixture::WideLibraryPath().c_str()), module);
  EXPECT_EQ(GetModuleHandleW(L"/nowhere/libovix_fixture_library.so"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));

  HMODULE main = GetModuleHandleW(nullptr);
  ASSERT_NE(main, nullptr);
  std::string exe(4096, '\0');
  exe.resize(static_cast<size_t>(readlink("/proc/self/exe", exe.data(), exe.size())));
  EXPECT_EQ(FileNameOf(main), test_support::Widen(exe));
  EXPECT_EQ(FileNameOf(nullptr), test_support::Widen(exe));
}

TEST(Module, GetModuleFromAddressFindsTheModuleThatHoldsIt) {
  HMODULE module = LoadLibraryW(fixture::WideLibraryPath().c_str());
  ASSERT_NE(module, nullptr);
  FARPROC entry = GetProcAddress(module, "DllCanUnloadNow");
  EXPECT_EQ(GetModuleFromAddress(reinterpret_cast<const void*>(entry)), module);
  EXPECT_EQ(GetModuleFromAddress(reinterpret_cast<const void*>(&MainProgramMarker)),
            GetModuleHandleW(nullptr));
  EXPECT_EQ(GetModuleFromAddress(nullptr), nullptr);
  EXPECT_TRUE(FreeLibrary(module));

  // The platform library was loaded with the program: it enters the table without a load count,
  // so it cannot be freed, until a load through LoadLibraryW counts one under the same handle.
  HMODULE platform = GetModuleFromAddress(reinterpret_cast<const void*>(&CoCreateInstance));
  ASSERT_NE(platform, nullptr);
  EXPECT_EQ(FileNameOf(platform), test_support::Widen(test_support::LibraryPath("ovix_platform")));
  EXPECT_EQ(GetModuleFromAddress(reinterpret_cast<const void*>(&LoadLibraryW)), platform);
  EXPECT_FALSE(FreeLibrary(platform));
  EXPECT_EQ(LoadLibraryW(L"oleaut32.dll"), platform);
  EXPECT_TRUE(FreeLibrary(platform));
  EXPECT_FALSE(FreeLibrary(platform));
  EXPECT_EQ(GetModuleFromAddress(reinterpret_cast<const void*>(&CoCreateInstance)), platform);
}

TEST(Module, LoadStringWCopiesCutsAndMisses) {
  HMODULE module = LoadLibraryW(fixture::WideLibraryPath().c_str());
  ASSERT_NE(module, nullptr);
  struct Case {
    UINT id;
    int chars;
    int copied;
    const wchar_t* text;
  } cases[] = {
      {1, 64, 22, L"Hello from the fixture"},
      {7, 64, 5, L"Seven"},
      {1, 6, 5, L"Hello"},  // cut to the buffer and terminated
      {7, 6, 5, L"Seven"},  // exactly fits with its terminator
      {1, 1, 0, L""},       // room for the terminator only
      {3, 64, 0, L""},      // an empty string
      {99, 64, 0, L""},     // no such string
  };
  for (const Case& c : cases) {
    wchar_t buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    EXPECT_EQ(LoadStringW(module, c.id, buffer, c.chars), c.copied) << c.id << "/" << c.chars;
    EXPECT_EQ(std::wstring(buffer), c.text) << c.id << "/" << c.chars;
  }
  wchar_t buffer[8] = L"#######";
  EXPECT_EQ(LoadStringW(module, 1, buffer, 0), 0);
  EXPECT_EQ(buffer[0], L'#');
  EXPECT_EQ(LoadStringW(module, 1, nullptr, 8), 0);
  EXPECT_TRUE(FreeLibrary(module));

  // A module without a table of its own, and a handle that is no module.
  HMODULE bare = LoadLibraryW(fixture::WideBarePath().c_str());
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(LoadStringW(bare, 1, buffer, 8), 0);
  EXPECT_EQ(buffer[0], L'\0');
  EXPECT_TRUE(FreeLibrary(bare));
  EXPECT_EQ(LoadStringW(reinterpret_cast<HMODULE>(buffer), 1, buffer, 8), 0);
}

TEST(Module, LoadStringWWithoutModuleReadsOnlyTheMainProgram) {
  // The fixture's table in the global scope, where a plain lookup through the main program's
  // handle would find it: the main program has no table of its own, so there is no string.
  void* global = dlopen(fixture::LibraryPath().c_str(), RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(global, nullptr);
  ASSERT_NE(dlsym(RTLD_DEFAULT, "ovixStringTable"), nullptr);
  wchar_t buffer[32] = L"#";
  EXPECT_EQ(LoadStringW(nullptr, 1, buffer, 32), 0);
  EXPECT_EQ(buffer[0], L'\0');
  dlclose(global);
}

}  // namespace
