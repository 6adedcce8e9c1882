#include <gtest/gtest.h>
#include <platform/registry.h>
#include <platform/testing.h>
#include <sys/wait.h>
#include <test_support/temp_registry.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The bytes of a text as a REG_SZ value holds them, terminator included unless asked otherwise.
Bytes TextBytes(std::wstring_view text, bool terminated = true) {
  Bytes bytes((text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t), 0);
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(wchar_t));
  return bytes;
}

template <class T>
Bytes NumberBytes(T value) {
  Bytes bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

struct ReadValue {
  LONG status = ERROR_SUCCESS;
  DWORD type = REG_NONE;
  Bytes data;
};

// Asks for the size, then reads the value into a buffer of exactly that size.
ReadValue Query(HKEY key, const wchar_t* name) {
  ReadValue read;
  DWORD bytes = 0;
  read.status = RegQueryValueExW(key, name, nullptr, &read.type, nullptr, &bytes);
  if (read.status != ERROR_SUCCESS) return read;
  read.data.resize(bytes);
  read.status = RegQueryValueExW(key, name, nullptr, &read.type, read.data.data(), &bytes);
  read.data.resize(bytes);
  return read;
}

LONG Set(HKEY key, const wchar_t* name, DWORD type, const Bytes& data) {
  return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

LONG Create(HKEY root, const wchar_t* path, ScopedRegKey* key, DWORD* disposition = nullptr) {
  return RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                         key->put(), disposition);
}

LONG Open(HKEY root, const wchar_t* path, ScopedRegKey* key) {
  return RegOpenKeyExW(root, path, 0, KEY_READ, key->put());
}

// The names of a key's subkeys or values, in their order, read one by one to the end.
std::vector<std::wstring> Names(HKEY key, bool values) {
  std::vector<std::wstring> names;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD chars = 256;
    const LONG status =
        values ? RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr)
               : RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) {
      EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
      return names;
    }
    names.emplace_back(name, chars);
  }
}

