#include <gtest/gtest.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/comcat.h>
#include <platform/registry.h>
#include <platform/testing.h>
#include <test_support/temp_registry.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr GUID MakeId(uint32_t n) {
  return GUID{n, 0x1234, 0x5678, {0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22, 0x33, 0x44}};
}

const CATID kCatA = MakeId(0xA);
const CATID kCatB = MakeId(0xB);
const CATID kReqR = MakeId(0xF);
const CLSID kClass1 = MakeId(0x101);
const CLSID kClass2 = MakeId(0x102);
const CLSID kClass3 = MakeId(0x103);
const CLSID kClass4 = MakeId(0x104);

std::wstring Braced(REFGUID id) {
  wchar_t text[GUID_STRING_CHARS];
  EXPECT_EQ(StringFromGUID2(id, text, GUID_STRING_CHARS), GUID_STRING_CHARS);
  return text;
}

bool KeyExists(const std::wstring& path) {
  ScopedRegKey key;
  return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

CATEGORYINFO Info(REFCATID id, LCID locale, const wchar_t* text) {
  CATEGORYINFO info{};
  info.catid = id;
  info.lcid = locale;
  std::wcsncpy(info.szDescription, text, 127);
  return info;
}

std::vector<GUID> Drain(IEnumGUID* ids) {
  std::vector<GUID> all;
  GUID id;
  while (ids->Next(1, &id, nullptr) == S_OK) all.push_back(id);
  return all;
}

std::wstring Description(ICatInformation* info, REFCATID id, LCID locale, HRESULT* hr) {
  LPWSTR text = nullptr;
  *hr = info->GetCategoryDesc(id, locale, &text);
  std::wstring result = text ? text : L"";
  CoTaskMemFree(text);
  return result;
}

class CategoryManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL,
                               IID_ICatRegister, reg_.put_void()),
              S_OK);
    ASSERT_EQ(reg_.As(&info_), S_OK);
  }

  test_support::TempRegistry registry_;
  ComPtr<ICatRegister> reg_;
  ComPtr<ICatInformation> info_;
};

TEST_F(CategoryManagerTest, CategoriesAreRegisteredDescribedAndRemoved) {
  CATEGORYINFO infos[] = {Info(kCatA, 0x409, L"Alpha things"), Info(kCatA, 0x40c, L"Choses alpha"),
                          Info(kCatB, 0x40c, L"Choses beta")};
  ASSERT_EQ(reg_->RegisterCategories(3, infos), S_OK);

  // The layout other tools read: the locale in hexadecimal names the description.
  ScopedRegKey key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, (L"Component Categories\\" + Braced(kCatA)).c_str(), 0,
                          KEY_READ, key.put()),
            ERROR_SUCCESS);
  wchar_t text[64];
  DWORD bytes = sizeof text;
  DWORD type = REG_NONE;
  ASSERT_EQ(
      RegQueryValueExW(key.get(), L"409", nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes),
      ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(bytes, sizeof(L"Alpha things"));
  EXPECT_STREQ(text, L"Alpha things");

  HRESULT hr = E_FAIL;
  EXPECT_EQ(Description(info_.get(), kCatA, 0x40c, &hr), L"Choses alpha");
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(Description(info_.get(), kCatB, 0x409, &hr), L"Choses beta");  // falls back to any
  EXPECT_EQ(hr, S_OK);
  Description(info_.get(), MakeId(0xDEAD), 0x409, &hr);
  EXPECT_EQ(hr, CAT_E_CATIDNOEXIST);
  ScopedRegKey bare;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (L"Component Categories\\" + Braced(kReqR)).c_str(),
                            0, nullptr, 0, KEY_ALL_ACCESS, nullptr, bare.put(), nullptr),
            ERROR_SUCCESS);
  Description(info_.get(), kReqR, 0x409, &hr);
  EXPECT_EQ(hr, CAT_E_NODESCRIPTION);

  ComPtr<IEnumCATEGORYINFO> categories;
  ASSERT_EQ(info_->EnumCategories(0x409, categories.put()), S_OK);
  CATEGORYINFO found[4] = {};
  ULONG fetched = 0;
  EXPECT_EQ(categories->Next(4, found, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 3u);
  EXPECT_EQ(found[0].catid, kCatA);
  EXPECT_EQ(found[0].lcid, 0x409u);
  EXPECT_STREQ(found[0].szDescription, L"Alpha things");
  EXPECT_EQ(found[1].catid, kCatB);
  EXPECT_EQ(found[1].lcid, 0x40cu);  // the locale of the description found
  EXPECT_EQ(found[2].catid, kReqR);
  EXPECT_STREQ(found[2].szDescription, L"");

  CATID gone[] = {kCatA, MakeId(0xDEAD)};
  EXPECT_EQ(reg_->UnRegisterCategories(2, gone), S_OK);
  EXPECT_FALSE(KeyExists(L"Component Categories\\" + Braced(kCatA)));
  EXPECT_TRUE(KeyExists(L"Component Categories\\" + Braced(kCatB)));
}

