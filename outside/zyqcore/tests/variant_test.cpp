#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <test_support/temp_registry.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/variant.h>

#include "persist_double.h"

namespace {

using zyqtest::NewStream;
using zyqtest::Rewind;

Variant Of(VARTYPE vt, LONGLONG bits) {
  Variant v;
  v.vt = vt;
  v.llVal = 0;
  std::memcpy(&v.llVal, &bits, sizeof bits);
  return v;
}

SAFEARRAY* ByteArray(LONG lower, const std::vector<BYTE>& bytes) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, lower, static_cast<ULONG>(bytes.size()));
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  SafeArrayUnaccessData(array);
  return array;
}

TEST(Variant, EveryValueTypeRoundTrips) {
  std::vector<Variant> values;
  values.emplace_back();  // VT_EMPTY
  Variant null;
  null.vt = VT_NULL;
  values.push_back(null);
  values.emplace_back(static_cast<int16_t>(-12345));
  values.emplace_back(static_cast<int32_t>(-2000000000));
  values.emplace_back(1.5f);
  values.emplace_back(-1e300);
  values.push_back(Of(VT_CY, 123456789012345));
  Variant date(45000.25);
  date.vt = VT_DATE;
  values.push_back(date);
  values.emplace_back(true);
  values.emplace_back(false);
  values.push_back(Of(VT_I1, -5));
  values.push_back(Of(VT_UI1, 250));
  values.push_back(Of(VT_UI2, 65000));
  values.push_back(Of(VT_UI4, 4000000000LL));
  values.push_back(Of(VT_I8, -9000000000000000000LL));
  values.push_back(Of(VT_UI8, 9000000000000000000LL));
  values.push_back(Of(VT_INT, 77));
  values.push_back(Of(VT_UINT, 78));
  values.push_back(Of(VT_ERROR, E_FAIL));
  values.emplace_back(L"text");
  values.emplace_back(L"");
  const wchar_t withNul[] = {L'a', L'\0', L'b'};
  values.emplace_back(String(withNul, 3));
  Variant nullBstr;
  nullBstr.vt = VT_BSTR;
  nullBstr.bstrVal = nullptr;
  values.push_back(nullBstr);
  Variant bytes;
  bytes.vt = VT_ARRAY | VT_UI1;
  bytes.parray = ByteArray(1, {9, 0, 255});
  values.push_back(bytes);
  Variant noBytes;
  noBytes.vt = VT_ARRAY | VT_UI1;
  noBytes.parray = ByteArray(0, {});
  values.push_back(noBytes);
  Variant nullObject(static_cast<IUnknown*>(nullptr));
  values.push_back(nullObject);

  auto stream = NewStream();
  for (const auto& v : values) ASSERT_EQ(v.Write(stream.get(), false), S_OK) << "type " << v.vt;
  Rewind(stream.get());
  for (const auto& v : values) {
    Variant read;
    ASSERT_EQ(read.Read(stream.get(), false), S_OK) << "type " << v.vt;
    EXPECT_TRUE(read == v) << "type " << v.vt;
  }
  Variant past;
  EXPECT_EQ(past.Read(stream.get(), false), STG_E_READFAULT);
}

TEST(Variant, ReferencesAreWrittenAsTheirValues) {
  LONG target = 31;
  Variant byRef;
  byRef.vt = VT_I4 | VT_BYREF;
  byRef.plVal = &target;
  auto stream = NewStream();
  ASSERT_EQ(byRef.Write(stream.get(), false), S_OK);
  byRef.vt = VT_EMPTY;  // the variant does not own the target
  Rewind(stream.get());
  Variant read;
  ASSERT_EQ(read.Read(stream.get(), false), S_OK);
  EXPECT_TRUE(read == Variant(int32_t{31}));
}

TEST(Variant, ObjectsTravelByClassIdentifier) {
  test_support::TempRegistry registry;
  TestClassRegistration registration;
  ASSERT_EQ(registration.result, S_OK);
  const int baseline = TestValue::live;
  {
    auto value = ComPtr<TestValue>::Adopt(new TestValue());
    value->number = 12;
    value->text = L"shape";
    Variant v(static_cast<IUnknown*>(static_cast<IPersistStream*>(value.get())));
    auto stream = NewStream();
    ASSERT_EQ(v.Write(stream.get(), true), S_OK);
    EXPECT_FALSE(value->dirty);  // the flag reaches the object's Save
    Rewind(stream.get());
    Variant read;
    ASSERT_EQ(read.Read(stream.get(), false), S_OK);
    ASSERT_EQ(read.vt, VT_UNKNOWN);
    ASSERT_NE(read.punkVal, nullptr);
    EXPECT_FALSE(read == v);  // another object of the same value
    auto* copy = static_cast<TestValue*>(static_cast<IPersistStream*>(read.punkVal));
    EXPECT_EQ(copy->number, 12);
    EXPECT_EQ(copy->text, L"shape");
  }
  EXPECT_EQ(TestValue::live, baseline);
}

