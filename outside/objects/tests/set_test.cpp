#include <interfaces/objects/set.h>
#include <interfaces/objects/uid.h>

#include "objects_fixture.h"

namespace {

class SetTest : public ObjectsTest {};

std::vector<IUnknown*> Walk(ISet* set) {
  std::vector<IUnknown*> seen;
  EXPECT_EQ(set->Reset(), S_OK);
  ComPtr<IUnknown> member;
  while (set->Next(member.put()) == S_OK) seen.push_back(member.get());
  EXPECT_EQ(member.get(), nullptr);
  return seen;
}

TEST_F(SetTest, MembersAreHeldOnceByIdentityAndWalkedInOrder) {
  ComPtr<ISet> set = New<ISet>(CLSID_Set);
  ComPtr<IUnknown> a = New<IUnknown>(CLSID_UID), b = New<IUnknown>(CLSID_UID),
                   c = New<IUnknown>(CLSID_UID);
  ASSERT_TRUE(set && a && b && c);
  ASSERT_EQ(set->Add(a.get()), S_OK);
  ASSERT_EQ(set->Add(b.get()), S_OK);
  // The same object through another of its interfaces is already a member.
  ComPtr<IUIDAdmin> aAdmin = QueryAs<IUIDAdmin>(a.get());
  EXPECT_EQ(set->Add(aAdmin.get()), S_FALSE);
  ASSERT_EQ(set->Add(c.get()), S_OK);
  EXPECT_EQ(set->Add(nullptr), E_POINTER);
  LONG count = 0;
  ASSERT_EQ(set->get_Count(&count), S_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Walk(set.get()), (std::vector<IUnknown*>{a.get(), b.get(), c.get()}));

  VARIANT_BOOL found = VARIANT_FALSE;
  ASSERT_EQ(set->Find(aAdmin.get(), &found), S_OK);
  EXPECT_EQ(found, VARIANT_TRUE);

  // Removing a member already walked keeps the walk on the next one.
  ASSERT_EQ(set->Reset(), S_OK);
  ComPtr<IUnknown> member;
  ASSERT_EQ(set->Next(member.put()), S_OK);
  ASSERT_EQ(set->Next(member.put()), S_OK);
  EXPECT_EQ(member.get(), b.get());
  ASSERT_EQ(set->Remove(aAdmin.get()), S_OK);
  ASSERT_EQ(set->Next(member.put()), S_OK);
  EXPECT_EQ(member.get(), c.get());
  EXPECT_EQ(set->Next(member.put()), S_FALSE);
  EXPECT_EQ(set->Remove(a.get()), S_FALSE);
  ASSERT_EQ(set->Find(a.get(), &found), S_OK);
  EXPECT_EQ(found, VARIANT_FALSE);
}

TEST_F(SetTest, TheSetHoldsAndReleasesItsReferences) {
  ComPtr<ISet> set = New<ISet>(CLSID_Set);
  ComPtr<IUnknown> a = New<IUnknown>(CLSID_UID);
  ASSERT_TRUE(set && a);
  auto refs = [&] {
    a->AddRef();
    return a->Release();
  };
  const ULONG alone = refs();
  ASSERT_EQ(set->Add(a.get()), S_OK);
  EXPECT_GT(refs(), alone);
  ASSERT_EQ(set->RemoveAll(), S_OK);
  EXPECT_EQ(refs(), alone);
  ASSERT_EQ(set->Add(a.get()), S_OK);
  set = nullptr;
  EXPECT_EQ(refs(), alone);
}

}  // namespace
