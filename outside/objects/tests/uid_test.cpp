#include <ids/objects/memory_blob_stream.h>
#include <ids/objects/property_set.h>
#include <ids/objects/set.h>
#include <interfaces/objects/uid.h>
#include <interfaces/system/clone.h>
#include <zyqcore/variant.h>

#include "objects_fixture.h"

namespace {

class UIDTest : public ObjectsTest {};

std::wstring ValueText(IUID* uid) {
  Variant value;
  EXPECT_EQ(uid->get_Value(&value), S_OK);
  EXPECT_EQ(value.vt, VT_BSTR);
  return value.vt == VT_BSTR ? std::wstring(value.bstrVal) : std::wstring();
}

TEST_F(UIDTest, TextProgIDAndGuidSetTheSameValue) {
  ComPtr<IUID> uid = New<IUID>(CLSID_UID);
  ComPtr<IUIDAdmin> admin = QueryAs<IUIDAdmin>(uid.get());
  ASSERT_TRUE(uid && admin);
  EXPECT_EQ(ValueText(uid.get()), L"{00000000-0000-0000-0000-000000000000}");

  const GUID sample = {
      0x1234abcdu, 0x5678, 0x9abc, {0xde, 0xf0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab}};
  ASSERT_EQ(admin->put_GUID(&sample), S_OK);
  EXPECT_EQ(ValueText(uid.get()), L"{1234ABCD-5678-9ABC-DEF0-0123456789AB}");

  // Lower-case braced text reads back upper case and gives the GUID through the admin face.
  GUID read = GUID_NULL;
  ASSERT_EQ(uid->put_Value(Variant(L"{3e103003-9a7a-4cef-9e86-2f76fc3e58fa}")), S_OK);
  ASSERT_EQ(admin->get_GUID(&read), S_OK);
  EXPECT_EQ(ValueText(uid.get()), L"{3E103003-9A7A-4CEF-9E86-2F76FC3E58FA}");

  // The ProgIDs that the library registered resolve to its classes.
  for (const wchar_t* progId : {L"ovixObjects.PropertySet", L"ovixObjects.PropertySet.1"}) {
    ASSERT_EQ(uid->put_Value(Variant(progId)), S_OK) << progId;
    ASSERT_EQ(admin->get_GUID(&read), S_OK);
    EXPECT_EQ(read, CLSID_PropertySet) << progId;
  }
}

TEST_F(UIDTest, TextsThatNameNoIdentifierFailAndKeepTheValue) {
  ComPtr<IUID> uid = New<IUID>(CLSID_UID);
  ComPtr<IUIDAdmin> admin = QueryAs<IUIDAdmin>(uid.get());
  ASSERT_TRUE(uid && admin);
  ASSERT_EQ(admin->put_GUID(&CLSID_Set), S_OK);
  const std::vector<Variant> cases = {
      Variant(L""),       Variant(L"ovixObjects.NoSuchClass"),
      Variant(L"{1234}"), Variant(L"{3e103003-9a7a-4cef-9e86-2f76fc3e58fa"),
      Variant(),          Variant(int32_t{42})};
  for (const Variant& value : cases) {
    EXPECT_TRUE(FAILED(uid->put_Value(value))) << value.vt;
    GUID read = GUID_NULL;
    ASSERT_EQ(admin->get_GUID(&read), S_OK);
    EXPECT_EQ(read, CLSID_Set);
  }
  EXPECT_EQ(admin->put_GUID(nullptr), E_POINTER);
  EXPECT_EQ(admin->get_GUID(nullptr), E_POINTER);
  EXPECT_EQ(uid->get_Value(nullptr), E_POINTER);
}

TEST_F(UIDTest, StreamFormAndCloneKeepTheValue) {
  ComPtr<IUIDAdmin> admin = New<IUIDAdmin>(CLSID_UID);
  ASSERT_TRUE(admin);
  ASSERT_EQ(admin->put_GUID(&CLSID_MemoryBlobStream), S_OK);

  ComPtr<IUIDAdmin> loaded;
  ASSERT_EQ(Load(Image(admin.get()), &loaded), S_OK);
  GUID read = GUID_NULL;
  ASSERT_EQ(loaded->get_GUID(&read), S_OK);
  EXPECT_EQ(read, CLSID_MemoryBlobStream);

  ComPtr<IClone> original = QueryAs<IClone>(admin.get());
  ComPtr<IClone> copy;
  ASSERT_EQ(original->Clone(copy.put()), S_OK);
  VARIANT_BOOL equal = VARIANT_FALSE;
  ASSERT_EQ(original->IsEqual(copy.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  ASSERT_EQ(admin->put_GUID(&CLSID_Set), S_OK);
  ASSERT_EQ(original->IsEqual(copy.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_FALSE);
}

}  // namespace
