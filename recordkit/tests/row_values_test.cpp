// The generic row object: the interfaces of each state, aggregation, set-up by its table, the
// value buffer's ownership, values, change tracking, status words and comparison.
#include <interfaces/framework/class_id.h>
#include <platform/errorinfo.h>

#include <interfaces/geodatabase/features.h>
#include <interfaces/geodatabase/result_codes.h>

#include "row_test_support.h"
#include "rows/feature.h"

namespace recordkit {

namespace {

// An object that counts its references, to see values released exactly once.
class Counted final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  ULONG refs = 1;
};

VARIANT Object(IUnknown* object) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = object;
  return v;
}

constexpr const wchar_t* kGuid = L"{6B29FC40-CA47-1067-B31D-00DD010662DA}";

}  // namespace

TEST_F(RowTest, EachStateAnswersItsInterfaceTable) {
  struct Expected {
    const IID* iid;
    bool row, object, feature;
  };
  const Expected table[] = {
      {&IID_IRowBuffer, true, true, true},        {&IID_IRow, true, true, true},
      {&IID_IRowSetup, true, true, true},         {&IID_IRowEvents, true, true, true},
      {&IID_IRowBufferImpl, true, true, true},    {&IID_IRowCompare, true, true, true},
      {&IID_IObject, false, true, true},          {&IID_IRowImpl, true, true, true},
      {&IID_IRowChanges, true, true, true},       {&IID_IRowChangesImpl, true, true, true},
      {&IID_IRowEdit, true, true, true},          {&IID_IValidate, true, true, true},
      {&IID_IRowStatusImpl, true, true, true},    {&IID_IFeature, false, false, true},
      {&IID_IFeatureSetup, false, false, true},   {&IID_ISupportErrorInfo, true, true, true},
      {&IID_IFeatureBuffer, false, false, true},  {&IID_IFeatureBufferImpl, false, false, true},
      {&IID_IFeatureChanges, false, false, true}, {&IID_IFeatureChangesImpl, false, false, true},
      {&IID_IFeatureEvents, false, false, true},  {&IID_IFeatureEditImpl, false, false, true},
      {&IID_ITable, false, false, false},
  };
  struct State {
    const CLSID* clsid;
    bool Expected::*answers;
  };
  for (State state : {State{&CLSID_Row, &Expected::row}, State{&CLSID_Object, &Expected::object},
                      State{&CLSID_Feature, &Expected::feature}}) {
    ComPtr<IUnknown> row = test_support::CreateObject<IUnknown>(*state.clsid);
    ASSERT_TRUE(row);
    for (const Expected& e : table) {
      ComPtr<IUnknown> answer;
      HRESULT hr = row->QueryInterface(*e.iid, answer.put_void());
      EXPECT_EQ(hr, e.*state.answers ? S_OK : E_NOINTERFACE);
      EXPECT_EQ(answer.get() != nullptr, e.*state.answers);
    }
    CLSID reported = GUID_NULL;
    ASSERT_EQ(As<IClassID>(row.get())->GetCLSID(&reported), S_OK);
    EXPECT_EQ(reported, *state.clsid);
  }
}