TEST_F(CategoryManagerTest, FullLengthDescriptionsStayInsideTheirArray) {
  CATEGORYINFO info{};
  info.catid = kCatA;
  info.lcid = 0x409;
  std::fill(std::begin(info.szDescription), std::end(info.szDescription), L'x');  // no terminator
  ASSERT_EQ(reg_->RegisterCategories(1, &info), S_OK);
  HRESULT hr = E_FAIL;
  EXPECT_EQ(Description(info_.get(), kCatA, 0x409, &hr), std::wstring(128, L'x'));
  ComPtr<IEnumCATEGORYINFO> categories;
  ASSERT_EQ(info_->EnumCategories(0x409, categories.put()), S_OK);
  CATEGORYINFO found{};
  ASSERT_EQ(categories->Next(1, &found, nullptr), S_OK);
  EXPECT_EQ(std::wstring(found.szDescription), std::wstring(127, L'x'));
}

TEST_F(CategoryManagerTest, ClassesAreFoundByTheCategoriesTheyImplementAndRequire) {
  CATID both[] = {kCatA, kCatB};
  CATID onlyA[] = {kCatA};
  CATID onlyB[] = {kCatB};
  CATID req[] = {kReqR};
  ASSERT_EQ(reg_->RegisterClassImplCategories(kClass1, 2, both), S_OK);
  ASSERT_EQ(reg_->RegisterClassImplCategories(kClass2, 1, onlyA), S_OK);
  ASSERT_EQ(reg_->RegisterClassReqCategories(kClass2, 1, req), S_OK);
  ASSERT_EQ(reg_->RegisterClassImplCategories(kClass3, 1, onlyB), S_OK);
  ScopedRegKey plain;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (L"CLSID\\" + Braced(kClass4)).c_str(), 0, nullptr,
                            0, KEY_ALL_ACCESS, nullptr, plain.put(), nullptr),
            ERROR_SUCCESS);
  ScopedRegKey stray;  // not a class identifier: passed over
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\NotAnId", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, stray.put(), nullptr),
            ERROR_SUCCESS);
  EXPECT_TRUE(
      KeyExists(L"CLSID\\" + Braced(kClass1) + L"\\Implemented Categories\\" + Braced(kCatB)));
  EXPECT_TRUE(KeyExists(L"CLSID\\" + Braced(kClass2) + L"\\Required Categories\\" + Braced(kReqR)));

  constexpr ULONG kAny = static_cast<ULONG>(-1);
  const struct {
    const char* what;
    std::vector<CATID> impl;
    ULONG implCount;
    std::vector<CATID> req;
    ULONG reqCount;
    std::vector<CLSID> expected;
  } cases[] = {
      {"implements A", {kCatA}, 1, {}, kAny, {kClass1, kClass2}},
      {"implements A and B", {kCatA, kCatB}, 2, {}, kAny, {kClass1}},
      {"implements A, requires nothing", {kCatA}, 1, {}, 0, {kClass1}},
      {"implements A, may require R", {kCatA}, 1, {kReqR}, 1, {kClass1, kClass2}},
      {"any class", {}, kAny, {}, kAny, {kClass1, kClass2, kClass3, kClass4}},
      {"requires nothing", {}, 0, {}, 0, {kClass1, kClass3, kClass4}},
      {"unknown category", {MakeId(0xDEAD)}, 1, {}, kAny, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IEnumGUID> classes;
    ASSERT_EQ(info_->EnumClassesOfCategories(c.implCount, c.impl.data(), c.reqCount, c.req.data(),
                                             classes.put()),
              S_OK);
    EXPECT_EQ(Drain(classes.get()), c.expected);
    for (const CLSID& clsid : {kClass1, kClass2, kClass3, kClass4}) {
      const bool member =
          std::find(c.expected.begin(), c.expected.end(), clsid) != c.expected.end();
      EXPECT_EQ(
          info_->IsClassOfCategories(clsid, c.implCount, c.impl.data(), c.reqCount, c.req.data()),
          member ? S_OK : S_FALSE);
    }
  }
  EXPECT_EQ(info_->IsClassOfCategories(MakeId(0xDEAD), 0, nullptr, kAny, nullptr), S_FALSE);

  ComPtr<IEnumGUID> categories;
  ASSERT_EQ(info_->EnumImplCategoriesOfClass(kClass1, categories.put()), S_OK);
  EXPECT_EQ(Drain(categories.get()), (std::vector<GUID>{kCatA, kCatB}));
  ASSERT_EQ(info_->EnumReqCategoriesOfClass(kClass2, categories.put()), S_OK);
  EXPECT_EQ(Drain(categories.get()), std::vector<GUID>{kReqR});
  ASSERT_EQ(info_->EnumImplCategoriesOfClass(MakeId(0xDEAD), categories.put()), S_OK);
  EXPECT_TRUE(Drain(categories.get()).empty());
}

