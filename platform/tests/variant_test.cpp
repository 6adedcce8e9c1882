#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <platform/bstring.h>
#include <platform/oleauto.h>

#include "counted_unknown.h"

namespace {

// A variant cleared when it goes out of scope.
struct Var {
  Var() { VariantInit(&v); }
  ~Var() { EXPECT_EQ(VariantClear(&v), S_OK); }
  Var(const Var& other) {
    VariantInit(&v);
    EXPECT_EQ(VariantCopy(&v, &other.v), S_OK);
  }
  Var& operator=(const Var&) = delete;
  VARIANT v;
};

Var Make(VARTYPE vt) {
  Var r;
  r.v.vt = vt;
  return r;
}
Var I1(int x) {
  Var r = Make(VT_I1);
  r.v.cVal = static_cast<CHAR>(x);
  return r;
}
Var I2(int x) {
  Var r = Make(VT_I2);
  r.v.iVal = static_cast<SHORT>(x);
  return r;
}
Var I4(LONG x) {
  Var r = Make(VT_I4);
  r.v.lVal = x;
  return r;
}
Var Int(INT x) {
  Var r = Make(VT_INT);
  r.v.intVal = x;
  return r;
}
Var I8(LONGLONG x) {
  Var r = Make(VT_I8);
  r.v.llVal = x;
  return r;
}
Var UI1(BYTE x) {
  Var r = Make(VT_UI1);
  r.v.bVal = x;
  return r;
}
Var UI2(USHORT x) {
  Var r = Make(VT_UI2);
  r.v.uiVal = x;
  return r;
}
Var UI4(ULONG x) {
  Var r = Make(VT_UI4);
  r.v.ulVal = x;
  return r;
}
Var UInt(UINT x) {
  Var r = Make(VT_UINT);
  r.v.uintVal = x;
  return r;
}
Var UI8(ULONGLONG x) {
  Var r = Make(VT_UI8);
  r.v.ullVal = x;
  return r;
}
Var R4(float x) {
  Var r = Make(VT_R4);
  r.v.fltVal = x;
  return r;
}
Var R8(double x) {
  Var r = Make(VT_R8);
  r.v.dblVal = x;
  return r;
}
Var Cy(LONGLONG scaled) {
  Var r = Make(VT_CY);
  r.v.cyVal.int64 = scaled;
  return r;
}
Var Date(double x) {
  Var r = Make(VT_DATE);
  r.v.date = x;
  return r;
}
Var Bool(bool x) {
  Var r = Make(VT_BOOL);
  r.v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE;
  return r;
}
Var Str(const wchar_t* text) {
  Var r = Make(VT_BSTR);
  r.v.bstrVal = SysAllocString(text);
  return r;
}
Var Empty() { return Make(VT_EMPTY); }
Var Null() { return Make(VT_NULL); }

std::string Describe(const VARIANT& v) {
  std::string text = "vt=" + std::to_string(v.vt) + " ";
  switch (v.vt) {
    case VT_BSTR: {
      std::wstring w(v.bstrVal, SysStringLen(v.bstrVal));
      return text + "\"" + std::string(w.begin(), w.end()) + "\"";
    }
    case VT_R4: return text + std::to_string(v.fltVal);
    case VT_R8: return text + std::to_string(v.dblVal);
    case VT_DATE: return text + std::to_string(v.date);
    default: return text + std::to_string(v.llVal);
  }
}

// Same type and same value; reals compared bit for bit, strings by content.
bool SameValue(const VARIANT& a, const VARIANT& b) {
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_BSTR:
      return SysStringLen(a.bstrVal) == SysStringLen(b.bstrVal) &&
             std::wmemcmp(a.bstrVal, b.bstrVal, SysStringLen(a.bstrVal)) == 0;
    case VT_I1:
    case VT_UI1: return a.bVal == b.bVal;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return a.uiVal == b.uiVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4: return a.ulVal == b.ulVal;
    default: return a.ullVal == b.ullVal;
  }
}