std::vector<std::wstring> SubkeyNames(HKEY key) { return Names(key, false); }
std::vector<std::wstring> ValueNames(HKEY key) { return Names(key, true); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class RegistryTest : public ::testing::Test {
 protected:
  std::string RootFile(const char* root = "HKEY_CLASSES_ROOT") const {
    return registry_.folder() + "/" + root + ".reg";
  }

  test_support::TempRegistry registry_;
};

TEST_F(RegistryTest, ValuesOfEveryKindSurviveAReload) {
  struct Case {
    const wchar_t* name;
    DWORD type;
    Bytes data;
  };
  const wchar_t awkwardName[] = {L'a',  L'"', L'%',    L']',   L'[', L'\n',
                                 L'\\', 0x7F, 0x1F600, 0xD800, L'z', 0};
  const std::vector<Case> cases = {
      {nullptr, REG_SZ, TextBytes(L"/usr/lib/libthing.so")},
      {L"Empty", REG_SZ, TextBytes(L"")},
      {L"Quoted", REG_SZ, TextBytes(L"say \"hi\" 100% [ok]\ttab\nline \u00e9\u4e2d")},
      {L"Unterminated", REG_SZ, TextBytes(L"abc", false)},
      {L"OddBytes", REG_SZ, Bytes{'a', 0, 0}},
      {L"EmbeddedNul", REG_SZ, TextBytes(std::wstring_view(L"a\0b", 3))},
      {L"Path", REG_EXPAND_SZ, TextBytes(L"$HOME/x")},
      {L"List", REG_MULTI_SZ, TextBytes(std::wstring_view(L"one\0two\0\0", 9))},
      {L"EmptyList", REG_MULTI_SZ, TextBytes(L"")},
      {L"BrokenList", REG_MULTI_SZ, TextBytes(L"one")},
      {L"Number", REG_DWORD, NumberBytes<uint32_t>(0xDEADBEEF)},
      {L"ShortNumber", REG_DWORD, Bytes{1, 2}},
      {L"Wide", REG_QWORD, NumberBytes<uint64_t>(0x0123456789ABCDEFull)},
      {L"Blob", REG_BINARY, Bytes{0, 255, 10, 13, '"', '%'}},
      {L"NoBytes", REG_BINARY, Bytes{}},
      {L"OtherType", 0x12345, Bytes{7}},
      {awkwardName, REG_SZ, TextBytes(awkwardName)},
  };
  const Bytes rootValue = NumberBytes<uint32_t>(7);
  {
    ScopedRegKey key;
    ASSERT_EQ(Create(HKEY_CLASSES_ROOT, L"Kinds\\Of\\Values", &key), ERROR_SUCCESS);
    for (const Case& c : cases) ASSERT_EQ(Set(key.get(), c.name, c.type, c.data), ERROR_SUCCESS);
    ASSERT_EQ(Set(HKEY_CLASSES_ROOT, L"OnTheRoot", REG_DWORD, rootValue), ERROR_SUCCESS);
  }
  // First as the changes were appended, then after a large value has made the file be rewritten.
  for (const bool rewritten : {false, true}) {
    SCOPED_TRACE(rewritten ? "rewritten file" : "appended file");
    PlatformResetRegistry();
    ScopedRegKey key;
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, L"Kinds\\Of\\Values", &key), ERROR_SUCCESS);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "value " << (c.name ? c.name : L"(default)"));
      const ReadValue read = Query(key.get(), c.name);
      ASSERT_EQ(read.status, ERROR_SUCCESS);
      EXPECT_EQ(read.type, c.type);
      EXPECT_EQ(read.data, c.data);
    }
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, L"OnTheRoot").data, rootValue);
    // The empty name is the default value, and values enumerate in the order they were set.
    EXPECT_EQ(Query(key.get(), L"").data, cases[0].data);
    std::vector<std::wstring> expected;
    for (const Case& c : cases) expected.push_back(c.name ? c.name : L"");
    if (rewritten) expected.push_back(L"Large");
    EXPECT_EQ(ValueNames(key.get()), expected);

    // The file is readable text; a rewritten one names each key once.
    const std::string text = ReadFile(RootFile());
    EXPECT_NE(text.find("\"Number\"=dword:deadbeef\n"), std::string::npos) << text;
    const size_t first = text.find("[Kinds\\Of\\Values]\n");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("[Kinds\\Of\\Values]\n", first + 1) == std::string::npos, rewritten);
    if (!rewritten) {
      ASSERT_EQ(Set(key.get(), L"Large", REG_BINARY, Bytes(100 * 1024, 1)), ERROR_SUCCESS);
    }
  }
}

// Sets (or, with null, unsets) an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    had_ = std::getenv(name) != nullptr;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { had_ ? setenv(name_, previous_.c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::string previous_;
  bool had_ = false;
};