TEST_F(CategoryManagerTest, RemovingLinksIsQuietAboutWhatIsNotThere) {
  CATID both[] = {kCatA, kCatB};
  ASSERT_EQ(reg_->RegisterClassImplCategories(kClass1, 2, both), S_OK);
  CATID remove[] = {kCatA, MakeId(0xDEAD)};
  EXPECT_EQ(reg_->UnRegisterClassImplCategories(kClass1, 2, remove), S_OK);
  EXPECT_EQ(reg_->UnRegisterClassImplCategories(kClass1, 2, remove), S_OK);
  EXPECT_EQ(reg_->UnRegisterClassImplCategories(MakeId(0xDEAD), 1, remove), S_OK);
  EXPECT_EQ(reg_->UnRegisterClassReqCategories(kClass1, 1, remove), S_OK);
  ComPtr<IEnumGUID> left;
  ASSERT_EQ(info_->EnumImplCategoriesOfClass(kClass1, left.put()), S_OK);
  EXPECT_EQ(Drain(left.get()), std::vector<GUID>{kCatB});
}

TEST_F(CategoryManagerTest, DeniedRegistryWritesAnswerTheirFailure) {
  CATID one[] = {kCatA};
  ASSERT_EQ(reg_->RegisterClassImplCategories(kClass1, 1, one), S_OK);
  PlatformDenyRegistryWrites(HKEY_CLASSES_ROOT, L"CLSID");
  PlatformDenyRegistryWrites(HKEY_CLASSES_ROOT, L"Component Categories");
  const HRESULT denied = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  CATEGORYINFO info = Info(kCatA, 0x409, L"Alpha");
  EXPECT_EQ(reg_->RegisterCategories(1, &info), denied);
  EXPECT_EQ(reg_->RegisterClassImplCategories(kClass2, 1, one), denied);
  EXPECT_EQ(reg_->RegisterClassReqCategories(kClass1, 1, one), denied);
  EXPECT_EQ(reg_->UnRegisterClassImplCategories(kClass1, 1, one), denied);
  PlatformClearRegistryDenials();
  EXPECT_FALSE(KeyExists(L"Component Categories\\" + Braced(kCatA)));
  EXPECT_FALSE(KeyExists(L"CLSID\\" + Braced(kClass2)));
  EXPECT_EQ(info_->IsClassOfCategories(kClass1, 1, one, static_cast<ULONG>(-1), nullptr), S_OK);
}

TEST_F(CategoryManagerTest, DamagedRegistryIsReportedRatherThanTakenAsEmpty) {
  CATID one[] = {kCatA};
  ASSERT_EQ(reg_->RegisterClassImplCategories(kClass1, 1, one), S_OK);
  std::ofstream(registry_.folder() + "/HKEY_CLASSES_ROOT.reg", std::ios::trunc)
      << "not a registry\n";
  const HRESULT damaged = HRESULT_FROM_WIN32(ERROR_BADDB);
  ComPtr<IEnumGUID> classes;
  EXPECT_EQ(info_->EnumClassesOfCategories(1, one, static_cast<ULONG>(-1), nullptr, classes.put()),
            damaged);
  ComPtr<IEnumCATEGORYINFO> categories;
  EXPECT_EQ(info_->EnumCategories(0x409, categories.put()), damaged);
  HRESULT hr = S_OK;
  Description(info_.get(), kCatA, 0x409, &hr);
  EXPECT_EQ(hr, damaged);
  EXPECT_EQ(reg_->UnRegisterClassImplCategories(kClass1, 1, one), damaged);
}

TEST_F(CategoryManagerTest, EnumeratorsStepSkipResetAndClone) {
  CATID ids[] = {kCatA, kCatB, kReqR};
  ASSERT_EQ(reg_->RegisterClassImplCategories(kClass1, 3, ids), S_OK);
  ComPtr<IEnumGUID> e;
  ASSERT_EQ(info_->EnumImplCategoriesOfClass(kClass1, e.put()), S_OK);
  GUID got[3] = {};
  ULONG fetched = 99;
  EXPECT_EQ(e->Next(2, got, nullptr), E_INVALIDARG);
  EXPECT_EQ(e->Next(1, got, &fetched), S_OK);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(got[0], kCatA);
  ComPtr<IEnumGUID> copy;
  ASSERT_EQ(e->Clone(copy.put()), S_OK);
  EXPECT_EQ(e->Skip(5), S_FALSE);
  EXPECT_EQ(e->Next(1, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(copy->Next(3, got, &fetched), S_FALSE);  // the clone kept its own place
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(got[0], kCatB);
  EXPECT_EQ(got[1], kReqR);
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(Drain(e.get()).size(), 3u);

  ComPtr<IUnknown> unknown;
  EXPECT_EQ(e->QueryInterface(IID_ICatRegister, unknown.put_void()), E_NOINTERFACE);

  EXPECT_EQ(info_->EnumImplCategoriesOfClass(kClass1, nullptr), E_POINTER);
  EXPECT_EQ(info_->EnumClassesOfCategories(1, nullptr, 0, nullptr, e.put()), E_INVALIDARG);
  EXPECT_FALSE(e);
  EXPECT_EQ(reg_->RegisterCategories(1, nullptr), E_POINTER);
}

}  // namespace
