// Workspace items: the item-to-name map in both directions, item infos by key, names by ID, and
// the item and field display information.
#include <interfaces/geodatabase/workspace_items.h>

#include "name_test_support.h"

namespace recordkit {

namespace {

class WorkspaceItemsTest : public NameTest {
 protected:
  static std::vector<std::wstring> All(IEnumBSTR* texts) {
    std::vector<std::wstring> out;
    BString text;
    while (texts->Next(&text) == S_OK) out.push_back(Text(text));
    return out;
  }
};

TEST_F(WorkspaceItemsTest, KeysAndNamesAreFoundInAnyCaseAndComeBackAsGiven) {
  ComPtr<IWorkspaceItemToNameMap3> map =
      New<IWorkspaceItemToNameMap3>(CLSID_WorkspaceItemToNameMap);
  ASSERT_EQ(map->SetName(BString(L"Layer7"), BString(L"Parcels Map")), S_OK);
  BString text;
  ASSERT_EQ(map->GetName(BString(L"LAYER7"), &text), S_OK);
  EXPECT_EQ(Text(text), L"Parcels Map");
  ASSERT_EQ(map->GetKey(BString(L"PARCELS MAP"), &text), S_OK);
  EXPECT_EQ(Text(text), L"Layer7");
  EXPECT_EQ(map->GetName(BString(L"layer8"), &text), S_FALSE);
  EXPECT_FALSE(text.get());

  ComPtr<IEnumBSTR> keys, names;
  ASSERT_EQ(map->GetKeys(keys.put()), S_OK);
  EXPECT_EQ(All(keys.get()), std::vector<std::wstring>{L"layer7"});
  ASSERT_EQ(map->GetNames(names.put()), S_OK);
  EXPECT_EQ(All(names.get()), std::vector<std::wstring>{L"Layer7"});

  // A key or a name already paired is refused and the map stays as it was.
  EXPECT_EQ(map->SetName(BString(L"LAYER7"), BString(L"Other")), E_INVALIDARG);
  EXPECT_EQ(map->SetName(BString(L"Layer9"), BString(L"parcels map")), E_INVALIDARG);
  EXPECT_EQ(map->GetName(BString(L"layer9"), &text), S_FALSE);
  EXPECT_EQ(map->GetKey(BString(L"Other"), &text), S_FALSE);
  ASSERT_EQ(map->GetName(BString(L"layer7"), &text), S_OK);
  EXPECT_EQ(Text(text), L"Parcels Map");

  struct Case {
    const wchar_t* key;
    const wchar_t* name;
  };
  for (Case c : {Case{nullptr, L"n"}, Case{L"", L"n"}, Case{L"k", nullptr}, Case{L"k", L""}}) {
    EXPECT_EQ(map->SetName(BString(c.key), BString(c.name)), E_INVALIDARG);
  }
  EXPECT_EQ(map->GetName(BString(L""), &text), E_INVALIDARG);
  EXPECT_EQ(map->GetKey(BString(L"x"), nullptr), E_POINTER);
}

TEST_F(WorkspaceItemsTest, ListingsFollowTheBucketsOfTheHash) {
  ComPtr<IWorkspaceItemToNameMap3> map =
      New<IWorkspaceItemToNameMap3>(CLSID_WorkspaceItemToNameMap);
  // One-character keys hash to their code, so their buckets are their codes modulo 17: "b" (98,
  // bucket 13), "s" (115, bucket 13 after b), "a" (97, bucket 12).
  ASSERT_EQ(map->SetName(BString(L"S"), BString(L"third")), S_OK);
  ASSERT_EQ(map->SetName(BString(L"b"), BString(L"second")), S_OK);
  ASSERT_EQ(map->SetName(BString(L"A"), BString(L"first")), S_OK);
  ComPtr<IEnumBSTR> keys;
  ASSERT_EQ(map->GetKeys(keys.put()), S_OK);
  EXPECT_EQ(All(keys.get()), (std::vector<std::wstring>{L"a", L"b", L"s"}));
  ComPtr<IEnumBSTR> empty;
  ASSERT_EQ(New<IWorkspaceItemToNameMap3>(CLSID_WorkspaceItemToNameMap)->GetNames(empty.put()),
            S_OK);
  EXPECT_TRUE(All(empty.get()).empty());
}

TEST_F(WorkspaceItemsTest, ItemInfosByKeyAndNamesById) {
  ComPtr<IWorkspaceItemToNameMap3> map =
      New<IWorkspaceItemToNameMap3>(CLSID_WorkspaceItemToNameMap);
  ComPtr<IWorkspaceItemInfo> first = New<IWorkspaceItemInfo>(CLSID_WorkspaceItemInfo);
  ComPtr<IWorkspaceItemInfo> second = New<IWorkspaceItemInfo>(CLSID_WorkspaceItemInfo);
  ASSERT_EQ(map->SetWorkspaceItemInfo(BString(L"Roads"), first.get()), S_OK);
  EXPECT_EQ(map->SetWorkspaceItemInfo(BString(L"ROADS"), second.get()), S_FALSE);
  ComPtr<IWorkspaceItemInfo> found;
  ASSERT_EQ(map->GetWorkspaceItemInfo(BString(L"roads"), found.put()), S_OK);
  EXPECT_EQ(found.get(), first.get());
  EXPECT_EQ(map->GetWorkspaceItemInfo(BString(L"rivers"), found.put()), S_FALSE);
  EXPECT_FALSE(found);
  EXPECT_EQ(map->SetWorkspaceItemInfo(BString(L""), first.get()), E_INVALIDARG);
  EXPECT_EQ(map->SetWorkspaceItemInfo(BString(L"k"), nullptr), E_POINTER);

  ComPtr<IWorkspaceItemIDToNameMap> ids = QueryAs<IWorkspaceItemIDToNameMap>(map.get());
  ASSERT_EQ(ids->SetNameByID(1, BString(L"one")), S_OK);
  ASSERT_EQ(ids->SetNameByID(18, BString(L"eighteen")), S_OK);  // the same bucket as 1
  EXPECT_EQ(ids->SetNameByID(1, BString(L"again")), E_INVALIDARG);
  EXPECT_EQ(ids->SetNameByID(-1, BString(L"minus")), E_INVALIDARG);
  EXPECT_EQ(ids->SetNameByID(2, BString(L"")), E_INVALIDARG);
  BString text;
  for (auto [id, name] : {std::pair{1, L"one"}, std::pair{18, L"eighteen"}}) {
    ASSERT_EQ(ids->GetNameByID(id, &text), S_OK);
    EXPECT_EQ(Text(text), name);
  }
  EXPECT_EQ(ids->GetNameByID(35, &text), S_FALSE);
  EXPECT_EQ(ids->GetNameByID(-1, nullptr), E_INVALIDARG);
  EXPECT_EQ(ids->GetNameByID(1, nullptr), E_POINTER);
}

TEST_F(WorkspaceItemsTest, ItemInfoKeepsItsTextsFieldInfosAndName) {
  ComPtr<IWorkspaceItemInfo> info = New<IWorkspaceItemInfo>(CLSID_WorkspaceItemInfo);
  ComPtr<IWorkspaceFieldInfos> fields;
  ASSERT_EQ(info->get_FieldInfos(fields.put()), S_OK);
  EXPECT_FALSE(fields);
  ASSERT_EQ(info->put_Alias(BString(L"Roads")), S_OK);
  ASSERT_EQ(info->put_DefinitionQuery(nullptr), S_OK);
  BString text;
  ASSERT_EQ(info->get_Alias(&text), S_OK);
  EXPECT_EQ(Text(text), L"Roads");
  ASSERT_EQ(info->get_DefinitionQuery(&text), S_OK);
  EXPECT_TRUE(text.get());
  EXPECT_EQ(Text(text), L"");

  ComPtr<IWorkspaceFieldInfos> array = New<IWorkspaceFieldInfos>(CLSID_WorkspaceFieldInfos);
  ComPtr<IWorkspaceFieldInfo> field = New<IWorkspaceFieldInfo>(CLSID_WorkspaceFieldInfo);
  ASSERT_EQ(field->Init(BString(L"NAME"), BString(L"Name"), VARIANT_TRUE), S_OK);
  ASSERT_EQ(array->Add(field.get()), S_OK);
  ASSERT_EQ(info->putref_FieldInfos(array.get()), S_OK);
  ASSERT_EQ(info->putref_FieldInfos(array.get()), S_OK);
  ASSERT_EQ(info->get_FieldInfos(fields.put()), S_OK);
  EXPECT_EQ(fields.get(), array.get());
  EXPECT_EQ(info->putref_FieldInfos(nullptr), E_POINTER);
  EXPECT_EQ(info->putref_IName(nullptr), E_POINTER);
  ComPtr<IName> name = QueryAs<IName>(New<IUnknown>(CLSID_UnknownDatasetName).get());
  ASSERT_EQ(info->putref_IName(name.get()), S_OK);
  ComPtr<IName> held;
  ASSERT_EQ(info->get_IName(held.put()), S_OK);
  EXPECT_EQ(held.get(), name.get());
}

TEST_F(WorkspaceItemsTest, FieldInfoInitNeedsBothTexts) {
  ComPtr<IWorkspaceFieldInfo> field = New<IWorkspaceFieldInfo>(CLSID_WorkspaceFieldInfo);
  VARIANT_BOOL visible = VARIANT_TRUE;
  ASSERT_EQ(field->get_Visible(&visible), S_OK);
  EXPECT_EQ(visible, VARIANT_FALSE);
  ASSERT_EQ(field->Init(BString(L"AREA"), BString(L"Area"), VARIANT_TRUE), S_OK);
  EXPECT_EQ(field->Init(BString(L"OTHER"), nullptr, VARIANT_FALSE), E_POINTER);
  EXPECT_EQ(field->Init(nullptr, BString(L"Other"), VARIANT_FALSE), E_POINTER);
  BString text;
  ASSERT_EQ(field->get_Name(&text), S_OK);
  EXPECT_EQ(Text(text), L"AREA");
  ASSERT_EQ(field->get_Alias(&text), S_OK);
  EXPECT_EQ(Text(text), L"Area");
  ASSERT_EQ(field->get_Visible(&visible), S_OK);
  EXPECT_EQ(visible, VARIANT_TRUE);
}

}  // namespace

}  // namespace recordkit