TEST_F(RegistryTest, FolderDefaultsToTheUsersConfiguration) {
  test_support::TempFolder home;
  const struct {
    bool xdgSet;
    std::string expected;
  } cases[] = {
      {true, home.path() + "/xdg/ovix/registry"},
      {false, home.path() + "/.config/ovix/registry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string xdg = home.path() + "/xdg";
    ScopedEnv noFolder("OVIX_REGISTRY_DIR", nullptr);
    ScopedEnv config("XDG_CONFIG_HOME", c.xdgSet ? xdg.c_str() : nullptr);
    ScopedEnv user("HOME", home.path().c_str());
    PlatformResetRegistry();
    ScopedRegKey key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Settings", &key), ERROR_SUCCESS);
    EXPECT_NE(ReadFile(c.expected + "/HKEY_CURRENT_USER.reg").find("[Software\\Settings]"),
              std::string::npos);
  }
  PlatformResetRegistry();
  ScopedRegKey key;
  EXPECT_EQ(Open(HKEY_CURRENT_USER, L"Software\\Settings", &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
  {
    ScopedRegKey key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"\\Software\\MixedCase\\\u00c9t\u00e9", &key),
              ERROR_SUCCESS);
    ASSERT_EQ(Set(key.get(), L"ValueName", REG_DWORD, NumberBytes<uint32_t>(1)), ERROR_SUCCESS);
    ASSERT_EQ(Set(key.get(), L"VALUENAME", REG_DWORD, NumberBytes<uint32_t>(2)), ERROR_SUCCESS);
  }
  DWORD disposition = 0;
  ScopedRegKey again;
  ASSERT_EQ(
      Create(HKEY_CURRENT_USER, L"SOFTWARE\\mixedcase\\\u00c9T\u00c9\\", &again, &disposition),
      ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  EXPECT_EQ(Query(again.get(), L"valuename").data, NumberBytes<uint32_t>(2));
  EXPECT_EQ(ValueNames(again.get()), std::vector<std::wstring>{L"ValueName"});

  ScopedRegKey software;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"software", &software), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(software.get()), std::vector<std::wstring>{L"MixedCase"});
  // The roots are separate trees.
  ScopedRegKey elsewhere;
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, L"Software", &elsewhere), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, KeysEnumerateInCreationOrderAcrossReloads) {
  ScopedRegKey parent;
  ASSERT_EQ(Create(HKEY_CLASSES_ROOT, L"Order", &parent), ERROR_SUCCESS);
  for (const wchar_t* name : {L"zeta", L"Alpha", L"mid", L"beta"}) {
    ScopedRegKey child;
    ASSERT_EQ(Create(parent.get(), name, &child), ERROR_SUCCESS);
  }
  // A deleted and re-created key goes to the end.
  ASSERT_EQ(RegDeleteKeyW(parent.get(), L"ALPHA"), ERROR_SUCCESS);
  ScopedRegKey child;
  DWORD disposition = 0;
  ASSERT_EQ(Create(parent.get(), L"alpha", &child, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  const std::vector<std::wstring> expected = {L"zeta", L"mid", L"beta", L"alpha"};
  EXPECT_EQ(SubkeyNames(parent.get()), expected);
  PlatformResetRegistry();
  EXPECT_EQ(SubkeyNames(parent.get()), expected);
}

TEST_F(RegistryTest, FailuresAnswerTheirWin32Codes) {
  ScopedRegKey key;
  ASSERT_EQ(Create(HKEY_CLASSES_ROOT, L"Parent\\Child", &key), ERROR_SUCCESS);
  ASSERT_EQ(Set(key.get(), L"Here", REG_DWORD, NumberBytes<uint32_t>(5)), ERROR_SUCCESS);
  ScopedRegKey doomed;
  ASSERT_EQ(Create(HKEY_CLASSES_ROOT, L"Doomed", &doomed), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L"doomed"), ERROR_SUCCESS);
  HKEY closed = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Parent", 0, KEY_READ, &closed), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  int notAKey = 0;
  const HKEY bogus = reinterpret_cast<HKEY>(&notAKey);

  HKEY out = nullptr;
  wchar_t name[64];
  DWORD chars = 64;
  const struct {
    const char* what;
    std::function<LONG()> call;
    LONG expected;
  } cases[] = {
      {"open a missing key",
       [&] { return RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Parent\\Nope", 0, KEY_READ, &out); },
       ERROR_FILE_NOT_FOUND},
      {"open below a missing key",
       [&] { return RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Nope\\Child", 0, KEY_READ, &out); },
       ERROR_FILE_NOT_FOUND},
      {"open without a result",
       [&] { return RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Parent", 0, KEY_READ, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"create with an empty name inside the path",
       [&] {
         return RegCreateKeyExW(HKEY_CLASSES_ROOT, L"A\\\\B", 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &out, nullptr);
       },
       ERROR_INVALID_PARAMETER},
      {"query a missing value",
       [&] { return RegQueryValueExW(key.get(), L"Nope", nullptr, nullptr, nullptr, nullptr); },
       ERROR_FILE_NOT_FOUND},
      {"query an unset default value",
       [&] { return RegQueryValueExW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr); },
       ERROR_FILE_NOT_FOUND},
      {"delete a missing value", [&] { return RegDeleteValueW(key.get(), L"Nope"); },
       ERROR_FILE_NOT_FOUND},
      {"delete a missing key", [&] { return RegDeleteKeyW(HKEY_CLASSES_ROOT, L"Parent\\Nope"); },
       ERROR_FILE_NOT_FOUND},
      {"delete a key with subkeys", [&] { return RegDeleteKeyW(HKEY_CLASSES_ROOT, L"Parent"); },
       ERROR_ACCESS_DENIED},
      {"delete a root", [&] { return RegDeleteKeyW(HKEY_CLASSES_ROOT, L""); }, ERROR_ACCESS_DENIED},
      {"enumerate keys past the end",
       [&] {
         return RegEnumKeyExW(key.get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr);
       },
       ERROR_NO_MORE_ITEMS},
      {"enumerate values past the end",
       [&] {
         return RegEnumValueW(key.get(), 1, name, &chars, nullptr, nullptr, nullptr, nullptr);
       },
       ERROR_NO_MORE_ITEMS},
      {"query through a deleted key",
       [&] { return RegQueryValueExW(doomed.get(), L"x", nullptr, nullptr, nullptr, nullptr); },
       ERROR_KEY_DELETED},
      {"set through a deleted key",
       [&] { return Set(doomed.get(), L"x", REG_DWORD, NumberBytes<uint32_t>(1)); },
       ERROR_KEY_DELETED},
      {"create below a deleted key",
       [&] {
         return RegCreateKeyExW(doomed.get(), L"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out,
                                nullptr);
       },
       ERROR_KEY_DELETED},
      {"enumerate a deleted key",
       [&] {
         return RegEnumKeyExW(doomed.get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr);
       },
       ERROR_KEY_DELETED},
      {"open through a closed handle",
       [&] { return RegOpenKeyExW(closed, nullptr, 0, KEY_READ, &out); }, ERROR_INVALID_HANDLE},
      {"close a closed handle", [&] { return RegCloseKey(closed); }, ERROR_INVALID_HANDLE},
      {"set through a bogus handle",
       [&] { return Set(bogus, L"x", REG_DWORD, NumberBytes<uint32_t>(1)); }, ERROR_INVALID_HANDLE},
      {"query through a null handle",
       [&] { return RegQueryValueExW(nullptr, L"x", nullptr, nullptr, nullptr, nullptr); },
       ERROR_INVALID_HANDLE},
      {"delete through a bogus handle", [&] { return RegDeleteKeyW(bogus, L"x"); },
       ERROR_INVALID_HANDLE},
  };
  for (const auto& c : cases) {
    chars = 64;
    EXPECT_EQ(c.call(), c.expected) << c.what;
  }
  // None of the failures changed anything.
  ScopedRegKey parent;
  ASSERT_EQ(Open(HKEY_CLASSES_ROOT, L"Parent", &parent), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(parent.get()), std::vector<std::wstring>{L"Child"});
  EXPECT_EQ(ValueNames(key.get()), std::vector<std::wstring>{L"Here"});
  EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS);
}

TEST_F(RegistryTest, SmallBuffersAnswerMoreDataWithTheSizeNeeded) {
  ScopedRegKey key;
  ASSERT_EQ(Create(HKEY_CLASSES_ROOT, L"Sizes", &key), ERROR_SUCCESS);
  ScopedRegKey child;
  ASSERT_EQ(Create(key.get(), L"LongerName", &child), ERROR_SUCCESS);
  const Bytes text = TextBytes(L"twelve chars");
  ASSERT_EQ(Set(key.get(), L"Text", REG_SZ, text), ERROR_SUCCESS);

  DWORD type = REG_NONE;
  DWORD bytes = 0;
  ASSERT_EQ(RegQueryValueExW(key.get(), L"Text", nullptr, &type, nullptr, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(bytes, text.size());
  EXPECT_EQ(type, REG_SZ);
  Bytes buffer(text.size() - 1, 0xAA);
  bytes = static_cast<DWORD>(buffer.size());
  EXPECT_EQ(RegQueryValueExW(key.get(), L"Text", nullptr, nullptr, buffer.data(), &bytes),
            ERROR_MORE_DATA);
  EXPECT_EQ(bytes, text.size());
  EXPECT_EQ(RegQueryValueExW(key.get(), L"Text", nullptr, nullptr, buffer.data(), nullptr),
            ERROR_INVALID_PARAMETER);

  wchar_t name[16];
  DWORD chars = 10;  // "LongerName" needs 11 with its terminator
  EXPECT_EQ(RegEnumKeyExW(key.get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  EXPECT_EQ(chars, 11u);
  ASSERT_EQ(RegEnumKeyExW(key.get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(chars, 10u);
  EXPECT_EQ(std::wstring(name), L"LongerName");

  chars = 16;
  bytes = 4;
  EXPECT_EQ(RegEnumValueW(key.get(), 0, name, &chars, nullptr, &type, buffer.data(), &bytes),
            ERROR_MORE_DATA);
  EXPECT_EQ(bytes, text.size());
  chars = 4;
  EXPECT_EQ(RegEnumValueW(key.get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  EXPECT_EQ(chars, 5u);

  DWORD subKeys = 0, longestKey = 0, values = 0, longestValue = 0, largest = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subKeys, &longestKey, nullptr,
                             &values, &longestValue, &largest, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 1u);
  EXPECT_EQ(longestKey, 10u);
  EXPECT_EQ(values, 1u);
  EXPECT_EQ(longestValue, 4u);
  EXPECT_EQ(largest, text.size());
}

TEST_F(RegistryTest, DeniedWritesFailAndChangeNothing) {
  ScopedRegKey existing;
  ASSERT_EQ(Create(HKEY_CLASSES_ROOT, L"CLSID\\{A}\\Existing", &existing), ERROR_SUCCESS);
  ASSERT_EQ(Set(existing.get(), L"Kept", REG_DWORD, NumberBytes<uint32_t>(1)), ERROR_SUCCESS);
  PlatformDenyRegistryWrites(HKEY_CLASSES_ROOT, L"clsid\\{a}");

  ScopedRegKey key;
  EXPECT_EQ(Create(HKEY_CLASSES_ROOT, L"CLSID\\{A}\\New", &key), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Set(existing.get(), L"Kept", REG_DWORD, NumberBytes<uint32_t>(2)), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Set(existing.get(), L"Added", REG_DWORD, NumberBytes<uint32_t>(2)),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueW(existing.get(), L"Kept"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L"CLSID\\{A}\\Existing"), ERROR_ACCESS_DENIED);
  // Opening what exists is no write; a sibling whose name merely starts alike, another root and
  // the key above are not denied.
  EXPECT_EQ(Create(HKEY_CLASSES_ROOT, L"CLSID\\{A}\\Existing", &key), ERROR_SUCCESS);
  EXPECT_EQ(Create(HKEY_CLASSES_ROOT, L"CLSID\\{A}2", &key), ERROR_SUCCESS);
  EXPECT_EQ(Create(HKEY_CURRENT_USER, L"CLSID\\{A}\\New", &key), ERROR_SUCCESS);
  EXPECT_EQ(Create(HKEY_CLASSES_ROOT, L"CLSID\\{B}", &key), ERROR_SUCCESS);

  PlatformResetRegistry();
  EXPECT_EQ(Query(existing.get(), L"Kept").data, NumberBytes<uint32_t>(1));
  EXPECT_EQ(ValueNames(existing.get()), std::vector<std::wstring>{L"Kept"});
  EXPECT_EQ(Open(HKEY_CLASSES_ROOT, L"CLSID\\{A}\\New", &key), ERROR_FILE_NOT_FOUND);

  PlatformClearRegistryDenials();
  EXPECT_EQ(Create(HKEY_CLASSES_ROOT, L"CLSID\\{A}\\New", &key), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(existing.get(), L"Kept"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, HandWrittenFileIsRead) {
  WriteFile(RootFile("HKEY_LOCAL_MACHINE"),
            "ovix-registry 1 HKEY_LOCAL_MACHINE 0123456789abcdef\n"
            "; written by hand\n"
            "\n"
            "[Software\\Vendor]\n"
            "@=sz:\"default %{a}text\"\n"
            "\"Count\"=dword:0000002A\n"
            "\"Big\"=qword:0000000100000002\n"
            "\"List\"=multi:\"a\",\"b\"\n"
            "\"Raw\"=hex(4):01,02\n"
            "\"Gone\"=hex:ff\n"
            "-\"Gone\"\n"
            "[Software\\Vendor\\Removed]\n"
            "-[Software\\Vendor\\Removed]\n"
            "[SOFTWARE\\vendor\\Kept]\n");
  ScopedRegKey key;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, L"Software\\Vendor", &key), ERROR_SUCCESS);
  EXPECT_EQ(Query(key.get(), nullptr).data, TextBytes(L"default \ntext"));
  EXPECT_EQ(Query(key.get(), L"Count").data, NumberBytes<uint32_t>(42));
  EXPECT_EQ(Query(key.get(), L"Big").data, NumberBytes<uint64_t>(0x100000002ull));
  EXPECT_EQ(Query(key.get(), L"List").data, TextBytes(std::wstring_view(L"a\0b\0", 4)));
  const ReadValue raw = Query(key.get(), L"Raw");
  EXPECT_EQ(raw.type, REG_DWORD);
  EXPECT_EQ(raw.data, (Bytes{1, 2}));
  EXPECT_EQ(ValueNames(key.get()),
            (std::vector<std::wstring>{L"", L"Count", L"Big", L"List", L"Raw"}));
  EXPECT_EQ(SubkeyNames(key.get()), std::vector<std::wstring>{L"Kept"});
}

TEST_F(RegistryTest, DamagedFileAnswersBadDbAndIsLeftAlone) {
  const std::string header = "ovix-registry 1 HKEY_CLASSES_ROOT 0123456789abcdef\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty file", ""},
      {"no header", "[Key]\n"},
      {"header of another root", "ovix-registry 1 HKEY_USERS 0123456789abcdef\n[Key]\n"},
      {"last line cut short", header + "[Key]\n\"v\"=dword:0000"},
      {"value before any key", header + "\"v\"=dword:00000001\n"},
      {"unclosed section", header + "[Key\n"},
      {"empty name in a path", header + "[A\\\\B]\n"},
      {"bad escape", header + "[A%{zz}]\n"},
      {"raw quote in a name", header + "[A\"B]\n"},
      {"bad hex byte", header + "[A]\n\"v\"=hex:0g\n"},
      {"short dword", header + "[A]\n\"v\"=dword:123\n"},
      {"unknown form", header + "[A]\n\"v\"=float:1.5\n"},
      {"text after a string", header + "[A]\n\"v\"=sz:\"a\"b\n"},
      {"invalid UTF-8", header + "[A\xC3(]\n"},
      {"garbage line", header + "[A]\nhello\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(RootFile(), c.text);
    ScopedRegKey key;
    EXPECT_EQ(Open(HKEY_CLASSES_ROOT, L"A", &key), ERROR_BADDB);
    EXPECT_EQ(Create(HKEY_CLASSES_ROOT, L"Fresh", &key), ERROR_BADDB);
    EXPECT_EQ(Set(HKEY_CLASSES_ROOT, L"v", REG_DWORD, NumberBytes<uint32_t>(1)), ERROR_BADDB);
    EXPECT_EQ(ReadFile(RootFile()), c.text);
    // Other roots are unaffected.
    EXPECT_EQ(Create(HKEY_CURRENT_USER, L"Fine", &key), ERROR_SUCCESS);
  }
  // Once the file is mended the registry works again.
  WriteFile(RootFile(), header + "[A]\n");
  ScopedRegKey key;
  EXPECT_EQ(Open(HKEY_CLASSES_ROOT, L"A", &key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ChangesByAnotherWriterAreSeenWithoutAReset) {
  ScopedRegKey key;
  ASSERT_EQ(Create(HKEY_CLASSES_ROOT, L"Shared", &key), ERROR_SUCCESS);
  ASSERT_EQ(Set(key.get(), L"Mine", REG_DWORD, NumberBytes<uint32_t>(1)), ERROR_SUCCESS);
  // Lines appended by another writer, then a damaged line appended after them.
  std::string text = ReadFile(RootFile());
  text += "[Shared]\n\"Theirs\"=dword:00000002\n";
  WriteFile(RootFile(), text);
  EXPECT_EQ(Query(key.get(), L"Theirs").data, NumberBytes<uint32_t>(2));
  WriteFile(RootFile(), text + "[Shared\n");
  EXPECT_EQ(Query(key.get(), L"Mine").status, ERROR_BADDB);
  // A file replaced by another writer is read whole; a removed file is an empty registry.
  WriteFile(
      RootFile(),
      "ovix-registry 1 HKEY_CLASSES_ROOT 00000000000000aa\n[Shared]\n\"New\"=dword:00000003\n");
  EXPECT_EQ(Query(key.get(), L"New").data, NumberBytes<uint32_t>(3));
  EXPECT_EQ(Query(key.get(), L"Mine").status, ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(std::remove(RootFile().c_str()), 0);
  EXPECT_EQ(Query(key.get(), L"New").status, ERROR_KEY_DELETED);
}

// Writes `count` values into one shared key, each change from a process of its own making.
void WriteValues(const wchar_t* prefix, int count) {
  ScopedRegKey key;
  if (Create(HKEY_CLASSES_ROOT, L"Shared\\Key", &key) != ERROR_SUCCESS) _exit(2);
  const Bytes blob(200, 0x5A);  // large enough that the file is rewritten several times
  for (int i = 0; i < count; ++i) {
    const std::wstring name = prefix + std::to_wstring(i);
    if (Set(key.get(), name.c_str(), REG_BINARY, blob) != ERROR_SUCCESS) _exit(3);
  }
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kEach = 300;
  ScopedRegKey key;
  ASSERT_EQ(Create(HKEY_CLASSES_ROOT, L"Shared\\Key", &key), ERROR_SUCCESS);
  std::vector<pid_t> writers;
  for (const wchar_t* prefix : {L"first", L"second"}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      WriteValues(prefix, kEach);
      _exit(0);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // This process sees every value through the key it already had open, and so does a fresh read.
  for (int pass = 0; pass < 2; ++pass) {
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               &values, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 2u * kEach);
    for (const wchar_t* prefix : {L"first", L"second"}) {
      for (int i = 0; i < kEach; i += 37) {
        EXPECT_EQ(Query(key.get(), (prefix + std::to_wstring(i)).c_str()).data, Bytes(200, 0x5A));
      }
    }
    PlatformResetRegistry();
  }
  // Rewrites keep the file about the size of what it holds.
  EXPECT_LT(ReadFile(RootFile()).size(), 3 * 2 * kEach * 450 + 64 * 1024);
}

TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kEach = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        ScopedRegKey key;
        const std::wstring path = L"Threads\\T" + std::to_wstring(t) + L"\\K" + std::to_wstring(i);
        if (Create(HKEY_CLASSES_ROOT, path.c_str(), &key) == ERROR_SUCCESS) {
          Set(key.get(), L"i", REG_DWORD, NumberBytes<uint32_t>(static_cast<uint32_t>(i)));
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  PlatformResetRegistry();
  for (int t = 0; t < kThreads; ++t) {
    ScopedRegKey key;
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, (L"Threads\\T" + std::to_wstring(t)).c_str(), &key),
              ERROR_SUCCESS);
    const std::vector<std::wstring> names = SubkeyNames(key.get());
    ASSERT_EQ(names.size(), static_cast<size_t>(kEach));
    ScopedRegKey last;
    ASSERT_EQ(Open(key.get(), names.back().c_str(), &last), ERROR_SUCCESS);
    EXPECT_EQ(Query(last.get(), L"i").data, NumberBytes<uint32_t>(kEach - 1));
  }
}

TEST_F(RegistryTest, RegisteringHundredsOfClassesIsQuick) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 300; ++i) {
    const std::wstring clsid = L"CLSID\\{" + std::to_wstring(100000 + i) + L"}";
    for (const wchar_t* sub :
         {L"", L"\\InprocServer32", L"\\ProgID", L"\\VersionIndependentProgID", L"\\TypeLib",
          L"\\Implemented Categories\\{A}", L"\\Implemented Categories\\{B}"}) {
      ScopedRegKey key;
      ASSERT_EQ(Create(HKEY_CLASSES_ROOT, (clsid + sub).c_str(), &key), ERROR_SUCCESS);
      ASSERT_EQ(Set(key.get(), nullptr, REG_SZ, TextBytes(L"Library.Class.1")), ERROR_SUCCESS);
    }
    ScopedRegKey server;
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, (clsid + L"\\InprocServer32").c_str(), &server),
              ERROR_SUCCESS);
    ASSERT_EQ(Set(server.get(), L"ThreadingModel", REG_SZ, TextBytes(L"Apartment")), ERROR_SUCCESS);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Well under a second in a plain build; the bound leaves room for sanitizers and a busy machine.
  EXPECT_LT(elapsed, std::chrono::seconds(8));
  PlatformResetRegistry();
  ScopedRegKey clsid;
  ASSERT_EQ(Open(HKEY_CLASSES_ROOT, L"CLSID", &clsid), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(clsid.get()).size(), 300u);
}

}  // namespace
