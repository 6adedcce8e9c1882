// Enumerators of interface pointers and of strings.
#include <gtest/gtest.h>

#include <platform/windows.h>

#include <framework/enum_bstr.h>
#include <framework/enumerator.h>
#include "unit_classes.h"

namespace framework {

OVIX_INTERFACE_TYPE ITestItemEnum : IUnknown {
  OVIX_IID(IID_IFrameworkTestItemEnum);
  virtual HRESULT Next(IFrameworkTestValue * *item) = 0;
  virtual HRESULT Reset() = 0;
};

// The many-item form over the same items.
OVIX_INTERFACE_TYPE ITestItemEnumMany : IUnknown {
  OVIX_IID(IID_IFrameworkTestHelper);
  virtual HRESULT Next(ULONG count, IFrameworkTestValue * *items, ULONG * fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(ITestItemEnumMany * *copy) = 0;
};

namespace {

// Three items with the values 1, 2 and 3, held by the fixture.
struct Items {
  Items() {
    for (LONG i = 1; i <= 3; ++i) {
      auto* item = new UnitPlain(nullptr);
      item->put_Value(i);
      objects.push_back(item);
      array.Insert(static_cast<IFrameworkTestValue*>(item));
    }
  }
  ~Items() {
    for (UnitPlain* item : objects) item->InternalRelease();
  }
  std::vector<UnitPlain*> objects;
  BaseArray<IFrameworkTestValue*> array;
};

LONG ValueOf(IFrameworkTestValue* item) {
  LONG value = 0;
  item->get_Value(&value);
  return value;
}

using Many = Enumerator<ITestItemEnumMany, IFrameworkTestValue>;
using Simple = SimpleEnumerator<ITestItemEnum, IFrameworkTestValue>;

TEST(EnumeratorTest, NextHandsOutWhatRemainsAndNullsTheRest) {
  Items items;
  ComPtr<ITestItemEnumMany> all;
  ASSERT_EQ(Many::Create(nullptr, items.array, true, all.put()), S_OK);
  EXPECT_EQ(items.objects[0]->RefCount(), 2);
  IFrameworkTestValue* out[5];
  ULONG fetched = 9;
  EXPECT_EQ(all->Next(5, out, nullptr), E_POINTER);
  EXPECT_EQ(all->Next(5, out, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 3u);
  for (ULONG i = 0; i < 3; ++i) {
    EXPECT_EQ(ValueOf(out[i]), static_cast<LONG>(i + 1));
    out[i]->Release();
  }
  EXPECT_EQ(out[3], nullptr);
  EXPECT_EQ(out[4], nullptr);
  EXPECT_EQ(all->Next(1, out, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  all = nullptr;
  EXPECT_EQ(items.objects[0]->RefCount(), 1);  // each item reference dropped once
}

TEST(EnumeratorTest, SkipSaturatesAtTheEnd) {
  Items items;
  ComPtr<ITestItemEnumMany> all;
  ASSERT_EQ(Many::Create(nullptr, items.array, false, all.put()), S_OK);
  struct Case {
    ULONG skip;
    HRESULT answer;
  };
  for (Case c :
       {Case{1, S_OK}, Case{5, S_FALSE}, Case{0xFFFFFFFFu, S_FALSE}, Case{0x80000001u, S_FALSE}}) {
    all->Reset();
    EXPECT_EQ(all->Skip(c.skip), c.answer) << c.skip;
    IFrameworkTestValue* out = nullptr;
    ULONG fetched = 0;
    HRESULT next = all->Next(1, &out, &fetched);
    if (c.answer == S_OK) {
      ASSERT_EQ(next, S_OK);
      EXPECT_EQ(ValueOf(out), 2);
      out->Release();
    } else {
      EXPECT_EQ(next, S_FALSE) << c.skip;
      EXPECT_EQ(out, nullptr);
    }
  }
}

TEST(EnumeratorTest, CloneStartsWhereTheSourceIsAndOutlivesIt) {
  Items items;
  ComPtr<ITestItemEnumMany> all;
  ASSERT_EQ(Many::Create(nullptr, items.array, true, all.put()), S_OK);
  all->Skip(1);
  EXPECT_EQ(all->Clone(nullptr), E_POINTER);
  ComPtr<ITestItemEnumMany> clone;
  ASSERT_EQ(all->Clone(clone.put()), S_OK);
  all->Skip(1);
  all = nullptr;  // the clone keeps its own references on the items
  IFrameworkTestValue* out[2] = {};
  ULONG fetched = 0;
  ASSERT_EQ(clone->Next(2, out, &fetched), S_OK);
  EXPECT_EQ(ValueOf(out[0]), 2);
  EXPECT_EQ(ValueOf(out[1]), 3);
  out[0]->Release();
  out[1]->Release();
  clone = nullptr;
  EXPECT_EQ(items.objects[1]->RefCount(), 1);
}

TEST(EnumeratorTest, OwnerIsKeptAliveWhileTheEnumeratorLives) {
  Items items;
  auto* owner = new UnitPlain(nullptr);
  ComPtr<ITestItemEnum> simple;
  ASSERT_EQ(Simple::Create(owner->NonDelegatingUnknown(), items.array, true, simple.put()), S_OK);
  EXPECT_EQ(owner->RefCount(), 2);
  owner->InternalRelease();
  EXPECT_EQ(owner->RefCount(), 1);
  simple = nullptr;  // destroys the owner
}

TEST(SimpleEnumeratorTest, HandsOutInOrderThenNullAndStartsAgainAfterReset) {
  Items items;
  ComPtr<ITestItemEnum> simple;
  ASSERT_EQ(Simple::Create(nullptr, items.array, true, simple.put()), S_OK);
  items.array.Remove(0);  // the owner's array may change; the snapshot does not
  EXPECT_EQ(simple->Next(nullptr), E_POINTER);
  for (int round = 0; round < 2; ++round) {
    for (LONG expected = 1; expected <= 3; ++expected) {
      ComPtr<IFrameworkTestValue> item;
      ASSERT_EQ(simple->Next(item.put()), S_OK);
      EXPECT_EQ(ValueOf(item.get()), expected);
    }
    IFrameworkTestValue* end = reinterpret_cast<IFrameworkTestValue*>(1);
    EXPECT_EQ(simple->Next(&end), S_FALSE);
    EXPECT_EQ(end, nullptr);
    EXPECT_EQ(simple->Reset(), S_OK);
  }
}

TEST(EmptyEnumTest, AlwaysAtItsEnd) {
  ComPtr<ITestItemEnum> empty;
  ASSERT_EQ((EmptyEnum<ITestItemEnum, IFrameworkTestValue>::Create(empty.put())), S_OK);
  EXPECT_EQ(empty->Next(nullptr), E_POINTER);
  for (int i = 0; i < 2; ++i) {
    IFrameworkTestValue* item = reinterpret_cast<IFrameworkTestValue*>(1);
    EXPECT_EQ(empty->Next(&item), S_FALSE);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(empty->Reset(), S_OK);
  }
}

TEST(EnumBSTRTest, HandsOutCopiesWithEmbeddedNulsKept) {
  auto* strings = new EnumBSTR();
  const wchar_t withNul[] = {L'a', L'\0', L'b'};
  BString first(withNul, 3), second(L"second");
  ASSERT_EQ(strings->Add(first), S_OK);
  ASSERT_EQ(strings->Add(second), S_OK);
  ComPtr<IEnumBSTR> enumeration;
  ASSERT_EQ(HandOutNew(strings, enumeration.put()), S_OK);

  EXPECT_EQ(enumeration->Next(nullptr), E_POINTER);
  for (int round = 0; round < 2; ++round) {
    BString a, b, end;
    ASSERT_EQ(enumeration->Next(&a), S_OK);
    ASSERT_EQ(a.length(), 3u);
    EXPECT_EQ(std::wstring(a.get(), 3), std::wstring(withNul, 3));
    a.get()[0] = L'X';  // the caller's copy is its own
    ASSERT_EQ(enumeration->Next(&b), S_OK);
    EXPECT_STREQ(b.get(), L"second");
    EXPECT_EQ(enumeration->Next(&end), S_FALSE);
    EXPECT_EQ(end.get(), nullptr);
    enumeration->Reset();
  }
}

}  // namespace

}  // namespace framework
