#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <platform/bstring.h>
#include <platform/oleauto.h>

#include "counted_unknown.h"
#include "heap_fault_guard.h"

namespace {

// Destroys the array at the end of a test (the leak checker then sees every element freed).
struct ArrayOwner {
  explicit ArrayOwner(SAFEARRAY* a) : array(a) {}
  ~ArrayOwner() {
    if (array) {
      EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    }
  }
  ArrayOwner(const ArrayOwner&) = delete;
  ArrayOwner& operator=(const ArrayOwner&) = delete;
  SAFEARRAY* array;
};

TEST(SafeArray, ByteVectorBoundsAndData) {
  ArrayOwner owner(SafeArrayCreateVector(VT_UI1, 5, 4));
  SAFEARRAY* a = owner.array;
  ASSERT_NE(a, nullptr);
  VARTYPE vt = VT_EMPTY;
  ASSERT_EQ(SafeArrayGetVartype(a, &vt), S_OK);
  EXPECT_EQ(vt, VT_UI1);
  EXPECT_EQ(SafeArrayGetDim(a), 1u);
  EXPECT_EQ(SafeArrayGetElemsize(a), 1u);
  EXPECT_TRUE(a->fFeatures & FADF_HAVEVARTYPE);
  LONG lower = 0;
  LONG upper = 0;
  ASSERT_EQ(SafeArrayGetLBound(a, 1, &lower), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(a, 1, &upper), S_OK);
  EXPECT_EQ(lower, 5);
  EXPECT_EQ(upper, 8);
  EXPECT_EQ(SafeArrayGetLBound(a, 2, &lower), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(a, 0, &upper), DISP_E_BADINDEX);

  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(a, &data), S_OK);
  std::memcpy(data, "\x01\x02\x03\x04", 4);
  ASSERT_EQ(SafeArrayUnaccessData(a), S_OK);

  struct Case {
    LONG index;
    HRESULT hr;
    BYTE value;
  };
  for (const Case& c : {Case{5, S_OK, 1}, Case{8, S_OK, 4}, Case{4, DISP_E_BADINDEX, 0},
                        Case{9, DISP_E_BADINDEX, 0}, Case{INT32_MIN, DISP_E_BADINDEX, 0}}) {
    SCOPED_TRACE(c.index);
    BYTE value = 0;
    EXPECT_EQ(SafeArrayGetElement(a, &c.index, &value), c.hr);
    EXPECT_EQ(value, c.value);
    BYTE put = 9;
    EXPECT_EQ(SafeArrayPutElement(a, &c.index, &put), c.hr);
  }
}

TEST(SafeArray, EmptyVectorHasUpperBoundBelowLower) {
  ArrayOwner owner(SafeArrayCreateVector(VT_UI1, 0, 0));
  ASSERT_NE(owner.array, nullptr);
  LONG upper = 0;
  ASSERT_EQ(SafeArrayGetUBound(owner.array, 1, &upper), S_OK);
  EXPECT_EQ(upper, -1);
  LONG index = 0;
  BYTE value = 0;
  EXPECT_EQ(SafeArrayGetElement(owner.array, &index, &value), DISP_E_BADINDEX);
}

TEST(SafeArray, DimensionsKeepTheirOrderAndTheFirstVariesFastest) {
  const SAFEARRAYBOUND bounds[] = {{3, 1}, {2, -1}};
  ArrayOwner owner(SafeArrayCreate(VT_I4, 2, bounds));
  SAFEARRAY* a = owner.array;
  ASSERT_NE(a, nullptr);
  LONG lower = 0;
  LONG upper = 0;
  SafeArrayGetLBound(a, 1, &lower);
  SafeArrayGetUBound(a, 1, &upper);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 3);
  SafeArrayGetLBound(a, 2, &lower);
  SafeArrayGetUBound(a, 2, &upper);
  EXPECT_EQ(lower, -1);
  EXPECT_EQ(upper, 0);
  // The descriptor keeps the last dimension first.
  EXPECT_EQ(a->rgsabound[0].cElements, 2u);
  EXPECT_EQ(a->rgsabound[1].cElements, 3u);

  for (LONG j = -1; j <= 0; ++j) {
    for (LONG i = 1; i <= 3; ++i) {
      LONG indices[] = {i, j};
      LONG value = i * 10 + j;
      ASSERT_EQ(SafeArrayPutElement(a, indices, &value), S_OK);
    }
  }
  auto* data = static_cast<LONG*>(a->pvData);
  EXPECT_EQ(data[0], 9);   // (1, -1)
  EXPECT_EQ(data[1], 19);  // (2, -1)
  EXPECT_EQ(data[3], 10);  // (1, 0)
  EXPECT_EQ(data[5], 30);  // (3, 0)
  LONG outside[] = {4, 0};
  void* element = nullptr;
  EXPECT_EQ(SafeArrayPtrOfIndex(a, outside, &element), DISP_E_BADINDEX);
  LONG inside[] = {2, 0};
  ASSERT_EQ(SafeArrayPtrOfIndex(a, inside, &element), S_OK);
  EXPECT_EQ(*static_cast<LONG*>(element), 20);
}