struct Conversion {
  const char* name;
  Var from;
  VARTYPE to;
  USHORT flags;
  HRESULT hr;
  Var expected;  // compared when hr succeeds
};

void Check(const std::vector<Conversion>& cases) {
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.name);
    Var out;
    HRESULT hr = VariantChangeType(&out.v, &c.from.v, c.flags, c.to);
    EXPECT_EQ(hr, c.hr) << Describe(out.v);
    if (SUCCEEDED(c.hr) && SUCCEEDED(hr)) {
      EXPECT_TRUE(SameValue(out.v, c.expected.v))
          << Describe(out.v) << " expected " << Describe(c.expected.v);
    } else {
      EXPECT_EQ(out.v.vt, VT_EMPTY);
    }
  }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(VariantChangeType, RealsRoundHalfToEvenAndRefuseWhatDoesNotFit) {
  Check({
      {"2.5 to I4", R8(2.5), VT_I4, 0, S_OK, I4(2)},
      {"3.5 to I4", R8(3.5), VT_I4, 0, S_OK, I4(4)},
      {"-2.5 to I2", R8(-2.5), VT_I2, 0, S_OK, I2(-2)},
      {"2.4999 to I4", R8(2.4999), VT_I4, 0, S_OK, I4(2)},
      {"-0.5 to UI1", R8(-0.5), VT_UI1, 0, S_OK, UI1(0)},
      {"-1 to UI4", R8(-1), VT_UI4, 0, DISP_E_OVERFLOW, Empty()},
      {"1e10 to I4", R8(1e10), VT_I4, 0, DISP_E_OVERFLOW, Empty()},
      {"2^63 to I8", R8(0x1p63), VT_I8, 0, DISP_E_OVERFLOW, Empty()},
      {"2^64-2048 to UI8", R8(0x1.fffffffffffffp63), VT_UI8, 0, S_OK, UI8(0xFFFFFFFFFFFFF800ull)},
      {"NaN to I4", R8(kNaN), VT_I4, 0, DISP_E_OVERFLOW, Empty()},
      {"inf to I8", R8(kInf), VT_I8, 0, DISP_E_OVERFLOW, Empty()},
      {"-inf to CY", R8(-kInf), VT_CY, 0, DISP_E_OVERFLOW, Empty()},
      {"R4 1.5 to INT", R4(1.5f), VT_INT, 0, S_OK, Int(2)},
      {"1e39 to R4", R8(1e39), VT_R4, 0, DISP_E_OVERFLOW, Empty()},
      {"NaN to R4", R8(kNaN), VT_R4, 0, S_OK, R4(std::numeric_limits<float>::quiet_NaN())},
      {"1.25 to CY", R8(1.25), VT_CY, 0, S_OK, Cy(12500)},
      {"1e15 to CY", R8(1e15), VT_CY, 0, DISP_E_OVERFLOW, Empty()},
      {"date 2.5 to I4", Date(2.5), VT_I4, 0, S_OK, I4(2)},
  });
}

TEST(VariantChangeType, IntegersCheckTheTargetRange) {
  Check({
      {"127 to I1", I4(127), VT_I1, 0, S_OK, I1(127)},
      {"-129 to I1", I4(-129), VT_I1, 0, DISP_E_OVERFLOW, Empty()},
      {"300 to UI1", I2(300), VT_UI1, 0, DISP_E_OVERFLOW, Empty()},
      {"-1 to UI2", I1(-1), VT_UI2, 0, DISP_E_OVERFLOW, Empty()},
      {"UI4 max to INT", UI4(0xFFFFFFFFu), VT_INT, 0, DISP_E_OVERFLOW, Empty()},
      {"UI4 max to UINT", UI4(0xFFFFFFFFu), VT_UINT, 0, S_OK, UInt(0xFFFFFFFFu)},
      {"UI8 max to I8", UI8(UINT64_MAX), VT_I8, 0, DISP_E_OVERFLOW, Empty()},
      {"I8 -1 to UI8", I8(-1), VT_UI8, 0, DISP_E_OVERFLOW, Empty()},
      {"I8 min to R8", I8(INT64_MIN), VT_R8, 0, S_OK, R8(-0x1p63)},
      {"UI2 to I4", UI2(65535), VT_I4, 0, S_OK, I4(65535)},
      {"I4 to CY", I4(-3), VT_CY, 0, S_OK, Cy(-30000)},
      {"I8 max to CY", I8(INT64_MAX), VT_CY, 0, DISP_E_OVERFLOW, Empty()},
      {"I4 to DATE", I4(46387), VT_DATE, 0, S_OK, Date(46387)},
      {"I4 beyond year 9999 to DATE", I4(2958466), VT_DATE, 0, DISP_E_OVERFLOW, Empty()},
      {"R8 before year 100 to DATE", R8(-657435), VT_DATE, 0, DISP_E_OVERFLOW, Empty()},
  });
}

