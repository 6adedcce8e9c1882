// Unknown dataset names: listed and shown, never opened or typed.
#include <interfaces/geodatabase/errors.h>
#include <interfaces/geodatabase/metadata.h>
#include <interfaces/geodatabase/result_codes.h>
#include <platform/errorinfo.h>

#include "name_test_support.h"

namespace recordkit {

namespace {

class UnknownDatasetNameTest : public NameTest {};

TEST_F(UnknownDatasetNameTest, KeepsItsTextsAndWorkspaceButRefusesToOpenOrType) {
  ComPtr<IDatasetName> name = New<IDatasetName>(CLSID_UnknownDatasetName);
  ASSERT_EQ(name->put_Name(BString(L"thing")), S_OK);
  ASSERT_EQ(name->put_Category(BString(L"Whatever")), S_OK);
  BString text;
  ASSERT_EQ(name->get_Category(&text), S_OK);
  EXPECT_EQ(Text(text), L"Unknown Dataset");
  ASSERT_EQ(name->get_Name(&text), S_OK);
  EXPECT_EQ(Text(text), L"thing");
  ComPtr<IEnumDatasetName> subsets;
  EXPECT_EQ(name->get_SubsetNames(subsets.put()), S_OK);
  EXPECT_FALSE(subsets);
  EXPECT_EQ(QueryAs<IName>(name.get())->put_NameString(nullptr), E_POINTER);

  for (bool withWorkspace : {false, true}) {
    if (withWorkspace) {
      ASSERT_EQ(name->putref_WorkspaceName(NewWorkspaceName(false, L"", nullptr).get()), S_OK);
    }
    ovixDatasetType type = ovixDatasetTypeTable;
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(name->get_Type(&type), GDB_E_UNKNOWN_DATASET_KIND);
    EXPECT_EQ(type, -1);
    ComPtr<IUnknown> opened;
    EXPECT_EQ(QueryAs<IName>(name.get())->Open(opened.put()), GDB_E_UNKNOWN_DATASET_KIND);
    EXPECT_FALSE(opened);
    // Both refusals are chained as error information on the thread.
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    ComPtr<IErrorCollection> records = QueryAs<IErrorCollection>(info.get());
    ASSERT_TRUE(records);
    LONG count = 0;
    ASSERT_EQ(records->get_ErrorCount(&count), S_OK);
    EXPECT_EQ(count, 2);
  }
  ComPtr<IWorkspaceName> workspace;
  ASSERT_EQ(name->get_WorkspaceName(workspace.put()), S_OK);
  EXPECT_TRUE(workspace);
  EXPECT_FALSE(QueryAs<IPersistStream>(name.get()));
  EXPECT_FALSE(QueryAs<IDatasetName2>(name.get()));
  EXPECT_FALSE(QueryAs<IMetadata>(name.get()));
}

}  // namespace

}  // namespace recordkit