TEST(SafeArray, StringElementsAreOwnedCopies) {
  ArrayOwner owner(SafeArrayCreateVector(VT_BSTR, 0, 2));
  SAFEARRAY* a = owner.array;
  ASSERT_NE(a, nullptr);
  BString text(L"first");
  LONG index = 0;
  ASSERT_EQ(SafeArrayPutElement(a, &index, text.get()), S_OK);
  BSTR stored = static_cast<BSTR*>(a->pvData)[0];
  EXPECT_NE(stored, text.get());
  EXPECT_STREQ(stored, L"first");
  // Overwriting frees the previous copy; an odd byte length survives the copy.
  BString odd = BString::Adopt(SysAllocStringByteLen("abc", 3));
  ASSERT_EQ(SafeArrayPutElement(a, &index, odd.get()), S_OK);
  BString out;
  ASSERT_EQ(SafeArrayGetElement(a, &index, &out), S_OK);
  EXPECT_EQ(SysStringByteLen(out), 3u);
  EXPECT_NE(out.get(), static_cast<BSTR*>(a->pvData)[0]);
  // An untouched element reads as a null string.
  index = 1;
  BSTR empty = reinterpret_cast<BSTR>(1);
  ASSERT_EQ(SafeArrayGetElement(a, &index, &empty), S_OK);
  EXPECT_EQ(empty, nullptr);
}

TEST(SafeArray, VariantElementsAreDeepCopies) {
  ArrayOwner owner(SafeArrayCreateVector(VT_VARIANT, 0, 1));
  ASSERT_NE(owner.array, nullptr);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(L"value");
  LONG index = 0;
  ASSERT_EQ(SafeArrayPutElement(owner.array, &index, &v), S_OK);
  VariantClear(&v);
  VARIANT out;
  ASSERT_EQ(SafeArrayGetElement(owner.array, &index, &out), S_OK);
  EXPECT_EQ(out.vt, VT_BSTR);
  EXPECT_STREQ(out.bstrVal, L"value");
  EXPECT_NE(out.bstrVal, static_cast<VARIANT*>(owner.array->pvData)[0].bstrVal);
  VariantClear(&out);
}

TEST(SafeArray, InterfaceElementsHoldReferences) {
  CountedUnknown first;
  CountedUnknown second;
  {
    ArrayOwner owner(SafeArrayCreateVector(VT_UNKNOWN, 0, 2));
    ASSERT_NE(owner.array, nullptr);
    LONG index = 0;
    ASSERT_EQ(SafeArrayPutElement(owner.array, &index, static_cast<IUnknown*>(&first)), S_OK);
    EXPECT_EQ(first.extra(), 1u);
    IUnknown* out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(owner.array, &index, &out), S_OK);
    EXPECT_EQ(out, &first);
    EXPECT_EQ(first.extra(), 2u);
    out->Release();
    ASSERT_EQ(SafeArrayPutElement(owner.array, &index, static_cast<IUnknown*>(&second)), S_OK);
    EXPECT_EQ(first.extra(), 0u);
    EXPECT_EQ(second.extra(), 1u);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(owner.array, &copy), S_OK);
    EXPECT_EQ(second.extra(), 2u);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
    EXPECT_EQ(second.extra(), 1u);
  }
  EXPECT_EQ(second.extra(), 0u);
}

TEST(SafeArray, LockedArraysCannotBeDestroyedOrResized) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(SafeArrayLock(a), S_OK);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(a, &data), S_OK);  // locks are counted
  EXPECT_EQ(a->cLocks, 2u);
  SAFEARRAYBOUND bound{4, 0};
  EXPECT_EQ(SafeArrayRedim(a, &bound), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(a), S_OK);
  EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnlock(a), S_OK);
  EXPECT_EQ(SafeArrayUnlock(a), E_UNEXPECTED);
  EXPECT_EQ(SafeArrayDestroy(a), S_OK);
}