TEST(VariantChangeType, CurrencyHasFourImpliedDecimals) {
  Check({
      {"2.5 to I4", Cy(25000), VT_I4, 0, S_OK, I4(2)},
      {"3.5 to I4", Cy(35000), VT_I4, 0, S_OK, I4(4)},
      {"-2.5 to I4", Cy(-25000), VT_I4, 0, S_OK, I4(-2)},
      {"-2.5001 to I4", Cy(-25001), VT_I4, 0, S_OK, I4(-3)},
      {"to R8", Cy(12345), VT_R8, 0, S_OK, R8(1.2345)},
      {"to text", Cy(125000), VT_BSTR, 0, S_OK, Str(L"12.5")},
      {"small negative to text", Cy(-1), VT_BSTR, 0, S_OK, Str(L"-0.0001")},
      {"whole to text", Cy(30000), VT_BSTR, 0, S_OK, Str(L"3")},
      {"min to text", Cy(INT64_MIN), VT_BSTR, 0, S_OK, Str(L"-922337203685477.5808")},
      {"text exact", Str(L"922337203685477.5807"), VT_CY, 0, S_OK, Cy(INT64_MAX)},
      {"text rounded half even", Str(L"0.00005"), VT_CY, 0, S_OK, Cy(0)},
      {"text rounded half even up", Str(L"0.00015"), VT_CY, 0, S_OK, Cy(2)},
      {"text beyond range", Str(L"922337203685478"), VT_CY, 0, DISP_E_OVERFLOW, Empty()},
      {"to BOOL", Cy(1), VT_BOOL, 0, S_OK, Bool(true)},
  });
}

TEST(VariantChangeType, TextToNumbers) {
  Check({
      {"blanks around", Str(L" 42 "), VT_I4, 0, S_OK, I4(42)},
      {"exponent", Str(L"1e3"), VT_I2, 0, S_OK, I2(1000)},
      {"fraction rounds", Str(L"2.5"), VT_I4, 0, S_OK, I4(2)},
      {"tiny fraction", Str(L"0.000001"), VT_I4, 0, S_OK, I4(0)},
      {"UI4 max", Str(L"4294967295"), VT_UI4, 0, S_OK, UI4(0xFFFFFFFFu)},
      {"UI4 max + 1", Str(L"4294967296"), VT_UI4, 0, DISP_E_OVERFLOW, Empty()},
      {"I8 exact", Str(L"-9223372036854775808"), VT_I8, 0, S_OK, I8(INT64_MIN)},
      {"UI8 exact", Str(L"18446744073709551615"), VT_UI8, 0, S_OK, UI8(UINT64_MAX)},
      {"huge to I8", Str(L"1e300"), VT_I8, 0, DISP_E_OVERFLOW, Empty()},
      {"plus sign", Str(L"+0.5"), VT_R8, 0, S_OK, R8(0.5)},
      {"R8 too large", Str(L"1e400"), VT_R8, 0, DISP_E_OVERFLOW, Empty()},
      {"R8 too small", Str(L"1e-400"), VT_R8, 0, S_OK, R8(0)},
      {"R4 too large", Str(L"1e39"), VT_R4, 0, DISP_E_OVERFLOW, Empty()},
      {"empty", Str(L""), VT_I4, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"blank", Str(L"  "), VT_R8, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"word", Str(L"abc"), VT_R8, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"trailing junk", Str(L"12abc"), VT_I4, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"bare exponent", Str(L"1e"), VT_R8, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"hex", Str(L"0x10"), VT_I4, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"NaN to R8", Str(L"nan"), VT_R8, 0, S_OK, R8(kNaN)},
      {"NaN to I4", Str(L"NaN"), VT_I4, 0, DISP_E_OVERFLOW, Empty()},
      {"null string", Make(VT_BSTR), VT_I4, 0, DISP_E_TYPEMISMATCH, Empty()},
  });
}

