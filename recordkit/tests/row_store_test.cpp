// Storing, deleting and validating rows through their table: the order of the table's hooks, the
// change set, refusals and failures, sets of rows of several tables, the workspace's notification
// context and the validator.
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/table_impl.h>

#include "row_test_support.h"

namespace recordkit {

namespace {

constexpr HRESULT Code(uint32_t code) { return static_cast<HRESULT>(code); }

using Log = std::vector<std::string>;

// A topology that says whether it is validating.
class Topology final : public ITopology, public ITopologyImpl {
 public:
  explicit Topology(bool validating) : validating_(validating) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_ITopology)
      *object = static_cast<ITopology*>(this);
    else if (riid == IID_ITopologyImpl)
      *object = static_cast<ITopologyImpl*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT get_IsValidating(VARIANT_BOOL* validating) override {
    *validating = validating_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

 private:
  bool validating_;
  ULONG refs_ = 1;
};

ComPtr<ISet> NewSet(std::initializer_list<IUnknown*> members) {
  ComPtr<ISet> set = test_support::CreateObject<ISet>(CLSID_Set);
  for (IUnknown* member : members) EXPECT_EQ(set->Add(member), S_OK);
  return set;
}

LONG Count(ISet* set) {
  LONG count = -1;
  set->get_Count(&count);
  return count;
}

bool IsDeleted(IUnknown* row) {
  VARIANT_BOOL deleted = VARIANT_FALSE;
  As<IRowSetup>(row)->get_IsDeleted(&deleted);
  return deleted != VARIANT_FALSE;
}

}  // namespace

TEST_F(RowTest, StoringANewRowFiresItsHooksInOrderAndWritesIt) {
  table_ = test_support::RecordingTable::Create(NewFields().get());
  OuterRow outer(true);
  outer.log = &table_->log;
  ASSERT_TRUE(outer.SetUpIn(table_.get()));
  ComPtr<IRow> row = outer.row();
  ASSERT_EQ(row->put_Value(kName, Text(L"Elm")), S_OK);
  ASSERT_EQ(row->Store(), S_OK);
  EXPECT_EQ(table_->log, (Log{"AddToChangeSet 42", "OnNew", "SendCreateNotifications 42",
                              "RemoveFromChangeSet 42", "WriteRowEx 42"}));
  ASSERT_EQ(table_->stored.count(42), 1u);
  EXPECT_EQ(table_->stored[42][kName], L"Elm");
  EXPECT_EQ(table_->ChangeSetSize(), 0);
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(As<IRowImpl>(row.get())->get_IsNew(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(As<IRowChanges>(row.get())->get_ValueChanged(kName, &flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);

  // Stored again, it takes the changed-row path.
  table_->log.clear();
  ASSERT_EQ(row->put_Value(kName, Text(L"Ash")), S_OK);
  ASSERT_EQ(row->Store(), S_OK);
  EXPECT_EQ(table_->log, (Log{"AddToChangeSet 42", "OnChanged", "SendChangeNotifications 42",
                              "RemoveFromChangeSet 42", "WriteRowEx 42"}));
  EXPECT_EQ(table_->stored[42][kName], L"Ash");

  // Skipping the events writes without the change hooks.
  table_->log.clear();
  ASSERT_EQ(As<IRowImpl>(row.get())->WriteChangedRowEx(VARIANT_TRUE), S_OK);
  EXPECT_EQ(table_->log, (Log{"AddToChangeSet 42", "RemoveFromChangeSet 42", "WriteRowEx 42"}));
}

TEST_F(RowTest, AFailingStepLeavesTheChangeSetAndWritesNothing) {
  struct Case {
    const char* failing;  // a table hook or "OnNew"/"OnChanged"
    bool newRow;
    Log expected;
  };
  const HRESULT failure = Code(0x80041006);
  const Case cases[] = {
      {"OnNew", true, {"AddToChangeSet 42", "OnNew", "RemoveFromChangeSet 42"}},
      {"SendCreateNotifications",
       true,
       {"AddToChangeSet 42", "OnNew", "SendCreateNotifications 42", "RemoveFromChangeSet 42"}},
      {"OnChanged", false, {"AddToChangeSet 42", "OnChanged", "RemoveFromChangeSet 42"}},
      {"SendChangeNotifications",
       false,
       {"AddToChangeSet 42", "OnChanged", "SendChangeNotifications 42", "RemoveFromChangeSet 42"}},
      {"AddToChangeSet", false, {"AddToChangeSet 42"}},
      {"WriteRowEx",
       false,
       {"AddToChangeSet 42", "OnChanged", "SendChangeNotifications 42", "RemoveFromChangeSet 42",
        "WriteRowEx 42"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    table_ = test_support::RecordingTable::Create(NewFields().get());
    OuterRow outer(true);
    outer.log = &table_->log;
    ASSERT_TRUE(outer.SetUpIn(table_.get()));
    ComPtr<IRow> row = outer.row();
    if (!c.newRow) {
      ASSERT_EQ(As<IRowSetup>(row.get())->put_IsNew(VARIANT_FALSE), S_OK);
    }
    ASSERT_EQ(row->put_Value(kCount, Int(5)), S_OK);
    if (c.failing == std::string("OnNew") || c.failing == std::string("OnChanged")) {
      outer.failing = failure;
    } else {
      table_->failures[c.failing] = failure;
    }
    EXPECT_EQ(row->Store(), failure);
    EXPECT_EQ(table_->log, c.expected);
    EXPECT_EQ(table_->ChangeSetSize(), 0);
    EXPECT_TRUE(table_->stored.empty());
    // The change records stay for a later store; a new row is no longer new.
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(As<IRowChanges>(row.get())->get_ValueChanged(kCount, &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(As<IRowImpl>(row.get())->get_IsNew(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
  }
}

TEST_F(RowTest, ARowAlreadyInTheChangeSetStaysThere) {
  ComPtr<IRow> row = NewRow(CLSID_Row);
  ASSERT_EQ(table_->AddToChangeSet(row.get()), S_OK);
  table_->log.clear();
  ASSERT_EQ(row->Store(), S_OK);
  EXPECT_EQ(table_->log, (Log{"AddToChangeSet 1", "SendCreateNotifications 1", "WriteRowEx 1"}));
  EXPECT_EQ(table_->ChangeSetSize(), 1);
}

TEST_F(RowTest, StoresAreRefusedOrQuietenedByTheClassState) {
  // An outer object without hooks: nothing reaches the table.
  table_ = test_support::RecordingTable::Create(NewFields().get());
  {
    OuterRow outer(false);
    ASSERT_TRUE(outer.SetUpIn(table_.get()));
    EXPECT_EQ(outer.row()->Store(), GDB_E_NO_ROW_EVENTS);
    std::vector<RecordView> records = TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].iid, IID_IRowEvents);
    EXPECT_TRUE(table_->log.empty());
  }

  // A recycled row of a dataset being edited is refused.
  ComPtr<IRow> row = NewRow(CLSID_Row);
  ASSERT_EQ(As<IRowSetup>(row.get())->put_IsNew(VARIANT_FALSE), S_OK);
  ASSERT_EQ(As<IRowSetup>(row.get())->put_IsRecycling(VARIANT_TRUE), S_OK);
  table_->beingEdited = true;
  table_->log.clear();
  EXPECT_EQ(row->Store(), GDB_E_RECYCLED_ROW_IN_EDIT);
  EXPECT_EQ(TakeRecords().size(), 1u);
  EXPECT_TRUE(table_->log.empty());
  table_->beingEdited = false;
  EXPECT_EQ(row->Store(), S_OK);

  // In a validating topology whose class asks for no events then, the change hook runs and the
  // change notifications do not.
  struct Case {
    bool validating;
    bool notifyOnValidate;
    bool notifications;
  };
  for (const Case& c :
       {Case{true, false, false}, Case{true, true, true}, Case{false, false, true}}) {
    Topology topology(c.validating);
    table_ = test_support::RecordingTable::Create(NewFields().get());
    table_->inTopology = true;
    table_->notifyOnValidate = c.notifyOnValidate;
    table_->topology = ComPtr<ITopology>(&topology);
    OuterRow outer(true);
    outer.log = &table_->log;
    ASSERT_TRUE(outer.SetUpIn(table_.get()));
    ASSERT_EQ(As<IRowSetup>(outer.inner_unknown())->put_IsNew(VARIANT_FALSE), S_OK);
    ASSERT_EQ(outer.row()->Store(), S_OK);
    Log expected{"AddToChangeSet 42", "OnChanged"};
    if (c.notifications) expected.push_back("SendChangeNotifications 42");
    expected.insert(expected.end(), {"RemoveFromChangeSet 42", "WriteRowEx 42"});
    EXPECT_EQ(table_->log, expected);
    table_ = nullptr;
  }
}

TEST_F(RowTest, DeleteHandsTheRowToTheTableOnce) {
  ComPtr<IRow> row = NewRow(CLSID_Object);
  ASSERT_EQ(row->Store(), S_OK);
  table_->log.clear();
  table_->failures["RemoveDeletedRows"] = Code(0x80041008);
  EXPECT_EQ(row->Delete(), Code(0x80041008));
  EXPECT_FALSE(IsDeleted(row.get()));
  table_->failures.clear();
  EXPECT_EQ(row->Delete(), S_OK);
  EXPECT_TRUE(IsDeleted(row.get()));
  EXPECT_TRUE(table_->stored.empty());
  EXPECT_EQ(row->Delete(), E_FAIL);
  EXPECT_EQ(As<IRowImpl>(row.get())->Remove(), E_FAIL);
  EXPECT_EQ(table_->log, (Log{"RemoveDeletedRows 1", "RemoveDeletedRows 1"}));

  // Remove goes through the table's single-row removal; its failure is E_FAIL.
  ComPtr<IRow> other = table_->NewRow(CLSID_Object);
  ComPtr<IRowImpl> impl = As<IRowImpl>(other.get());
  table_->failures["RemoveRowEx"] = E_UNEXPECTED;
  EXPECT_EQ(impl->Remove(), E_FAIL);
  EXPECT_FALSE(IsDeleted(other.get()));
  table_->failures.clear();
  EXPECT_EQ(impl->Remove(), S_OK);
  EXPECT_TRUE(IsDeleted(other.get()));

  // A row without a table cannot be deleted.
  ComPtr<IRow> bare = test_support::CreateObject<IRow>(CLSID_Row);
  EXPECT_EQ(bare->Delete(), E_FAIL);
}

TEST_F(RowTest, DeleteSetDeletesOnlyTheRowsOfItsOwnTable) {
  ComPtr<IRow> mine = NewRow(CLSID_Row);
  ComPtr<IRow> alsoMine = table_->NewRow(CLSID_Row);
  ComPtr<IRow> alreadyDeleted = table_->NewRow(CLSID_Row);
  ASSERT_EQ(As<IRowImpl>(alreadyDeleted.get())->MarkAsDeleted(), S_OK);
  ComPtr<test_support::RecordingTable> otherTable =
      test_support::RecordingTable::Create(NewFields().get());
  ComPtr<IRow> theirs = otherTable->NewRow(CLSID_Row);
  ComPtr<ISet> set = NewSet({mine.get(), theirs.get(), alreadyDeleted.get(), alsoMine.get()});

  EXPECT_EQ(As<IRowEdit>(mine.get())->DeleteSet(set.get()), S_OK);
  EXPECT_EQ(table_->log, (Log{"RemoveDeletedRows 1 2"}));
  EXPECT_TRUE(otherTable->log.empty());
  ASSERT_EQ(Count(set.get()), 1);
  ComPtr<IUnknown> left;
  ASSERT_EQ(set->Next(left.put()), S_OK);
  EXPECT_EQ(left.get(), static_cast<IUnknown*>(theirs.get()));
  EXPECT_EQ(As<IRowEdit>(mine.get())->DeleteSet(nullptr), E_POINTER);
}

TEST_F(RowTest, TheNotificationContextIsTheWorkspaces) {
  NotifyingWorkspace workspace;
  ComPtr<IRow> row = NewRow(CLSID_Feature);
  ComPtr<IRowImpl> impl = As<IRowImpl>(row.get());
  VARIANT_BOOL created = VARIANT_TRUE;
  // No workspace at all.
  EXPECT_EQ(impl->CreateNotificationContext(nullptr, &created), E_FAIL);
  EXPECT_EQ(created, VARIANT_FALSE);
  EXPECT_EQ(impl->ClearNotificationContext(), E_FAIL);

  table_->workspace = ComPtr<IUnknown>(static_cast<IWorkspace*>(&workspace));
  workspace.notifies = false;
  created = VARIANT_TRUE;
  EXPECT_EQ(impl->CreateNotificationContext(nullptr, &created), S_OK);
  EXPECT_EQ(created, VARIANT_FALSE);
  EXPECT_FALSE(workspace.open);

  workspace.notifies = true;
  ComPtr<ISet> set = NewSet({row.get()});
  EXPECT_EQ(impl->CreateNotificationContext(set.get(), &created), S_OK);
  EXPECT_EQ(created, VARIANT_TRUE);
  EXPECT_EQ(impl->CreateNotificationContext(set.get(), &created), S_FALSE);
  EXPECT_EQ(created, VARIANT_FALSE);
  EXPECT_EQ(impl->ClearNotificationContext(), S_OK);
  EXPECT_FALSE(workspace.open);
  EXPECT_EQ(impl->CreateNotificationContext(set.get(), nullptr), E_POINTER);
  table_ = nullptr;
}

TEST_F(RowTest, ValidationGoesToTheTablesValidator) {
  ComPtr<IRow> row = NewRow(CLSID_Feature);
  ComPtr<IValidate> validate = As<IValidate>(row.get());
  BString message;
  VARIANT_BOOL valid = VARIANT_FALSE;
  EXPECT_EQ(validate->Validate(&message, &valid), S_OK);
  EXPECT_EQ(valid, VARIANT_TRUE);

  // Invalid values in the first field and the shape are not listed; the others are.
  table_->invalidFields = {L"OBJECTID", L"COUNT", L"SHAPE", L"CODE"};
  EXPECT_EQ(validate->Validate(&message, &valid), S_OK);
  EXPECT_EQ(valid, VARIANT_FALSE);
  EXPECT_TRUE(message.get());
  ComPtr<IFields> invalid;
  ASSERT_EQ(validate->GetInvalidFields(invalid.put()), S_OK);
  LONG count = 0;
  ASSERT_EQ(invalid->get_FieldCount(&count), S_OK);
  std::vector<std::wstring> names;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IField> field;
    BString name;
    ASSERT_EQ(invalid->get_Field(i, field.put()), S_OK);
    field->get_Name(&name);
    names.emplace_back(name.get());
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"COUNT", L"CODE"}));

  // The field name reaches the validator as given.
  table_->log.clear();
  IEnumRule* rules = nullptr;
  EXPECT_EQ(validate->GetInvalidRulesByField(BString(L"no such field"), &rules), S_FALSE);
  EXPECT_EQ(table_->log, (Log{"GetInvalidRulesForRowByField no such field 1"}));

  // A failing validator ends the gathering with its code.
  table_->failures["ValidateField NAME"] = E_UNEXPECTED;
  ComPtr<IFields> none;
  EXPECT_EQ(validate->GetInvalidFields(none.put()), E_UNEXPECTED);
  EXPECT_FALSE(none);

  // Without a validator every operation is refused.
  table_->answersValidation = false;
  EXPECT_EQ(validate->Validate(&message, &valid), GDB_E_NO_VALIDATOR);
  EXPECT_EQ(validate->GetInvalidRules(&rules), GDB_E_NO_VALIDATOR);
  EXPECT_EQ(validate->GetInvalidFields(none.put()), GDB_E_NO_VALIDATOR);
  std::vector<RecordView> records = TakeRecords();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().iid, IID_IValidate);
}

}  // namespace recordkit