TEST(SafeArray, RedimKeepsElementsFreesDroppedOnesAndZeroesNewOnes) {
  ArrayOwner owner(SafeArrayCreateVector(VT_BSTR, 0, 3));
  SAFEARRAY* a = owner.array;
  ASSERT_NE(a, nullptr);
  const BString texts[] = {BString(L"a"), BString(L"b"), BString(L"c")};
  for (LONG i = 0; i < 3; ++i) ASSERT_EQ(SafeArrayPutElement(a, &i, texts[i].get()), S_OK);

  SAFEARRAYBOUND grown{6, 1};
  ASSERT_EQ(SafeArrayRedim(a, &grown), S_OK);
  LONG lower = 0;
  LONG upper = 0;
  SafeArrayGetLBound(a, 1, &lower);
  SafeArrayGetUBound(a, 1, &upper);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 6);
  auto* items = static_cast<BSTR*>(a->pvData);
  EXPECT_STREQ(items[2], L"c");
  EXPECT_EQ(items[5], nullptr);

  // Shrinking frees "b" and "c" (the leak checker sees it otherwise).
  SAFEARRAYBOUND shrunk{1, 0};
  ASSERT_EQ(SafeArrayRedim(a, &shrunk), S_OK);
  SafeArrayGetUBound(a, 1, &upper);
  EXPECT_EQ(upper, 0);
  EXPECT_STREQ(static_cast<BSTR*>(a->pvData)[0], L"a");
}

TEST(SafeArray, RedimChangesTheLastDimensionOfAMatrix) {
  const SAFEARRAYBOUND bounds[] = {{2, 0}, {2, 0}};
  ArrayOwner owner(SafeArrayCreate(VT_I2, 2, bounds));
  ASSERT_NE(owner.array, nullptr);
  for (SHORT v = 0; v < 4; ++v) static_cast<SHORT*>(owner.array->pvData)[v] = v + 1;
  SAFEARRAYBOUND bound{3, 0};
  ASSERT_EQ(SafeArrayRedim(owner.array, &bound), S_OK);
  LONG indices[] = {1, 1};
  SHORT value = 0;
  ASSERT_EQ(SafeArrayGetElement(owner.array, indices, &value), S_OK);
  EXPECT_EQ(value, 4);
  indices[1] = 2;
  ASSERT_EQ(SafeArrayGetElement(owner.array, indices, &value), S_OK);
  EXPECT_EQ(value, 0);
  LONG upper = 0;
  SafeArrayGetUBound(owner.array, 1, &upper);
  EXPECT_EQ(upper, 1);
}

TEST(SafeArray, CopyIsDeepAndKeepsShape) {
  const SAFEARRAYBOUND bounds[] = {{2, 3}, {1, 7}};
  ArrayOwner source(SafeArrayCreate(VT_BSTR, 2, bounds));
  ASSERT_NE(source.array, nullptr);
  LONG indices[] = {4, 7};
  BString text(L"deep");
  ASSERT_EQ(SafeArrayPutElement(source.array, indices, text.get()), S_OK);
  SAFEARRAY* raw = nullptr;
  ASSERT_EQ(SafeArrayCopy(source.array, &raw), S_OK);
  ArrayOwner copy(raw);
  VARTYPE vt = VT_EMPTY;
  SafeArrayGetVartype(copy.array, &vt);
  EXPECT_EQ(vt, VT_BSTR);
  LONG lower = 0;
  SafeArrayGetLBound(copy.array, 2, &lower);
  EXPECT_EQ(lower, 7);
  ASSERT_EQ(SafeArrayPutElement(source.array, indices, BString(L"changed").get()), S_OK);
  BString out;
  ASSERT_EQ(SafeArrayGetElement(copy.array, indices, &out), S_OK);
  EXPECT_STREQ(out.get(), L"deep");
}

TEST(SafeArray, CopyFailingHalfwayLeavesNothingBehind) {
  ArrayOwner source(SafeArrayCreateVector(VT_BSTR, 0, 3));
  ASSERT_NE(source.array, nullptr);
  BString text(L"x");
  for (LONG i = 0; i < 3; ++i) ASSERT_EQ(SafeArrayPutElement(source.array, &i, text.get()), S_OK);
  for (LONG allowed = 0; allowed < 4; ++allowed) {
    SCOPED_TRACE(allowed);
    HeapFaultGuard guard(allowed);
    SAFEARRAY* copy = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(SafeArrayCopy(source.array, &copy), E_OUTOFMEMORY);
    EXPECT_EQ(copy, nullptr);
  }
}

TEST(SafeArray, UnsupportedShapesAreRefused) {
  const SAFEARRAYBOUND huge[] = {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, huge), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 2, huge), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
  const VARTYPE refused[] = {VT_EMPTY, VT_NULL, VT_DECIMAL, VT_RECORD, VT_I4 | VT_ARRAY};
  for (VARTYPE vt : refused) {
    SCOPED_TRACE(vt);
    EXPECT_EQ(SafeArrayCreateVector(vt, 0, 1), nullptr);
  }
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

}  // namespace