TEST(VariantChangeType, Booleans) {
  Check({
      {"true to text", Bool(true), VT_BSTR, 0, S_OK, Str(L"-1")},
      {"false to text", Bool(false), VT_BSTR, 0, S_OK, Str(L"0")},
      {"true to alpha text", Bool(true), VT_BSTR, VARIANT_ALPHABOOL, S_OK, Str(L"True")},
      {"false to alpha text", Bool(false), VT_BSTR, VARIANT_ALPHABOOL, S_OK, Str(L"False")},
      {"text true", Str(L"true"), VT_BOOL, 0, S_OK, Bool(true)},
      {"text FALSE", Str(L" FALSE "), VT_BOOL, 0, S_OK, Bool(false)},
      {"text -1", Str(L"-1"), VT_BOOL, 0, S_OK, Bool(true)},
      {"text 0", Str(L"0"), VT_BOOL, 0, S_OK, Bool(false)},
      {"text 0.0", Str(L"0.0"), VT_BOOL, 0, S_OK, Bool(false)},
      {"text yes", Str(L"yes"), VT_BOOL, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"true to I4", Bool(true), VT_I4, 0, S_OK, I4(-1)},
      {"true to UI1", Bool(true), VT_UI1, 0, S_OK, UI1(255)},
      {"true to R8", Bool(true), VT_R8, 0, S_OK, R8(-1)},
      {"5 to BOOL", I4(5), VT_BOOL, 0, S_OK, Bool(true)},
      {"0.0 to BOOL", R8(0), VT_BOOL, 0, S_OK, Bool(false)},
  });
}

TEST(VariantChangeType, EmptyNullAndOtherTypes) {
  Check({
      {"empty to I4", Empty(), VT_I4, 0, S_OK, I4(0)},
      {"empty to text", Empty(), VT_BSTR, 0, S_OK, Str(L"")},
      {"empty to BOOL", Empty(), VT_BOOL, 0, S_OK, Bool(false)},
      {"null to I4", Null(), VT_I4, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"null to text", Null(), VT_BSTR, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"I4 to empty", I4(5), VT_EMPTY, 0, S_OK, Empty()},
      {"text to null", Str(L"x"), VT_NULL, 0, S_OK, Null()},
      {"to an array", I4(1), static_cast<VARTYPE>(VT_ARRAY | VT_I4), 0, DISP_E_TYPEMISMATCH,
       Empty()},
      {"to an unknown type", I4(1), 0x0FFF, 0, DISP_E_BADVARTYPE, Empty()},
      {"I4 to unknown", I4(1), VT_UNKNOWN, 0, DISP_E_TYPEMISMATCH, Empty()},
  });
  VARIANT unknownType;
  VariantInit(&unknownType);
  unknownType.vt = 0x0FFF;
  Var out;
  EXPECT_EQ(VariantChangeType(&out.v, &unknownType, 0, VT_I4), DISP_E_BADVARTYPE);
}

