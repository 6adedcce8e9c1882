// Typed text forms of values: numbers, dates, currency and every VARIANT kind the XML form carries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include <interfaces/xml/xml_constants.h>

#include <xml/value_text.h>
#include <xml/variant_codec.h>

namespace xml {

namespace {

TEST(ValueTextTest, RealsRoundTripExactly) {
  const double doubles[] = {
      0.0, -0.0, 1.0 / 3.0, -2.5e-308, 4.9e-324, 1.7976931348623157e308, 123456789.125};
  for (double d : doubles) {
    double back = 0;
    ASSERT_EQ(value_text::ParseDouble(value_text::FormatDouble(d), &back), S_OK);
    EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0) << d;
  }
  EXPECT_EQ(value_text::FormatDouble(INFINITY), L"INF");
  EXPECT_EQ(value_text::FormatDouble(-INFINITY), L"-INF");
  EXPECT_EQ(value_text::FormatDouble(NAN), L"NaN");
  double special = 0;
  ASSERT_EQ(value_text::ParseDouble(L" -INF ", &special), S_OK);
  EXPECT_EQ(special, -INFINITY);
  ASSERT_EQ(value_text::ParseDouble(L"NaN", &special), S_OK);
  EXPECT_TRUE(std::isnan(special));
  float f = 0;
  ASSERT_EQ(value_text::ParseFloat(value_text::FormatFloat(0.1f), &f), S_OK);
  EXPECT_EQ(f, 0.1f);
}

TEST(ValueTextTest, BadNumbersAreRefusedWithTheirCodes) {
  struct Case {
    const wchar_t* text;
    HRESULT expected;
  } doubles[] = {{L"", DISP_E_TYPEMISMATCH},    {L"1.5x", DISP_E_TYPEMISMATCH},
                 {L"inf", DISP_E_TYPEMISMATCH}, {L"0x10", DISP_E_TYPEMISMATCH},
                 {L"1e999", DISP_E_OVERFLOW},   {L"++1", DISP_E_TYPEMISMATCH},
                 {L"1 2", DISP_E_TYPEMISMATCH}};
  for (const Case& c : doubles) {
    double d = 0;
    EXPECT_EQ(value_text::ParseDouble(c.text, &d), c.expected) << c.text;
  }
  Case integers[] = {{L"2147483648", DISP_E_OVERFLOW}, {L"-2147483649", DISP_E_OVERFLOW},
                     {L"12a", DISP_E_TYPEMISMATCH},    {L"+", DISP_E_TYPEMISMATCH},
                     {L"1.0", DISP_E_TYPEMISMATCH},    {L"99999999999999999999", DISP_E_OVERFLOW}};
  for (const Case& c : integers) {
    int64_t v = 0;
    EXPECT_EQ(value_text::ParseSigned(c.text, INT32_MIN, INT32_MAX, &v), c.expected) << c.text;
  }
  uint64_t u = 0;
  EXPECT_EQ(value_text::ParseUnsigned(L"-1", UINT32_MAX, &u), DISP_E_OVERFLOW);
  EXPECT_EQ(value_text::ParseUnsigned(L" +42 ", UINT32_MAX, &u), S_OK);
  EXPECT_EQ(u, 42u);
  bool b = false;
  EXPECT_EQ(value_text::ParseBoolean(L"TRUE", &b), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(value_text::ParseBoolean(L" 1 ", &b), S_OK);
  EXPECT_TRUE(b);
}

TEST(ValueTextTest, DatesFollowThePlatformDayCount) {
  struct Case {
    double date;
    const wchar_t* text;
  } cases[] = {{0.0, L"1899-12-30T00:00:00"},
               {45000.5, L"2023-03-15T12:00:00"},
               {-1.25, L"1899-12-29T06:00:00"},
               {36526.0 + 1.0 / 86400000.0 * 123, L"2000-01-01T00:00:00.123"},
               {-657434.0, L"0100-01-01T00:00:00"},
               {2958465.0 + 86399.0 / 86400.0, L"9999-12-31T23:59:59"}};
  for (const Case& c : cases) {
    std::wstring text;
    ASSERT_EQ(value_text::FormatDate(c.date, &text), S_OK);
    EXPECT_EQ(text, c.text);
    double back = 0;
    ASSERT_EQ(value_text::ParseDate(text, &back), S_OK);
    EXPECT_NEAR(back, c.date, 1e-9) << text;
  }
  double zoned = 0;
  ASSERT_EQ(value_text::ParseDate(L"2023-03-15T14:30:00+02:30", &zoned), S_OK);
  EXPECT_NEAR(zoned, 45000.5, 1e-9);
  ASSERT_EQ(value_text::ParseDate(L"2023-03-15T12:00:00Z", &zoned), S_OK);
  EXPECT_NEAR(zoned, 45000.5, 1e-9);
  std::wstring text;
  EXPECT_EQ(value_text::FormatDate(NAN, &text), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(value_text::FormatDate(3e6, &text), DISP_E_OVERFLOW);
  for (const wchar_t* bad : {L"2023-02-29T00:00:00", L"2023-13-01T00:00:00", L"2023-01-01T24:00:00",
                             L"2023-01-01 00:00:00", L"2023-01-01T00:00:00.",
                             L"2023-01-01T00:00:00+1:00", L"20230101T000000", L""}) {
    double d = 0;
    EXPECT_EQ(value_text::ParseDate(bad, &d), DISP_E_TYPEMISMATCH) << bad;
  }
}

TEST(ValueTextTest, CurrencyKeepsFourDecimals) {
  struct Case {
    int64_t value;
    const wchar_t* text;
  } cases[] = {{0, L"0.0000"},
               {12345, L"1.2345"},
               {-5, L"-0.0005"},
               {INT64_MIN, L"-922337203685477.5808"},
               {INT64_MAX, L"922337203685477.5807"}};
  for (const Case& c : cases) {
    EXPECT_EQ(value_text::FormatCurrency(c.value), c.text);
    int64_t back = 0;
    ASSERT_EQ(value_text::ParseCurrency(c.text, &back), S_OK);
    EXPECT_EQ(back, c.value);
  }
  int64_t v = 0;
  ASSERT_EQ(value_text::ParseCurrency(L"12.5", &v), S_OK);
  EXPECT_EQ(v, 125000);
  EXPECT_EQ(value_text::ParseCurrency(L"1.23456", &v), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(value_text::ParseCurrency(L"922337203685477.5808", &v), DISP_E_OVERFLOW);
  EXPECT_EQ(value_text::ParseCurrency(L".", &v), DISP_E_TYPEMISMATCH);
}

// Encodes and decodes, and answers the decoded value.
VARIANT RoundTrip(const VARIANT& value) {
  variant_codec::TypedText form;
  EXPECT_EQ(variant_codec::Encode(value, &form), S_OK);
  VARIANT back;
  VariantInit(&back);
  EXPECT_EQ(variant_codec::Decode(form.typeNs, form.typeName, form.text, form.nil, &back), S_OK);
  return back;
}

TEST(VariantCodecTest, EveryValueKindRoundTripsWithItsType) {
  VARIANT v;
  struct Case {
    VARTYPE vt;
    void (*set)(VARIANT*);
    const wchar_t* typeName;
  } cases[] = {
      {VT_EMPTY, [](VARIANT*) {}, L"Empty"},
      {VT_NULL, [](VARIANT*) {}, L""},
      {VT_I1, [](VARIANT* x) { x->cVal = -128; }, L"byte"},
      {VT_UI1, [](VARIANT* x) { x->bVal = 255; }, L"unsignedByte"},
      {VT_I2, [](VARIANT* x) { x->iVal = -32768; }, L"short"},
      {VT_UI2, [](VARIANT* x) { x->uiVal = 65535; }, L"unsignedShort"},
      {VT_I4, [](VARIANT* x) { x->lVal = INT32_MIN; }, L"int"},
      {VT_UI4, [](VARIANT* x) { x->ulVal = UINT32_MAX; }, L"unsignedInt"},
      {VT_I8, [](VARIANT* x) { x->llVal = INT64_MIN; }, L"long"},
      {VT_UI8, [](VARIANT* x) { x->ullVal = UINT64_MAX; }, L"unsignedLong"},
      {VT_INT, [](VARIANT* x) { x->intVal = -7; }, L"Int"},
      {VT_UINT, [](VARIANT* x) { x->uintVal = 7; }, L"UInt"},
      {VT_R4, [](VARIANT* x) { x->fltVal = -1.5e-30f; }, L"float"},
      {VT_R8, [](VARIANT* x) { x->dblVal = 2.0 / 3.0; }, L"double"},
      {VT_CY, [](VARIANT* x) { x->cyVal.int64 = -123456789; }, L"decimal"},
      {VT_DATE, [](VARIANT* x) { x->date = 45000.25; }, L"dateTime"},
      {VT_BOOL, [](VARIANT* x) { x->boolVal = VARIANT_TRUE; }, L"boolean"},
      {VT_ERROR, [](VARIANT* x) { x->scode = E_FAIL; }, L"Error"},
      {VT_UNKNOWN, [](VARIANT* x) { x->punkVal = nullptr; }, L"Unknown"},
      {VT_DISPATCH, [](VARIANT* x) { x->pdispVal = nullptr; }, L"Dispatch"},
  };
  for (const Case& c : cases) {
    v = VARIANT{};
    v.vt = c.vt;
    c.set(&v);
    variant_codec::TypedText form;
    ASSERT_EQ(variant_codec::Encode(v, &form), S_OK) << c.vt;
    EXPECT_EQ(form.typeName, c.typeName);
    VARIANT back = RoundTrip(v);
    EXPECT_EQ(back.vt, c.vt);
    EXPECT_EQ(back.llVal, v.llVal) << c.vt;  // the whole value slot
  }
}

TEST(VariantCodecTest, TextsAndByteArraysRoundTripIncludingNullAndEmpty) {
  struct Case {
    BSTR text;
  } texts[] = {
      {nullptr}, {SysAllocString(L"")}, {SysAllocStringLen(L"a\0b", 3)}, {SysAllocString(L"<&>")}};
  for (Case& c : texts) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = c.text;
    VARIANT back = RoundTrip(v);
    ASSERT_EQ(back.vt, VT_BSTR);
    EXPECT_EQ(back.bstrVal == nullptr, c.text == nullptr);
    EXPECT_EQ(SysStringLen(back.bstrVal), SysStringLen(c.text));
    if (c.text) {
      EXPECT_EQ(std::memcmp(back.bstrVal, c.text, SysStringByteLen(c.text)), 0);
    }
    VariantClear(&back);
    SysFreeString(c.text);
  }
  for (ULONG size : {0u, 1u, 300u}) {
    VARIANT v;
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = SafeArrayCreateVector(VT_UI1, 0, size);
    for (ULONG i = 0; i < size; ++i)
      static_cast<uint8_t*>(v.parray->pvData)[i] = static_cast<uint8_t>(i * 7);
    VARIANT back = RoundTrip(v);
    ASSERT_EQ(back.vt, VT_ARRAY | VT_UI1);
    ASSERT_EQ(back.parray->rgsabound[0].cElements, size);
    if (size) {
      EXPECT_EQ(std::memcmp(back.parray->pvData, v.parray->pvData, size), 0);
    }
    VariantClear(&back);
    VariantClear(&v);
  }
}

TEST(VariantCodecTest, ByReferenceValuesAreWrittenAsTheValue) {
  LONG target = 42;
  VARIANT v;
  v.vt = VT_I4 | VT_BYREF;
  v.plVal = &target;
  VARIANT back = RoundTrip(v);
  EXPECT_EQ(back.vt, VT_I4);
  EXPECT_EQ(back.lVal, 42);
}

TEST(VariantCodecTest, KindsWithoutAnXmlFormAreRefused) {
  VARIANT v;
  VariantInit(&v);
  variant_codec::TypedText form;
  v.vt = VT_DECIMAL;
  EXPECT_EQ(variant_codec::Encode(v, &form), DISP_E_BADVARTYPE);
  v.vt = VT_ARRAY | VT_I4;
  v.parray = SafeArrayCreateVector(VT_I4, 0, 2);
  EXPECT_EQ(variant_codec::Encode(v, &form), DISP_E_BADVARTYPE);
  VariantClear(&v);
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = SafeArrayCreate(VT_UI1, 2, bounds);
  EXPECT_EQ(variant_codec::Encode(v, &form), DISP_E_BADVARTYPE);
  VariantClear(&v);
}

TEST(VariantCodecTest, DecodingChecksTheTextAgainstTheType) {
  const std::wstring xs = c_xml_ns_xsd;
  const std::wstring own = c_xml_ns_serialization;
  struct Case {
    std::wstring ns;
    const wchar_t* type;
    const wchar_t* text;
    HRESULT expected;
    VARTYPE vt;
  } cases[] = {
      {xs, L"short", L"32768", DISP_E_OVERFLOW, 0},
      {xs, L"unsignedByte", L"-1", DISP_E_OVERFLOW, 0},
      {xs, L"int", L"twelve", DISP_E_TYPEMISMATCH, 0},
      {xs, L"boolean", L"yes", DISP_E_TYPEMISMATCH, 0},
      {xs, L"base64Binary", L"@@@@", DISP_E_TYPEMISMATCH, 0},
      {xs, L"dateTime", L"yesterday", DISP_E_TYPEMISMATCH, 0},
      {own, L"Empty", L"x", DISP_E_TYPEMISMATCH, 0},
      {own, L"Unknown", L"", DISP_E_TYPEMISMATCH, 0},
      {own, L"NoSuchKind", L"", DISP_E_TYPEMISMATCH, 0},
      {xs, L"token", L" kept ", S_OK, VT_BSTR},
      {L"", L"", L"untyped", S_OK, VT_BSTR},
      {L"urn:some:objects", L"Field", L"", S_FALSE, VT_EMPTY},
  };
  for (const Case& c : cases) {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(variant_codec::Decode(c.ns, c.type, c.text, false, &v), c.expected) << c.type;
    EXPECT_EQ(v.vt, c.vt) << c.type;
    VariantClear(&v);
  }
}

}  // namespace

}  // namespace xml