TEST_F(RowTest, AnAggregatedRowAnswersWithItsOuterObject) {
  OuterRow outer(true);
  ASSERT_TRUE(outer.inner_unknown());
  ComPtr<IRowSetup> setup = As<IRowSetup>(outer.inner_unknown());
  ASSERT_TRUE(setup);
  ComPtr<IUnknown> identity;
  ASSERT_EQ(setup->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
  EXPECT_EQ(identity.get(), static_cast<IUnknown*>(&outer));
  ComPtr<IRowEvents> events;
  ASSERT_EQ(setup->QueryInterface(IID_IRowEvents, events.put_void()), S_OK);
  EXPECT_EQ(events.get(), static_cast<IRowEvents*>(&outer));
  const ULONG before = outer.refs();
  ComPtr<IRow> row = As<IRow>(setup.get());
  EXPECT_EQ(outer.refs(), before + 1);
}

TEST_F(RowTest, SetupFindsTheObjectIdFieldThroughTheTable) {
  ComPtr<IRow> row = NewRow(CLSID_Object);
  LONG oid = 0;
  VARIANT_BOOL has = VARIANT_FALSE;
  EXPECT_EQ(row->get_OID(&oid), S_OK);
  EXPECT_EQ(oid, 1);
  EXPECT_EQ(row->get_HasOID(&has), S_OK);
  EXPECT_EQ(has, VARIANT_TRUE);
  ComPtr<ITable> table;
  EXPECT_EQ(row->get_Table(table.put()), S_OK);
  EXPECT_EQ(table.get(), static_cast<ITable*>(table_.get()));
  ComPtr<IObjectClass> objectClass;
  EXPECT_EQ(As<IObject>(row.get())->get_Class(objectClass.put()), S_OK);
  EXPECT_TRUE(objectClass);

  // A table without object IDs, and an object-ID field the table did not fetch: no object ID.
  struct Case {
    bool hasOID;
    std::initializer_list<LONG> unfetched;
  };
  for (const Case& c : {Case{false, {}}, Case{true, {kOid}}}) {
    table_ = test_support::RecordingTable::Create(NewFields(c.unfetched).get());
    table_->hasOID = c.hasOID;
    ComPtr<IRow> plain = table_->NewRow(CLSID_Row);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->get_HasOID(&has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE);
    EXPECT_EQ(plain->get_OID(&oid), E_FAIL);
    EXPECT_EQ(oid, -1);
  }
}

TEST_F(RowTest, SetupRefusesMissingPartsAndAFailingObjectIdName) {
  ComPtr<IFields> fields = NewFields();
  table_ = test_support::RecordingTable::Create(fields.get());
  ComPtr<IRowSetup> row = test_support::CreateObject<IRowSetup>(CLSID_Row);
  ComPtr<IMemoryBlobStream> buffer = table_->NewValueBuffer();
  EXPECT_EQ(row->SetupRow(table_.get(), -1, nullptr, fields.get()), E_INVALIDARG);
  EXPECT_EQ(row->SetupRow(table_.get(), -1, buffer.get(), nullptr), E_INVALIDARG);
  table_->failures["get_OIDFieldName"] = E_UNEXPECTED;
  EXPECT_EQ(row->SetupRow(table_.get(), -1, buffer.get(), fields.get()), E_FAIL);
  // The buffer is attached all the same and freed with the row.
  ComPtr<IFields> held;
  EXPECT_EQ(row->get_FieldSet(held.put()), S_OK);
  EXPECT_EQ(held.get(), fields.get());
}

TEST_F(RowTest, ASecondSetupFreesTheBufferTheRowHeld) {
  ComPtr<IRow> row = NewRow(CLSID_Object);
  ASSERT_EQ(row->put_Value(kName, Text(L"first buffer")), S_OK);
  Counted shape;
  ASSERT_EQ(As<IRowBufferImpl>(row.get())->SetValue(kShape, Object(&shape)), S_OK);
  EXPECT_EQ(shape.refs, 2u);
  ComPtr<IFields> fields;
  ASSERT_EQ(row->get_Fields(fields.put()), S_OK);
  ComPtr<IMemoryBlobStream> next = table_->NewValueBuffer();
  ASSERT_EQ(As<IRowSetup>(row.get())->SetupRow(table_.get(), -1, next.get(), fields.get()), S_OK);
  // The old buffer's values were released (the sanitizer sees the string and the block freed).
  EXPECT_EQ(shape.refs, 1u);
  EXPECT_EQ(ValueText(row.get(), kName), L"");
  VARIANT_BOOL changed = VARIANT_TRUE;
  EXPECT_EQ(As<IRowChanges>(row.get())->get_ValueChanged(kName, &changed), S_OK);
  EXPECT_EQ(changed, VARIANT_FALSE);
}

TEST_F(RowTest, ReleaseValuesFreesEachValueOnceAndKeepsTheSlotTypes) {
  ComPtr<IRow> row = NewRow(CLSID_Object);
  Counted shape;
  ComPtr<IRowBufferImpl> impl = As<IRowBufferImpl>(row.get());
  ASSERT_EQ(impl->SetValue(kShape, Object(&shape)), S_OK);
  ASSERT_EQ(impl->SetValue(kName, Text(L"kept until released")), S_OK);
  ComPtr<IRowSetup> setup = As<IRowSetup>(row.get());
  EXPECT_EQ(setup->ReleaseValues(), S_OK);
  EXPECT_EQ(shape.refs, 1u);
  EXPECT_EQ(setup->ReleaseValues(), S_OK);
  EXPECT_EQ(shape.refs, 1u);
  // The slots keep their types: a null object and a null string.
  VARIANT v;
  VariantInit(&v);
  ASSERT_EQ(row->get_Value(kShape, &v), S_OK);
  EXPECT_EQ(v.vt, VT_UNKNOWN);
  EXPECT_EQ(v.punkVal, nullptr);
  ASSERT_EQ(row->get_Value(kName, &v), S_OK);
  EXPECT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(v.bstrVal, nullptr);
}

TEST_F(RowTest, QueryValueBufferLendsTheRowsBuffer) {
  ComPtr<IRow> row = NewRow(CLSID_Row);
  ComPtr<IMemoryBlobStream> stream =
      test_support::CreateObject<IMemoryBlobStream>(CLSID_MemoryBlobStream);
  ASSERT_EQ(As<IRowSetup>(row.get())->QueryValueBuffer(stream.get()), S_OK);
  BYTE* memory = nullptr;
  ULONG size = 0;
  ASSERT_EQ(stream->get_Memory(&memory, &size), S_OK);
  ASSERT_EQ(size, (kFieldCount) * sizeof(tagFieldValue));
  // A table writes straight into the slot; the row reads it back.
  auto* slots = reinterpret_cast<tagFieldValue*>(memory);
  slots[kCount].value.vt = VT_I4;
  slots[kCount].value.lVal = 41;
  EXPECT_EQ(ValueText(row.get(), kCount), L"41");
  stream = nullptr;  // the stream does not free what it was lent
  EXPECT_EQ(ValueText(row.get(), kCount), L"41");
}

TEST_F(RowTest, DeletedRowsRefuseValuesUntilMadeNewAgain) {
  ComPtr<IRow> row = NewRow(CLSID_Row);
  ASSERT_EQ(As<IRowImpl>(row.get())->MarkAsDeleted(), S_OK);
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(row->get_Value(kName, &v), GDB_E_ROW_DELETED);
  std::vector<RecordView> records = TakeRecords();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().iid, IID_IRowBuffer);
  EXPECT_EQ(row->put_Value(kName, Text(L"x")), GDB_E_ROW_DELETED);
  EXPECT_EQ(As<IRowBufferImpl>(row.get())->SetOIDValue(3), GDB_E_ROW_DELETED);
  ComPtr<IRowSetup> setup = As<IRowSetup>(row.get());
  EXPECT_EQ(setup->put_IsNew(VARIANT_FALSE), S_OK);
  EXPECT_EQ(row->get_Value(kName, &v), GDB_E_ROW_DELETED);
  EXPECT_EQ(setup->put_IsNew(VARIANT_TRUE), S_OK);
  EXPECT_EQ(row->get_Value(kName, &v), S_OK);
  VariantClear(&v);
}