TEST(VariantChangeType, DatesAsText) {
  const double evening = 46387 + (18 * 3600 + 5 * 60 + 9) / 86400.0;
  const double time = (18 * 3600 + 5 * 60 + 9) / 86400.0;
  Check({
      {"date only", Date(46387), VT_BSTR, 0, S_OK, Str(L"12/31/2026")},
      {"time only", Date(time), VT_BSTR, 0, S_OK, Str(L"6:05:09 PM")},
      {"both", Date(evening), VT_BSTR, 0, S_OK, Str(L"12/31/2026 6:05:09 PM")},
      {"day zero", Date(0), VT_BSTR, 0, S_OK, Str(L"12:00:00 AM")},
      {"noon", Date(1.5), VT_BSTR, 0, S_OK, Str(L"12/31/1899 12:00:00 PM")},
      {"negative counts time forward", Date(-1.25), VT_BSTR, 0, S_OK,
       Str(L"12/29/1899 6:00:00 AM")},
      {"first day", Date(-657434), VT_BSTR, 0, S_OK, Str(L"1/1/100")},
      {"last day", Date(2958465), VT_BSTR, 0, S_OK, Str(L"12/31/9999")},
      {"leap day", Date(45351), VT_BSTR, 0, S_OK, Str(L"2/29/2024")},
      {"rounds up to midnight", Date(46387 + 0.9999999), VT_BSTR, 0, S_OK, Str(L"1/1/2027")},
      {"NaN", Date(kNaN), VT_BSTR, 0, DISP_E_OVERFLOW, Empty()},
      {"beyond range", Date(2958466), VT_BSTR, 0, DISP_E_OVERFLOW, Empty()},

      {"US date", Str(L"12/31/2026"), VT_DATE, 0, S_OK, Date(46387)},
      {"US date and time", Str(L"12/31/2026 6:05:09 PM"), VT_DATE, 0, S_OK, Date(evening)},
      {"time alone", Str(L"6:05:09 pm"), VT_DATE, 0, S_OK, Date(time)},
      {"24-hour time", Str(L"18:05:09"), VT_DATE, 0, S_OK, Date(time)},
      {"midnight AM", Str(L"12:00:00 AM"), VT_DATE, 0, S_OK, Date(0)},
      {"ISO date", Str(L"2026-12-31"), VT_DATE, 0, S_OK, Date(46387)},
      {"ISO with space", Str(L"2026-12-31 18:05:09"), VT_DATE, 0, S_OK, Date(evening)},
      {"ISO with T", Str(L"2026-12-31T18:05:09"), VT_DATE, 0, S_OK, Date(evening)},
      {"before day zero", Str(L"12/29/1899 6:00:00 AM"), VT_DATE, 0, S_OK, Date(-1.25)},
      {"no such day", Str(L"2/30/2026"), VT_DATE, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"no such month", Str(L"13/1/2026"), VT_DATE, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"no such hour", Str(L"13:00:00 PM"), VT_DATE, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"minutes beyond 59", Str(L"2026-12-31 10:60:00"), VT_DATE, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"T in US form", Str(L"12/31/2026T18:05:09"), VT_DATE, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"year before 100", Str(L"1/1/99"), VT_DATE, 0, DISP_E_OVERFLOW, Empty()},
      {"a number", Str(L"46387"), VT_DATE, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"words", Str(L"tomorrow"), VT_DATE, 0, DISP_E_TYPEMISMATCH, Empty()},
      {"empty", Str(L""), VT_DATE, 0, DISP_E_TYPEMISMATCH, Empty()},
  });
}

