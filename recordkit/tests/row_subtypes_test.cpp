// Subtypes of rows, their default values, and the copy of a row's plain attributes.
#include <interfaces/geodatabase/result_codes.h>

#include "row_test_support.h"
#include "rows/feature.h"

namespace recordkit {

namespace {

class RowSubtypesTest : public RowTest {
 protected:
  // A row of a table whose subtype field is `field` (-1 for none), with subtypes 1 and 2.
  ComPtr<IRow> NewSubtypedRow(LONG field) {
    ComPtr<IRow> row = NewRow(CLSID_Object);
    table_->answersSubtypes = true;
    table_->subtypeFieldIndex = field;
    table_->subtypes = {{1, L"Oak"}, {2, L"Elm"}};
    return row;
  }
  static ComPtr<IRowSubtypes> Subtypes(IUnknown* row) { return As<IRowSubtypes>(row); }
};

}  // namespace

TEST_F(RowSubtypesTest, TheSubtypeCodeIsTheSubtypeFieldsInteger) {
  LONG code = 0;
  EXPECT_EQ(Subtypes(NewSubtypedRow(-1).get())->get_SubtypeCode(&code), S_FALSE);
  EXPECT_EQ(code, 0);

  VARIANT small;
  VariantInit(&small);
  small.vt = VT_I2;
  small.iVal = 3;
  struct Case {
    const char* what;
    LONG field;
    VARIANT value;
    HRESULT expected;
    LONG code;
  };
  const Case cases[] = {
      {"a 32-bit integer", kCount, Int(2), S_OK, 2},
      {"a 16-bit integer", kCount, small, S_OK, 3},
      {"a null", kName, Null(), GDB_E_SUBTYPE_NULL, -1},
      {"a text", kName, Text(L"Oak"), GDB_E_SUBTYPE_NOT_INTEGER, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IRow> row = NewSubtypedRow(c.field);
    Fill(row.get(), c.field, c.value);
    EXPECT_EQ(Subtypes(row.get())->get_SubtypeCode(&code), c.expected);
    EXPECT_EQ(code, c.code);
    std::vector<RecordView> records = TakeRecords();
    if (FAILED(c.expected)) {
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0].iid, IID_ISubtypes);
      EXPECT_NE(records[0].description.find(L"(class name: parcels, oid: 1)"), std::wstring::npos);
    }
  }
  // A table without subtypes cannot answer.
  ComPtr<IRow> plain = NewRow(CLSID_Row);
  EXPECT_EQ(Subtypes(plain.get())->get_SubtypeCode(&code), E_INVALIDARG);
}

TEST_F(RowSubtypesTest, OnlySubtypesOfTheClassAreTaken) {
  ComPtr<IRow> row = NewSubtypedRow(kCount);
  EXPECT_EQ(Subtypes(row.get())->put_SubtypeCode(5), E_FAIL);
  EXPECT_EQ(ValueText(row.get(), kCount), L"0");
  EXPECT_EQ(Subtypes(row.get())->put_SubtypeCode(2), S_OK);
  EXPECT_EQ(ValueText(row.get(), kCount), L"2");
  VARIANT_BOOL changed = VARIANT_FALSE;
  EXPECT_EQ(As<IRowChanges>(row.get())->get_ValueChanged(kCount, &changed), S_OK);
  EXPECT_EQ(changed, VARIANT_TRUE);

  // A class without subtype field takes only code 0; a subtype field that is not editable refuses.
  EXPECT_EQ(Subtypes(NewSubtypedRow(-1).get())->put_SubtypeCode(0), S_OK);
  EXPECT_EQ(Subtypes(NewSubtypedRow(-1).get())->put_SubtypeCode(1), E_FAIL);
  EXPECT_EQ(Subtypes(NewSubtypedRow(kLocked).get())->put_SubtypeCode(1), GDB_E_FIELD_NOT_EDITABLE);
  TakeRecords();
}

TEST_F(RowSubtypesTest, DefaultValuesAreThoseOfTheRowsSubtype) {
  ComPtr<IRow> row = NewSubtypedRow(kCount);
  table_->defaults = {{{2, L"NAME"}, L"elm row"},
                      {{1, L"NAME"}, L"oak row"},
                      {{2, L"LENGTH"}, L"3.5"},
                      {{2, L"COUNT"}, L"1"}};
  ASSERT_EQ(Subtypes(row.get())->put_SubtypeCode(2), S_OK);
  EXPECT_EQ(Subtypes(row.get())->InitDefaultValues(), S_OK);
  EXPECT_EQ(ValueText(row.get(), kName), L"elm row");
  EXPECT_EQ(ValueText(row.get(), kLength), L"3.5");
  EXPECT_EQ(ValueText(row.get(), kCount), L"2");  // the subtype field keeps its code

  // Without subtype field the defaults of code 0 are put.
  ComPtr<IRow> plain = NewSubtypedRow(-1);
  table_->defaults = {{{0, L"NAME"}, L"no subtype"}};
  EXPECT_EQ(Subtypes(plain.get())->InitDefaultValues(), S_OK);
  EXPECT_EQ(ValueText(plain.get(), kName), L"no subtype");

  // A null subtype puts nothing.
  ComPtr<IRow> unknown = NewSubtypedRow(kName);
  Fill(unknown.get(), kName, Null());
  table_->defaults = {{{0, L"LENGTH"}, L"1"}};
  EXPECT_EQ(Subtypes(unknown.get())->InitDefaultValues(), S_FALSE);
  EXPECT_EQ(ValueText(unknown.get(), kLength), L"0");
  TakeRecords();
}

TEST_F(RowSubtypesTest, CopyAttributesSkipsIdentityShapeAreaAndLength) {
  ComPtr<IRow> source = NewRow(CLSID_Feature);
  ComPtr<IRow> target = table_->NewRow(CLSID_Feature, kShape);
  // The copy is the class's own operation, on no interface.
  ComPtr<IRowSetup> setup = As<IRowSetup>(source.get());
  Feature* feature = static_cast<Feature*>(setup.get());

  for (auto [field, value] : {std::pair{kName, Text(L"Oak")}, std::pair{kCount, Int(4)},
                              std::pair{kArea, Int(9)}, std::pair{kLength, Int(12)}}) {
    ASSERT_EQ(source->put_Value(field, value), S_OK);
  }
  // Not a feature class: nothing copied.
  EXPECT_EQ(feature->CopyAttributes(target.get()), S_FALSE);
  EXPECT_EQ(ValueText(target.get(), kName), L"");

  table_->featureClass = true;
  table_->areaFieldIndex = kArea;
  table_->lengthFieldIndex = kLength;
  EXPECT_EQ(feature->CopyAttributes(target.get()), S_OK);
  EXPECT_EQ(ValueText(target.get(), kName), L"Oak");
  EXPECT_EQ(ValueText(target.get(), kCount), L"4");
  EXPECT_EQ(ValueText(target.get(), kArea), L"0");
  EXPECT_EQ(ValueText(target.get(), kLength), L"0");
  LONG oid = 0;
  EXPECT_EQ(target->get_OID(&oid), S_OK);
  EXPECT_EQ(oid, 2);
  EXPECT_EQ(feature->CopyAttributes(nullptr), S_OK);
}

}  // namespace recordkit
