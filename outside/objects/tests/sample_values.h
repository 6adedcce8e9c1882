// Values of every VARIANT type that a property can hold and persist, objects aside, and the check
// that a value read back is the one written.
#pragma once
#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>
#include <zyqcore/variant.h>

inline Variant Typed(VARTYPE type, auto setter) {
  Variant v;
  v.vt = type;
  setter(v);
  return v;
}

inline Variant ByteArray(std::initializer_list<BYTE> bytes) {
  Variant v;
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  void* data = nullptr;
  SafeArrayAccessData(v.parray, &data);
  std::copy(bytes.begin(), bytes.end(), static_cast<BYTE*>(data));
  SafeArrayUnaccessData(v.parray);
  return v;
}

inline Variant BstrOf(const wchar_t* text, UINT chars) {
  return Typed(VT_BSTR, [&](Variant& v) { v.bstrVal = SysAllocStringLen(text, chars); });
}

inline std::vector<Variant> EveryPlainValue() {
  static const wchar_t embedded[] = {L'a', L'\0', L'<', L'&'};
  return {
      Variant(),
      Typed(VT_NULL, [](Variant&) {}),
      Typed(VT_I1, [](Variant& v) { v.cVal = -5; }),
      Typed(VT_UI1, [](Variant& v) { v.bVal = 250; }),
      Variant(int16_t{-32768}),
      Typed(VT_UI2, [](Variant& v) { v.uiVal = 65535; }),
      Variant(int32_t{-2147483647 - 1}),
      Typed(VT_UI4, [](Variant& v) { v.ulVal = 0xFFFFFFFFu; }),
      Typed(VT_INT, [](Variant& v) { v.intVal = -3; }),
      Typed(VT_UINT, [](Variant& v) { v.uintVal = 3; }),
      Typed(VT_I8, [](Variant& v) { v.llVal = -(1ll << 62); }),
      Typed(VT_UI8, [](Variant& v) { v.ullVal = ~0ull; }),
      Variant(1.5f),
      Variant(-2.25e300),
      Typed(VT_CY, [](Variant& v) { v.cyVal.int64 = 123456789; }),
      Typed(VT_DATE, [](Variant& v) { v.date = 45000.5; }),
      Variant(true),
      Variant(false),
      Typed(VT_ERROR, [](Variant& v) { v.scode = E_FAIL; }),
      BstrOf(L"", 0),
      BstrOf(embedded, 4),
      BstrOf(L"ünïcødé ✓", 9),
      ByteArray({}),
      ByteArray({0, 1, 2, 255}),
  };
}

// The same type and value; texts compared over their whole length, embedded NULs included.
inline void ExpectSameValue(const VARIANT& read, const Variant& written, size_t position) {
  ASSERT_EQ(read.vt, written.vt) << position;
  if (read.vt == VT_BSTR) {
    ASSERT_EQ(SysStringLen(read.bstrVal), SysStringLen(written.bstrVal)) << position;
    EXPECT_EQ(std::wmemcmp(read.bstrVal, written.bstrVal, SysStringLen(read.bstrVal)), 0)
        << position;
  } else {
    EXPECT_TRUE(written == read) << position;
  }
}