TEST_F(RowTest, OutOfRangeReadsNameTheClassAndObjectId) {
  ComPtr<IRow> row = NewRow(CLSID_Row, {kCode});
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(row->get_Value(kCode, &v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  for (LONG index : {LONG{kFieldCount}, LONG{-1}}) {
    EXPECT_EQ(row->get_Value(index, &v), GDB_E_FIELD_INDEX_OUT_OF_RANGE);
    std::vector<RecordView> records = TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].iid, IID_IRowBuffer);
    EXPECT_NE(records[0].description.find(L"[ (class name: parcels, oid: 1)]"), std::wstring::npos)
        << records[0].description;
  }
  // Without an object ID there is no extra text.
  table_ = test_support::RecordingTable::Create(NewFields().get());
  table_->hasOID = false;
  ComPtr<IRow> anonymous = table_->NewRow(CLSID_Row);
  EXPECT_EQ(anonymous->get_Value(kFieldCount, &v), GDB_E_FIELD_INDEX_OUT_OF_RANGE);
  std::vector<RecordView> records = TakeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].description.find(L"class name"), std::wstring::npos);
  // A row never set up has no fields at all.
  ComPtr<IRow> bare = test_support::CreateObject<IRow>(CLSID_Row);
  EXPECT_EQ(bare->get_Value(0, &v), GDB_E_FIELD_INDEX_OUT_OF_RANGE);
  TakeRecords();
}

