#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/module.h>
#include <platform/registry.h>
#include <platform/testing.h>
#include <platform/typelib.h>
#include <test_support/temp_registry.h>

#include "com/registry_values.h"
#include "fixtures/fixture_paths.h"

namespace {

constexpr GUID kTextLibrary = {
    0x4C1D9E73u, 0x0A2Bu, 0x4F56u, {0xB8, 0x17, 0x6E, 0x3A, 0x90, 0xC2, 0x5D, 0x81}};
constexpr const char* kTextLibraryText =
    "OVIX-TYPELIB 1\r\n"
    "name=textLib\r\n"
    "guid={4c1d9e73-0a2b-4f56-b817-6e3a90c25d81}\r\n"
    "version=2.10\r\n"
    "lcid=0x409\r\n";

std::wstring WriteFile(const test_support::TempFolder& folder, const std::string& name,
                       const std::string& content) {
  std::string path = folder.path() + "/" + name;
  std::ofstream(path, std::ios::binary) << content;
  return test_support::Widen(path);
}

struct Attributes {
  GUID guid;
  WORD major;
  WORD minor;
  LCID lcid;
  std::wstring name;
};

Attributes Read(ITypeLib* library) {
  TLIBATTR* attributes = nullptr;
  EXPECT_EQ(library->GetLibAttr(&attributes), S_OK);
  Attributes out{
      attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum, attributes->lcid, {}};
  EXPECT_EQ(attributes->syskind, SYS_WIN64);
  library->ReleaseTLibAttr(attributes);
  BString name;
  EXPECT_EQ(library->GetName(&name), S_OK);
  out.name = name.get();
  return out;
}

std::wstring ReadKey(const std::wstring& path) {
  std::wstring text;
  return platform::ReadDefaultText(HKEY_CLASSES_ROOT, path, &text) == ERROR_SUCCESS ? text
                                                                                    : L"<missing>";
}

TEST(TypeLib, LoadsATextFile) {
  test_support::TempFolder folder;
  ComPtr<ITypeLib> library;
  ASSERT_EQ(LoadTypeLib(WriteFile(folder, "text.tlb", kTextLibraryText).c_str(), library.put()),
            S_OK);
  Attributes attributes = Read(library.get());
  EXPECT_EQ(attributes.guid, kTextLibrary);
  EXPECT_EQ(attributes.major, 2);
  EXPECT_EQ(attributes.minor, 10);
  EXPECT_EQ(attributes.lcid, 0x409u);
  EXPECT_EQ(attributes.name, L"textLib");
}

TEST(TypeLib, LoadsTheTextALibraryExportsAndFreesTheLibrary) {
  fixture::DllMainLog log;
  ComPtr<ITypeLib> library;
  ASSERT_EQ(LoadTypeLib(fixture::WideLibraryPath().c_str(), library.put()), S_OK);
  Attributes attributes = Read(library.get());
  EXPECT_EQ(attributes.guid, fixture::kLibraryId);
  EXPECT_EQ(attributes.major, 1);
  EXPECT_EQ(attributes.minor, 2);
  EXPECT_EQ(attributes.lcid, 0u);
  EXPECT_EQ(attributes.name, L"fixtureLib");
  EXPECT_EQ(GetModuleHandleW(fixture::WideLibraryPath().c_str()), nullptr);
  EXPECT_EQ(log.calls(), (std::vector<std::string>{"attach", "detach"}));
}

TEST(TypeLib, RefusesWhatIsNotAWholeTypeLibrary) {
  test_support::TempFolder folder;
  struct Case {
    const char* what;
    std::wstring file;
    HRESULT expected;
  } cases[] = {
      {"missing file", folder.wpath() + L"/missing.tlb", TYPE_E_CANTLOADLIBRARY},
      {"a folder", folder.wpath(), TYPE_E_CANTLOADLIBRARY},
      {"empty name", L"", TYPE_E_CANTLOADLIBRARY},
      {"other text", WriteFile(folder, "other.tlb", "OVIX-TYPELIB 10\nname=x\n"),
       TYPE_E_CANTLOADLIBRARY},
      {"empty file", WriteFile(folder, "empty.tlb", ""), TYPE_E_CANTLOADLIBRARY},
      {"library without text", fixture::WideBarePath(), TYPE_E_CANTLOADLIBRARY},
      {"not ELF enough",
       WriteFile(folder, "broken.so",
                 "\x7f"
                 "ELF garbage"),
       TYPE_E_CANTLOADLIBRARY},
      {"bad guid",
       WriteFile(folder, "guid.tlb", "OVIX-TYPELIB 1\nname=x\nguid={zz}\nversion=1.0\n"),
       TYPE_E_INVDATAREAD},
      {"no version",
       WriteFile(folder, "nover.tlb",
                 "OVIX-TYPELIB 1\nname=x\nguid={4C1D9E73-0A2B-4F56-B817-6E3A90C25D81}\n"),
       TYPE_E_INVDATAREAD},
      {"version too large",
       WriteFile(folder, "big.tlb",
                 "OVIX-TYPELIB 1\nname=x\nguid={4C1D9E73-0A2B-4F56-B817-6E3A90C25D81}\n"
                 "version=65536.0\n"),
       TYPE_E_INVDATAREAD},
      {"no name",
       WriteFile(folder, "noname.tlb",
                 "OVIX-TYPELIB 1\nguid={4C1D9E73-0A2B-4F56-B817-6E3A90C25D81}\nversion=1.0\n"),
       TYPE_E_INVDATAREAD},
      {"line without value",
       WriteFile(folder, "line.tlb",
                 "OVIX-TYPELIB 1\nname=x\nguid={4C1D9E73-0A2B-4F56-B817-6E3A90C25D81}\n"
                 "version=1.0\njunk\n"),
       TYPE_E_INVDATAREAD},
      {"too long", WriteFile(folder, "long.tlb", "OVIX-TYPELIB 1\n" + std::string(70000, '\n')),
       TYPE_E_INVDATAREAD},
  };
  for (const Case& c : cases) {
    ITypeLib* library = reinterpret_cast<ITypeLib*>(&folder);
    EXPECT_EQ(LoadTypeLib(c.file.c_str(), &library), c.expected) << c.what;
    EXPECT_EQ(library, nullptr) << c.what;
  }
  EXPECT_EQ(LoadTypeLib(nullptr, nullptr), E_POINTER);
}

TEST(TypeLib, RegisterWritesTheVersionKeysAndUnregisterRemovesThem) {
  test_support::TempRegistry registry;
  ComPtr<ITypeLib> library;
  ASSERT_EQ(LoadTypeLib(fixture::WideLibraryPath().c_str(), library.put()), S_OK);
  std::wstring path = fixture::WideLibraryPath();
  ASSERT_EQ(RegisterTypeLib(library.get(), path.c_str(), L"/opt/help/"), S_OK);

  std::wstring libraryKey = L"TypeLib\\" + platform::GuidText(fixture::kLibraryId);
  std::wstring versionKey = libraryKey + L"\\1.2";
  EXPECT_EQ(ReadKey(versionKey), L"fixtureLib");
  EXPECT_EQ(ReadKey(versionKey + L"\\0\\win64"), path);
  EXPECT_EQ(ReadKey(versionKey + L"\\FLAGS"), L"0");
  EXPECT_EQ(ReadKey(versionKey + L"\\HELPDIR"), L"/opt/help/");

  // Unregistered the way a library does it: through "oleaut32.dll" by name.
  HMODULE oleaut = LoadLibraryW(L"oleaut32.dll");
  ASSERT_NE(oleaut, nullptr);
  auto unregister =
      reinterpret_cast<decltype(&UnRegisterTypeLib)>(GetProcAddress(oleaut, "UnRegisterTypeLib"));
  ASSERT_NE(unregister, nullptr);
  EXPECT_EQ(unregister(fixture::kLibraryId, 1, 2, 0, SYS_WIN64), S_OK);
  FreeLibrary(oleaut);
  EXPECT_EQ(ReadKey(versionKey), L"<missing>");
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CLASSES_ROOT, libraryKey.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(UnRegisterTypeLib(fixture::kLibraryId, 1, 2, 0, SYS_WIN64), TYPE_E_LIBNOTREGISTERED);
}

TEST(TypeLib, UnregisteringOneVersionKeepsTheOthers) {
  test_support::TempRegistry registry;
  test_support::TempFolder folder;
  std::string head = "OVIX-TYPELIB 1\nname=textLib\nguid={4C1D9E73-0A2B-4F56-B817-6E3A90C25D81}\n";
  ComPtr<ITypeLib> one;
  ComPtr<ITypeLib> two;
  std::wstring onePath = WriteFile(folder, "one.tlb", head + "version=1.0\n");
  std::wstring twoPath = WriteFile(folder, "two.tlb", head + "version=1.10\n");
  ASSERT_EQ(LoadTypeLib(onePath.c_str(), one.put()), S_OK);
  ASSERT_EQ(LoadTypeLib(twoPath.c_str(), two.put()), S_OK);
  ASSERT_EQ(RegisterTypeLib(one.get(), onePath.c_str(), nullptr), S_OK);
  ASSERT_EQ(RegisterTypeLib(two.get(), twoPath.c_str(), nullptr), S_OK);

  std::wstring libraryKey = L"TypeLib\\" + platform::GuidText(kTextLibrary);
  EXPECT_EQ(ReadKey(libraryKey + L"\\1.a\\0\\win64"), twoPath);  // versions in hexadecimal
  EXPECT_EQ(ReadKey(libraryKey + L"\\1.0\\HELPDIR"), L"");
  EXPECT_EQ(UnRegisterTypeLib(kTextLibrary, 1, 0, 0, SYS_WIN64), S_OK);
  EXPECT_EQ(ReadKey(libraryKey + L"\\1.0"), L"<missing>");
  EXPECT_EQ(ReadKey(libraryKey + L"\\1.a"), L"textLib");
  EXPECT_EQ(UnRegisterTypeLib(kTextLibrary, 1, 10, 0, SYS_WIN64), S_OK);
  EXPECT_EQ(UnRegisterTypeLib(kTextLibrary, 3, 0, 0, SYS_WIN64), TYPE_E_LIBNOTREGISTERED);
}

TEST(TypeLib, RegistryFailuresAndBadArgumentsAreReported) {
  test_support::TempRegistry registry;
  ComPtr<ITypeLib> library;
  ASSERT_EQ(LoadTypeLib(fixture::WideLibraryPath().c_str(), library.put()), S_OK);
  std::wstring path = fixture::WideLibraryPath();
  EXPECT_EQ(RegisterTypeLib(nullptr, path.c_str(), nullptr), E_INVALIDARG);
  EXPECT_EQ(RegisterTypeLib(library.get(), nullptr, nullptr), E_INVALIDARG);

  PlatformDenyRegistryWrites(HKEY_CLASSES_ROOT, L"TypeLib");
  EXPECT_EQ(RegisterTypeLib(library.get(), path.c_str(), nullptr), TYPE_E_REGISTRYACCESS);
  PlatformClearRegistryDenials();
  ASSERT_EQ(RegisterTypeLib(library.get(), path.c_str(), nullptr), S_OK);
  PlatformDenyRegistryWrites(HKEY_CLASSES_ROOT, L"TypeLib");
  EXPECT_EQ(UnRegisterTypeLib(fixture::kLibraryId, 1, 2, 0, SYS_WIN64), TYPE_E_REGISTRYACCESS);
  PlatformClearRegistryDenials();
  EXPECT_EQ(UnRegisterTypeLib(fixture::kLibraryId, 1, 2, 0, SYS_WIN64), S_OK);
}

}  // namespace