TEST(Variant, RefusesTypesWithoutAStreamForm) {
  auto stream = NewStream();
  Variant decimal;
  decimal.vt = VT_DECIMAL;
  EXPECT_EQ(decimal.Write(stream.get(), false), DISP_E_BADVARTYPE);
  Variant strings;
  strings.vt = VT_ARRAY | VT_BSTR;
  strings.parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
  EXPECT_EQ(strings.Write(stream.get(), false), DISP_E_BADVARTYPE);
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  EXPECT_EQ(stat.cbSize.QuadPart, 0u);  // nothing half-written
}

TEST(Variant, CorruptStreamsFailAndLeaveTheValue) {
  auto words = [](std::vector<uint16_t> tag, std::vector<uint32_t> rest) {
    std::vector<BYTE> bytes(tag.size() * 2 + rest.size() * 4);
    if (!tag.empty()) std::memcpy(bytes.data(), tag.data(), tag.size() * 2);
    if (!rest.empty()) std::memcpy(bytes.data() + tag.size() * 2, rest.data(), rest.size() * 4);
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    HRESULT expected;
  } cases[] = {
      {"type cut", {0x03}, STG_E_READFAULT},
      {"unknown type", words({VT_DECIMAL}, {}), DISP_E_BADVARTYPE},
      {"value cut", words({VT_R8}, {1}), STG_E_READFAULT},
      {"string of four gigabytes", words({VT_BSTR}, {0xFFFFFFF0u}), STG_E_READFAULT},
      {"byte array of four gigabytes", words({VT_ARRAY | VT_UI1}, {0xFFFFFFF0u, 0}),
       STG_E_READFAULT},
      {"byte array cut", words({VT_ARRAY | VT_UI1}, {8, 0, 0x01020304u}), STG_E_READFAULT},
      {"empty byte array at the lowest bound", words({VT_ARRAY | VT_UI1}, {0, 0x80000000u}),
       STG_E_READFAULT},
      {"byte array past the highest index", words({VT_ARRAY | VT_UI1}, {2, 0x7FFFFFFFu, 0}),
       STG_E_READFAULT},
      {"object cut", words({VT_UNKNOWN}, {1, 2}), STG_E_READFAULT},
  };
  for (const auto& c : cases) {
    auto stream = NewStream();
    ASSERT_EQ(stream->Write(c.bytes.data(), static_cast<ULONG>(c.bytes.size()), nullptr), S_OK);
    Rewind(stream.get());
    Variant v(int32_t{5});
    EXPECT_EQ(v.Read(stream.get(), false), c.expected) << c.name;
    EXPECT_TRUE(v == Variant(int32_t{5})) << c.name;
  }
}

TEST(Variant, ComparesByTypeAndValue) {
  EXPECT_TRUE(Variant(L"Shape") == Variant(L"Shape"));
  EXPECT_FALSE(Variant(L"Shape") == Variant(L"shape"));      // case counts
  EXPECT_FALSE(Variant(int32_t{1}) == Variant(int16_t{1}));  // type counts
  EXPECT_TRUE(Variant(2.5) == Variant(2.5));
  Variant nan(std::nan(""));
  EXPECT_FALSE(nan == nan);

  Variant copy(Variant(L"abc"));
  Variant moved(std::move(copy));
  EXPECT_EQ(copy.vt, VT_EMPTY);
  EXPECT_TRUE(moved == Variant(L"abc"));
  const Variant text(L"42");
  ASSERT_EQ(moved.ChangeType(VT_I4, &text), S_OK);
  EXPECT_TRUE(moved == Variant(int32_t{42}));
  EXPECT_EQ(Variant(static_cast<const wchar_t*>(nullptr)).vt, VT_NULL);
  EXPECT_EQ(Variant(String()).vt, VT_NULL);
}

}  // namespace