TEST_F(RowTest, ValuesAreCheckedAndConvertedToTheFieldType) {
  struct Case {
    const char* what;
    LONG field;
    VARIANT value;
    HRESULT expected;
    const wchar_t* stored;  // the field's value afterwards
    const IID* errorIid;    // the chained record, if any
    const wchar_t* detail;  // its extra text, if any
  };
  const Case cases[] = {
      {"digits into an integer", kCount, Text(L"12"), S_OK, L"12", nullptr, nullptr},
      {"letters into an integer", kCount, Text(L"twelve"), GDB_E_CANNOT_CONVERT_VALUE, L"0",
       &IID_IFeature, L"[COUNT]"},
      {"null into a non-nullable field", kCount, Null(), GDB_E_FIELD_NOT_NULLABLE, L"0",
       &IID_IRowBuffer, L"[COUNT]"},
      {"null into a nullable field", kName, Null(), S_OK, L"<null>", nullptr, nullptr},
      {"empty text into a nullable GUID", kCode, Text(L""), S_OK, L"<null>", nullptr, nullptr},
      {"empty text into a non-nullable GUID", kStrictCode, Text(L""), GDB_E_FIELD_NOT_NULLABLE, L"",
       &IID_IRowBuffer, L"[STRICT]"},
      {"malformed GUID", kCode, Text(L"6B29FC40-CA47"), GDB_E_BAD_GUID, L"", &IID_IRowBuffer,
       L"[CODE]"},
      {"braced GUID", kCode, Text(kGuid), S_OK, kGuid, nullptr, nullptr},
      {"a number into an object field", kShape, Int(3), E_INVALIDARG, L"<object>", nullptr,
       nullptr},
      {"the object-ID field", kOid, Int(99), S_FALSE, L"1", nullptr, nullptr},
      {"the global-ID field", kGlobalId, Text(kGuid), S_FALSE, L"", nullptr, nullptr},
      {"the field count", kFieldCount, Int(1), E_FAIL, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IRow> row = NewRow(CLSID_Row);
    EXPECT_EQ(As<IRowBufferImpl>(row.get())->SetValue(c.field, c.value), c.expected);
    std::vector<RecordView> records = TakeRecords();
    if (c.errorIid) {
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0].code, c.expected);
      EXPECT_EQ(records[0].iid, *c.errorIid);
      EXPECT_NE(records[0].description.find(c.detail), std::wstring::npos)
          << records[0].description;
    } else {
      EXPECT_TRUE(records.empty());
    }
    if (c.stored) {
      EXPECT_EQ(ValueText(row.get(), c.field), c.stored);
    }
    // A refused value leaves the status word and the change record as they were.
    ovixFieldValueStatus status = ovixFieldValueStatusNotSet;
    VARIANT_BOOL changed = VARIANT_FALSE;
    if (c.field < kFieldCount && c.field != kOid) {
      As<IRowStatusImpl>(row.get())->get_FieldValueStatus(c.field, &status);
      As<IRowChanges>(row.get())->get_ValueChanged(c.field, &changed);
      const bool set = c.expected == S_OK;
      EXPECT_EQ(status, set ? ovixFieldValueStatusSet : ovixFieldValueStatusNotSet);
      EXPECT_EQ(changed, set ? VARIANT_TRUE : VARIANT_FALSE);
    }
  }
}

TEST_F(RowTest, ClientEditsRespectEditabilityAndSlots) {
  ComPtr<IRow> row = NewRow(CLSID_Row, {kCode});
  EXPECT_EQ(row->put_Value(kLocked, Int(5)), GDB_E_FIELD_NOT_EDITABLE);
  std::vector<RecordView> records = TakeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].iid, IID_IRowBuffer);
  // The table's own setter skips the editability test.
  EXPECT_EQ(As<IRowBufferImpl>(row.get())->SetValue(kLocked, Int(5)), S_OK);
  EXPECT_EQ(ValueText(row.get(), kLocked), L"5");
  for (LONG index : {LONG{kCode}, LONG{kFieldCount}, LONG{-3}}) {
    EXPECT_EQ(row->put_Value(index, Text(kGuid)), GDB_E_INDEX_OUT_OF_RANGE);
    TakeRecords();
  }
  EXPECT_EQ(row->put_Value(kCount, Text(L"7")), S_OK);
  EXPECT_EQ(ValueText(row.get(), kCount), L"7");
}

