#include <ids/objects/array.h>
#include <interfaces/objects/property_set.h>
#include <interfaces/objects/uid.h>
#include <interfaces/system/clone.h>
#include <zyqcore/variant.h>

#include "objects_fixture.h"
#include "sample_values.h"

namespace {

class PropertySetTest : public ObjectsTest {};

TEST_F(PropertySetTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  ComPtr<IPropertySet> set = New<IPropertySet>(CLSID_PropertySet);
  ASSERT_TRUE(set);
  BString user(L"User"), upper(L"USER"), server(L"Server"), missing(L"Missing");
  ASSERT_EQ(set->SetProperty(user, Variant(L"ann")), S_OK);
  ASSERT_EQ(set->SetProperty(server, Variant(int32_t{5151})), S_OK);
  ASSERT_EQ(set->SetProperty(upper, Variant(L"bob")), S_OK);

  LONG count = 0;
  ASSERT_EQ(set->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);
  Variant value;
  ASSERT_EQ(set->GetProperty(BString(L"user"), &value), S_OK);
  EXPECT_EQ(value, Variant(L"bob"));

  Variant names, values;
  ASSERT_EQ(set->GetAllProperties(&names, &values), S_OK);
  ASSERT_EQ(names.vt, VT_ARRAY | VT_BSTR);
  ASSERT_EQ(values.vt, VT_ARRAY | VT_VARIANT);
  LONG index = 0;
  BString first;
  ASSERT_EQ(SafeArrayGetElement(names.parray, &index, &first), S_OK);
  EXPECT_STREQ(first.get(), L"User");
  index = 1;
  Variant second;
  ASSERT_EQ(SafeArrayGetElement(values.parray, &index, &second), S_OK);
  EXPECT_EQ(second, Variant(int32_t{5151}));

  Variant absent;
  EXPECT_EQ(set->GetProperty(missing, &absent), E_INVALIDARG);
  EXPECT_EQ(absent.vt, VT_EMPTY);
  EXPECT_EQ(set->SetProperty(nullptr, Variant(1)), E_INVALIDARG);
  EXPECT_EQ(set->SetProperty(BString(L""), Variant(1)), E_INVALIDARG);
  EXPECT_EQ(set->RemoveProperty(missing), S_FALSE);
  EXPECT_EQ(set->RemoveProperty(BString(L"SERVER")), S_OK);
  ASSERT_EQ(set->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
}

TEST_F(PropertySetTest, ValuesPassedByReferenceAreStoredAsValues) {
  ComPtr<IPropertySet> set = New<IPropertySet>(CLSID_PropertySet);
  ASSERT_TRUE(set);
  LONG number = 7;
  VARIANT byRef;
  byRef.vt = VT_BYREF | VT_I4;
  byRef.plVal = &number;
  ASSERT_EQ(set->SetProperty(BString(L"n"), byRef), S_OK);
  number = 8;
  Variant value;
  ASSERT_EQ(set->GetProperty(BString(L"n"), &value), S_OK);
  EXPECT_EQ(value, Variant(int32_t{7}));
}

// Every value type a property can hold goes through the stream form and back, objects created by
// their class identifiers on reading.
TEST_F(PropertySetTest, EveryValueTypeSurvivesTheStreamForm) {
  ComPtr<IPropertySet> set = New<IPropertySet>(CLSID_PropertySet);
  ComPtr<IUIDAdmin> uid = New<IUIDAdmin>(CLSID_UID);
  ComPtr<IPropertySet> inner = New<IPropertySet>(CLSID_PropertySet);
  ASSERT_TRUE(set && uid && inner);
  ASSERT_EQ(uid->put_GUID(&CLSID_Array), S_OK);
  ASSERT_EQ(inner->SetProperty(BString(L"depth"), Variant(int32_t{2})), S_OK);

  // The plain values, an absent object, and two objects that are created anew on reading.
  std::vector<Variant> values = EveryPlainValue();
  const size_t absentAt = values.size(), uidAt = absentAt + 1;
  values.push_back(Variant(static_cast<IUnknown*>(nullptr)));
  values.push_back(Variant(static_cast<IUnknown*>(uid.get())));
  values.push_back(Variant(static_cast<IUnknown*>(inner.get())));
  for (size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(set->SetProperty(BString(std::to_wstring(i).c_str()), values[i]), S_OK) << i;
  }

  ComPtr<IPropertySet> loaded;
  ASSERT_EQ(Load(Image(set.get()), &loaded), S_OK);
  VARIANT_BOOL equal = VARIANT_FALSE;
  ASSERT_EQ(set->IsEqual(loaded.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  for (size_t i = 0; i < absentAt; ++i) {
    Variant value;
    ASSERT_EQ(loaded->GetProperty(BString(std::to_wstring(i).c_str()), &value), S_OK) << i;
    ExpectSameValue(value, values[i], i);
  }
  // The nested objects came back as new objects of their classes, with their values.
  Variant nested;
  ASSERT_EQ(loaded->GetProperty(BString(std::to_wstring(uidAt).c_str()), &nested), S_OK);
  ComPtr<IUIDAdmin> loadedUid = QueryAs<IUIDAdmin>(nested.punkVal);
  ASSERT_TRUE(loadedUid);
  EXPECT_NE(static_cast<void*>(loadedUid.get()), static_cast<void*>(uid.get()));
  GUID read = GUID_NULL;
  ASSERT_EQ(loadedUid->get_GUID(&read), S_OK);
  EXPECT_EQ(read, CLSID_Array);
  Variant absent;
  ASSERT_EQ(loaded->GetProperty(BString(std::to_wstring(absentAt).c_str()), &absent), S_OK);
  EXPECT_EQ(absent.vt, VT_UNKNOWN);
  EXPECT_EQ(absent.punkVal, nullptr);
}

TEST_F(PropertySetTest, EqualityIgnoresOrderAndCaseButNotValues) {
  ComPtr<IPropertySet> a = New<IPropertySet>(CLSID_PropertySet);
  ComPtr<IPropertySet> b = New<IPropertySet>(CLSID_PropertySet);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->SetProperty(BString(L"one"), Variant(int32_t{1})), S_OK);
  ASSERT_EQ(a->SetProperty(BString(L"two"), Variant(L"2")), S_OK);
  ASSERT_EQ(b->SetProperty(BString(L"TWO"), Variant(L"2")), S_OK);
  ASSERT_EQ(b->SetProperty(BString(L"One"), Variant(int32_t{1})), S_OK);
  ComPtr<IClone> ca = QueryAs<IClone>(a.get()), cb = QueryAs<IClone>(b.get());
  VARIANT_BOOL equal = VARIANT_FALSE;
  ASSERT_EQ(ca->IsEqual(cb.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  ASSERT_EQ(b->SetProperty(BString(L"two"), Variant(L"two")), S_OK);
  ASSERT_EQ(ca->IsEqual(cb.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_FALSE);
  ASSERT_EQ(b->SetProperty(BString(L"two"), Variant(L"2")), S_OK);
  ASSERT_EQ(b->SetProperty(BString(L"three"), Variant(L"3")), S_OK);
  ASSERT_EQ(a->IsEqual(b.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_FALSE);
}

TEST_F(PropertySetTest, CloneIsDeepAndRemovingFromItLeavesTheOriginal) {
  ComPtr<IPropertySet> set = New<IPropertySet>(CLSID_PropertySet);
  ComPtr<IPropertySet> inner = New<IPropertySet>(CLSID_PropertySet);
  ASSERT_TRUE(set && inner);
  ASSERT_EQ(inner->SetProperty(BString(L"x"), Variant(int32_t{1})), S_OK);
  ASSERT_EQ(set->SetProperty(BString(L"PASSWORD"), Variant(L"secret")), S_OK);
  ASSERT_EQ(set->SetProperty(BString(L"inner"), Variant(static_cast<IUnknown*>(inner.get()))),
            S_OK);

  ComPtr<IClone> copy;
  ASSERT_EQ(QueryAs<IClone>(set.get())->Clone(copy.put()), S_OK);
  ComPtr<IPropertySet> copied = QueryAs<IPropertySet>(copy.get());
  ASSERT_TRUE(copied);
  VARIANT_BOOL equal = VARIANT_FALSE;
  ASSERT_EQ(set->IsEqual(copied.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);

  ASSERT_EQ(copied->RemoveProperty(BString(L"password")), S_OK);
  Variant kept, nested;
  EXPECT_EQ(set->GetProperty(BString(L"PASSWORD"), &kept), S_OK);
  ASSERT_EQ(copied->GetProperty(BString(L"inner"), &nested), S_OK);
  EXPECT_NE(nested.punkVal, static_cast<IUnknown*>(inner.get()));
}

}  // namespace