TEST(VariantChangeType, NumbersRoundTripThroughText) {
  const double doubles[] = {0.1,    1.0 / 3,
                            -2.5,   1e-300,
                            5e-324, 1.7976931348623157e308,
                            -0.0,   123456789012345678.0,
                            1e21,   kInf,
                            -kInf,  6.02214076e23};
  for (double d : doubles) {
    SCOPED_TRACE(d);
    Var v = R8(d);
    ASSERT_EQ(VariantChangeType(&v.v, &v.v, 0, VT_BSTR), S_OK);
    ASSERT_EQ(VariantChangeType(&v.v, &v.v, 0, VT_R8), S_OK);
    EXPECT_EQ(std::memcmp(&v.v.dblVal, &d, sizeof d), 0) << v.v.dblVal;
  }
  const float floats[] = {0.1f, 16777217.0f, 3.4028235e38f, 1e-45f, -1.5f};
  for (float f : floats) {
    SCOPED_TRACE(f);
    Var v = R4(f);
    ASSERT_EQ(VariantChangeType(&v.v, &v.v, 0, VT_BSTR), S_OK);
    ASSERT_EQ(VariantChangeType(&v.v, &v.v, 0, VT_R4), S_OK);
    EXPECT_EQ(v.v.fltVal, f);
  }
  Var nan = R8(kNaN);
  ASSERT_EQ(VariantChangeType(&nan.v, &nan.v, 0, VT_BSTR), S_OK);
  ASSERT_EQ(VariantChangeType(&nan.v, &nan.v, 0, VT_R8), S_OK);
  EXPECT_TRUE(std::isnan(nan.v.dblVal));

  struct Whole {
    Var value;
    VARTYPE vt;
  };
  for (const Whole& w :
       {Whole{I8(INT64_MIN), VT_I8}, Whole{UI8(UINT64_MAX), VT_UI8}, Whole{Cy(INT64_MAX), VT_CY},
        Whole{Cy(-5), VT_CY}, Whole{I1(-128), VT_I1}}) {
    SCOPED_TRACE(Describe(w.value.v));
    Var text;
    ASSERT_EQ(VariantChangeType(&text.v, &w.value.v, 0, VT_BSTR), S_OK);
    Var back;
    ASSERT_EQ(VariantChangeType(&back.v, &text.v, 0, w.vt), S_OK);
    EXPECT_TRUE(SameValue(back.v, w.value.v)) << Describe(text.v);
  }
}