TEST_F(RowTest, TheOriginalValueIsTheOneFromBeforeTheFirstChange) {
  ComPtr<IRow> row = NewRow(CLSID_Row);
  ComPtr<IRowBufferImpl> impl = As<IRowBufferImpl>(row.get());
  ComPtr<IRowChanges> changes = As<IRowChanges>(row.get());
  ComPtr<IRowChangesImpl> changesImpl = As<IRowChangesImpl>(row.get());
  ASSERT_EQ(impl->SetValue(kCount, Int(1)), S_OK);
  ASSERT_EQ(As<IRowImpl>(row.get())->MarkAsWritten(), S_OK);
  ASSERT_EQ(impl->SetValue(kCount, Int(2)), S_OK);
  ASSERT_EQ(impl->SetValue(kCount, Int(3)), S_OK);
  VARIANT v;
  VariantInit(&v);
  ASSERT_EQ(changes->get_OriginalValue(kCount, &v), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 1);
  VARIANT_BOOL changed = VARIANT_FALSE;
  EXPECT_EQ(changes->get_ValueChanged(kCount, &changed), S_OK);
  EXPECT_EQ(changed, VARIANT_TRUE);
  EXPECT_EQ(changes->get_ValueChanged(kName, &changed), S_OK);
  EXPECT_EQ(changed, VARIANT_FALSE);

  ASSERT_EQ(changesImpl->put_ValueChanged(kCount, VARIANT_FALSE), S_OK);
  ASSERT_EQ(changes->get_OriginalValue(kCount, &v), S_OK);
  EXPECT_EQ(v.lVal, 3);
  // Marking every field changed saves the current values; clearing drops them all.
  ASSERT_EQ(changesImpl->put_ValuesChanged(VARIANT_TRUE), S_OK);
  ASSERT_EQ(impl->SetValue(kCount, Int(4)), S_OK);
  ASSERT_EQ(changes->get_OriginalValue(kCount, &v), S_OK);
  EXPECT_EQ(v.lVal, 3);
  ASSERT_EQ(changesImpl->put_ValuesChanged(VARIANT_FALSE), S_OK);
  EXPECT_EQ(changes->get_ValueChanged(kCount, &changed), S_OK);
  EXPECT_EQ(changed, VARIANT_FALSE);

  // Indexes outside the field set are refused, not used.
  EXPECT_EQ(changes->get_ValueChanged(kFieldCount, &changed), E_INVALIDARG);
  EXPECT_EQ(changesImpl->put_ValueChanged(kFieldCount, VARIANT_TRUE), E_INVALIDARG);
  EXPECT_EQ(changesImpl->put_ValueChanged(-1, VARIANT_FALSE), E_INVALIDARG);
}

TEST_F(RowTest, ObjectAndGlobalIdWritesSetTheStatusButAreNoChange) {
  ComPtr<IRow> row = NewRow(CLSID_Row);
  ComPtr<IRowBufferImpl> impl = As<IRowBufferImpl>(row.get());
  ComPtr<IRowStatusImpl> status = As<IRowStatusImpl>(row.get());
  ASSERT_EQ(status->ResetFieldValueStatus(), S_OK);
  ASSERT_EQ(impl->SetOIDValue(7), S_OK);
  LONG oid = 0;
  EXPECT_EQ(row->get_OID(&oid), S_OK);
  EXPECT_EQ(oid, 7);
  // No global-ID field in the class: nothing written.
  EXPECT_EQ(impl->SetGlobalIDValue(BString(kGuid)), S_FALSE);
  table_->globalIDFieldIndex = kGlobalId;
  EXPECT_EQ(impl->SetGlobalIDValue(BString(kGuid)), S_OK);
  EXPECT_EQ(ValueText(row.get(), kGlobalId), kGuid);
  EXPECT_EQ(impl->SetGlobalIDValue2(kFieldCount, BString(kGuid)), E_INVALIDARG);
  for (LONG field : {LONG{kOid}, LONG{kGlobalId}}) {
    VARIANT_BOOL changed = VARIANT_TRUE;
    EXPECT_EQ(As<IRowChanges>(row.get())->get_ValueChanged(field, &changed), S_OK);
    EXPECT_EQ(changed, VARIANT_FALSE);
    ovixFieldValueStatus value = ovixFieldValueStatusNotSet;
    EXPECT_EQ(status->get_FieldValueStatus(field, &value), S_OK);
    EXPECT_EQ(value, ovixFieldValueStatusSet);
  }
  // A table without object-ID field: SetOIDValue writes nothing.
  table_ = test_support::RecordingTable::Create(NewFields().get());
  table_->hasOID = false;
  ComPtr<IRow> anonymous = table_->NewRow(CLSID_Row);
  EXPECT_EQ(As<IRowBufferImpl>(anonymous.get())->SetOIDValue(7), S_FALSE);
}

TEST_F(RowTest, StatusWordsAnswerByIndexAndSlot) {
  ComPtr<IRow> row = NewRow(CLSID_Row, {kCode});
  ComPtr<IRowStatusImpl> status = As<IRowStatusImpl>(row.get());
  ovixFieldValueStatus value = ovixFieldValueStatusSet;
  EXPECT_EQ(status->put_FieldValueStatus(kName, ovixFieldValueStatusSet), S_OK);
  EXPECT_EQ(status->get_FieldValueStatus(kName, &value), S_OK);
  EXPECT_EQ(value, ovixFieldValueStatusSet);
  EXPECT_EQ(status->ResetFieldValueStatus(), S_OK);
  EXPECT_EQ(status->get_FieldValueStatus(kName, &value), S_OK);
  EXPECT_EQ(value, ovixFieldValueStatusNotSet);
  EXPECT_EQ(status->put_FieldValueStatus(kCode, ovixFieldValueStatusSet), S_FALSE);
  EXPECT_EQ(status->get_FieldValueStatus(kCode, &value), S_FALSE);
  EXPECT_EQ(status->put_FieldValueStatus(kFieldCount, ovixFieldValueStatusSet),
            GDB_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(status->get_FieldValueStatus(-1, &value), GDB_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(status->get_FieldValueStatus(kName, nullptr), E_POINTER);
}

TEST_F(RowTest, RowsAreEqualOnlyWithTheSameFieldsAndValues) {
  ComPtr<IRow> a = NewRow(CLSID_Row);
  ComPtr<IRow> b = table_->NewRow(CLSID_Row);
  ComPtr<IRowCompare> compare = As<IRowCompare>(a.get());
  VARIANT_BOOL equal = VARIANT_FALSE;
  // Different object IDs.
  EXPECT_EQ(compare->get_IsEqual(b.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_FALSE);
  ASSERT_EQ(As<IRowBufferImpl>(b.get())->SetOIDValue(1), S_OK);
  EXPECT_EQ(compare->get_IsEqual(b.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  ASSERT_EQ(a->put_Value(kName, Text(L"Oak")), S_OK);
  ASSERT_EQ(b->put_Value(kName, Text(L"oak")), S_OK);
  EXPECT_EQ(compare->get_IsEqual(b.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_FALSE);
  ASSERT_EQ(b->put_Value(kName, Text(L"Oak")), S_OK);
  EXPECT_EQ(As<IRowImpl>(a.get())->get_IsEqualEx(b.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);

  // A row of another field set with the same values by index is not equal.
  ComPtr<IFieldsEdit> fewer = test_support::CreateObject<IFieldsEdit>(CLSID_Fields);
  ComPtr<IFields> all;
  ASSERT_EQ(a->get_Fields(all.put()), S_OK);
  for (LONG i = 0; i < kShape; ++i) {
    ComPtr<IField> field;
    ASSERT_EQ(all->get_Field(i, field.put()), S_OK);
    ASSERT_EQ(fewer->AddField(field.get()), S_OK);
  }
  ComPtr<test_support::RecordingTable> other =
      test_support::RecordingTable::Create(As<IFields>(fewer.get()).get());
  ComPtr<IRow> c = other->NewRow(CLSID_Row);
  EXPECT_EQ(compare->get_IsEqual(c.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_FALSE);
  EXPECT_EQ(compare->get_IsEqual(nullptr, &equal), E_POINTER);
}

}  // namespace recordkit