TEST(VariantChangeType, DestinationMayBeTheSourceAndIsKeptOnFailure) {
  Var v = Str(L"17");
  ASSERT_EQ(VariantChangeType(&v.v, &v.v, 0, VT_I4), S_OK);  // the string is freed
  EXPECT_EQ(v.v.vt, VT_I4);
  EXPECT_EQ(v.v.lVal, 17);

  Var dest = Str(L"keep");
  Var bad = Str(L"abc");
  EXPECT_EQ(VariantChangeType(&dest.v, &bad.v, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(dest.v.vt, VT_BSTR);
  EXPECT_STREQ(dest.v.bstrVal, L"keep");
}

TEST(VariantChangeType, ReferencesAreFollowed) {
  LONG value = 250;
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_I4;
  ref.plVal = &value;
  Var out;
  ASSERT_EQ(VariantChangeTypeEx(&out.v, &ref, 0x0409, 0, VT_UI1), S_OK);
  EXPECT_EQ(out.v.bVal, 250);
  // Converting the reference in place replaces it and leaves the referenced value alone.
  ASSERT_EQ(VariantChangeType(&ref, &ref, 0, VT_BSTR), S_OK);
  EXPECT_STREQ(ref.bstrVal, L"250");
  EXPECT_EQ(value, 250);
  VariantClear(&ref);
}

TEST(VariantChangeType, InterfacesConvertByQuery) {
  CountedUnknown object;
  Var v = Make(VT_UNKNOWN);
  v.v.punkVal = &object;
  object.AddRef();
  Var same;
  ASSERT_EQ(VariantChangeType(&same.v, &v.v, 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(object.extra(), 2u);
  Var out;
  EXPECT_EQ(VariantChangeType(&out.v, &v.v, 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VariantChangeType(&out.v, &v.v, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(object.extra(), 2u);
  VariantClear(&same.v);
  VariantClear(&v.v);
  EXPECT_EQ(object.extra(), 0u);
}

TEST(Variant, ClearFreesWhatTheVariantOwnsAndNothingMore) {
  CountedUnknown object;
  {
    Var owned = Make(VT_UNKNOWN);
    object.AddRef();
    owned.v.punkVal = &object;
  }
  EXPECT_EQ(object.extra(), 0u);

  // A reference owns nothing: the string and the object outlive it.
  BString text(L"text");
  BSTR raw = text.get();
  IUnknown* pointer = &object;
  VARIANT byString;
  VariantInit(&byString);
  byString.vt = VT_BYREF | VT_BSTR;
  byString.pbstrVal = &raw;
  EXPECT_EQ(VariantClear(&byString), S_OK);
  EXPECT_EQ(byString.vt, VT_EMPTY);
  EXPECT_STREQ(text.get(), L"text");
  VARIANT byObject;
  VariantInit(&byObject);
  byObject.vt = VT_BYREF | VT_UNKNOWN;
  byObject.ppunkVal = &pointer;
  EXPECT_EQ(VariantClear(&byObject), S_OK);
  EXPECT_EQ(object.extra(), 0u);

  VARIANT bad;
  VariantInit(&bad);
  bad.vt = VT_VARIANT;  // a variant never holds a variant by value
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

TEST(Variant, CopyIsDeep) {
  Var text = Make(VT_BSTR);
  text.v.bstrVal = SysAllocStringByteLen("abc", 3);
  Var copy(text);
  EXPECT_NE(copy.v.bstrVal, text.v.bstrVal);
  EXPECT_EQ(SysStringByteLen(copy.v.bstrVal), 3u);

  CountedUnknown object;
  {
    Var v = Make(VT_UNKNOWN);
    v.v.punkVal = &object;
    object.AddRef();
    Var c(v);
    EXPECT_EQ(object.extra(), 2u);
    // Copying over a variant releases what it held.
    EXPECT_EQ(VariantCopy(&c.v, &text.v), S_OK);
    EXPECT_EQ(object.extra(), 1u);
  }
  EXPECT_EQ(object.extra(), 0u);

  Var bytes = Make(VT_ARRAY | VT_UI1);
  bytes.v.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
  ASSERT_NE(bytes.v.parray, nullptr);
  static_cast<BYTE*>(bytes.v.parray->pvData)[2] = 7;
  Var bytesCopy(bytes);
  ASSERT_NE(bytesCopy.v.parray, bytes.v.parray);
  EXPECT_EQ(static_cast<BYTE*>(bytesCopy.v.parray->pvData)[2], 7);

  // A locked array cannot be cleared away: the variant keeps it.
  SafeArrayLock(bytes.v.parray);
  EXPECT_EQ(VariantClear(&bytes.v), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(bytes.v.vt, VT_ARRAY | VT_UI1);
  SafeArrayUnlock(bytes.v.parray);
}

TEST(Variant, CopyIndFollowsReferences) {
  BString text(L"shared");
  BSTR raw = text.get();
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_BSTR;
  ref.pbstrVal = &raw;
  Var out;
  ASSERT_EQ(VariantCopyInd(&out.v, &ref), S_OK);
  EXPECT_EQ(out.v.vt, VT_BSTR);
  EXPECT_NE(out.v.bstrVal, raw);
  EXPECT_STREQ(out.v.bstrVal, L"shared");

  Var inner = R8(2.5);
  VARIANT toVariant;
  VariantInit(&toVariant);
  toVariant.vt = VT_BYREF | VT_VARIANT;
  toVariant.pvarVal = &inner.v;
  ASSERT_EQ(VariantCopyInd(&toVariant, &toVariant), S_OK);  // in place
  EXPECT_EQ(toVariant.vt, VT_R8);
  EXPECT_EQ(toVariant.dblVal, 2.5);

  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
  VARIANT toArray;
  VariantInit(&toArray);
  toArray.vt = VT_BYREF | VT_ARRAY | VT_I4;
  toArray.pparray = &array;
  Var arrayCopy;
  ASSERT_EQ(VariantCopyInd(&arrayCopy.v, &toArray), S_OK);
  EXPECT_EQ(arrayCopy.v.vt, VT_ARRAY | VT_I4);
  EXPECT_NE(arrayCopy.v.parray, array);
  SafeArrayDestroy(array);

  // A reference may not lead to another reference.
  VARIANT twice;
  VariantInit(&twice);
  twice.vt = VT_BYREF | VT_VARIANT;
  twice.pvarVal = &ref;
  EXPECT_EQ(VariantCopyInd(&out.v, &twice), E_INVALIDARG);
}

}  // namespace
