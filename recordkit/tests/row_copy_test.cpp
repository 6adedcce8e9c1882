// The row-copy helpers of the data-access core over recordkit's real rows and field sets: field
// maps by name (with and without an SQL syntax), new row buffers bound to a table, and the copy of
// values through a map.
#include <interfaces/system/clone.h>
#include <recordkitlib/recordkit_util.h>

#include <string>
#include <vector>

#include "row_test_support.h"

namespace recordkit {

namespace {

// A syntax that splits names at "." into up to owner, table and column, and fails on a name with
// a "!" so that its failure can be seen passed on.
class DottedSyntax final : public ISQLSyntax {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_ISQLSyntax) return E_NOINTERFACE;
    *object = static_cast<ISQLSyntax*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT ParseColumnName(BSTR fullName, BSTR* database, BSTR* owner, BSTR* table,
                          BSTR* column) override {
    *database = *owner = *table = *column = nullptr;
    std::wstring name = fullName ? fullName : L"";
    if (name.find(L'!') != std::wstring::npos) return kFailure;
    std::vector<std::wstring> parts;
    for (size_t start = 0;;) {
      const size_t dot = name.find(L'.', start);
      parts.push_back(
          name.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start));
      if (dot == std::wstring::npos) break;
      start = dot + 1;
    }
    BSTR* outs[] = {owner, table, column};
    if (parts.size() > 3) return S_OK;
    for (size_t i = 0; i < parts.size(); ++i)
      *outs[3 - parts.size() + i] = SysAllocString(parts[i].c_str());
    return S_OK;
  }
  HRESULT GetKeywords(IEnumBSTR**) override { return E_NOTIMPL; }
  HRESULT GetInvalidCharacters(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetInvalidStartingCharacters(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetFunctionName(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT GetSpecialCharacter(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT GetStringComparisonCase(VARIANT_BOOL*) override { return E_NOTIMPL; }

  static constexpr HRESULT kFailure = static_cast<HRESULT>(0x80040E14);
};

class RowCopyTest : public RowTest {
 protected:
  // A field set of string fields with these names.
  static ComPtr<IFields> Named(std::vector<const wchar_t*> names) {
    ComPtr<IFieldsEdit> fields = test_support::CreateObject<IFieldsEdit>(CLSID_Fields);
    for (const wchar_t* name : names) {
      ComPtr<IFieldEdit> field = test_support::CreateObject<IFieldEdit>(CLSID_Field);
      EXPECT_EQ(field->put_Name(BString(name)), S_OK);
      EXPECT_EQ(field->put_Type(ovixFieldTypeString), S_OK);
      EXPECT_EQ(fields->AddField(field.get()), S_OK);
    }
    return As<IFields>(fields.get());
  }

  // A new row buffer of the table, over its own field set.
  static HRESULT NewBuffer(test_support::RecordingTable* table, REFCLSID clsid, bool hasShape,
                           ComPtr<IRowBuffer>* out, LONG reserved1 = -1, LONG reserved2 = -1) {
    ComPtr<IFields> fields;
    EXPECT_EQ(table->get_Fields(fields.put()), S_OK);
    return recordkitlib::RecordkitUtil::CreateRowBuffer(
        table, fields.get(), clsid, hasShape ? VARIANT_TRUE : VARIANT_FALSE, -1,
        hasShape ? kShape : -1, reserved1, reserved2, out->put());
  }
};

TEST_F(RowCopyTest, FieldMapMatchesNamesWithoutCaseAndUnqualifiedUnderASyntax) {
  DottedSyntax syntax;
  struct Case {
    const char* what;
    std::vector<const wchar_t*> source;
    bool sourceSyntax;
    std::vector<const wchar_t*> target;
    bool targetSyntax;
    std::vector<LONG> expected;
  };
  const Case cases[] = {
      {"case ignored, order followed, missing -1",
       {L"Name", L"CODE", L"Count"},
       false,
       {L"count", L"NAME", L"Absent"},
       false,
       {2, 0, -1}},
      {"the first of two equal names wins", {L"A", L"b", L"B"}, false, {L"B"}, false, {1}},
      {"qualified names stay whole without a syntax",
       {L"owner.parcels.NAME"},
       false,
       {L"name"},
       false,
       {-1}},
      {"a source syntax compares column parts",
       {L"owner.parcels.NAME", L"zone"},
       true,
       {L"ZONE", L"name"},
       false,
       {1, 0}},
      {"a target syntax splits both sides", {L"db.NAME"}, false, {L"x.y.name"}, true, {0}},
      {"a name without column part is compared whole",
       {L"a.b.c.d"},
       true,
       {L"A.B.C.D", L"d"},
       true,
       {0, -1}},
      {"an empty target gives an empty map", {L"A"}, false, {}, false, {}},
      {"an empty source maps nothing", {}, false, {L"A", L"B"}, false, {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<LONG> map{99};
    ASSERT_EQ(recordkitlib::RecordkitUtil::SetupFieldMap(
                  Named(c.source).get(), c.sourceSyntax ? &syntax : nullptr, Named(c.target).get(),
                  c.targetSyntax ? &syntax : nullptr, &map),
              S_OK);
    EXPECT_EQ(map, c.expected);
  }
}

TEST_F(RowCopyTest, FieldMapPassesTheSyntaxFailureOnAndLeavesTheMapEmpty) {
  DottedSyntax syntax;
  std::vector<LONG> map{1, 2};
  EXPECT_EQ(recordkitlib::RecordkitUtil::SetupFieldMap(Named({L"A"}).get(), nullptr,
                                                       Named({L"bad!name"}).get(), &syntax, &map),
            DottedSyntax::kFailure);
  EXPECT_TRUE(map.empty());
  map = {1, 2};
  EXPECT_EQ(recordkitlib::RecordkitUtil::SetupFieldMap(nullptr, nullptr, Named({L"A"}).get(),
                                                       nullptr, &map),
            E_INVALIDARG);
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(recordkitlib::RecordkitUtil::SetupFieldMap(Named({L"A"}).get(), nullptr,
                                                       Named({L"A"}).get(), nullptr, nullptr),
            E_POINTER);
}

TEST_F(RowCopyTest, IdentityMapCountsThePositions) {
  std::vector<LONG> map{7};
  ASSERT_EQ(recordkitlib::RecordkitUtil::SetupIdentityFieldMap(NewFields().get(), &map), S_OK);
  std::vector<LONG> expected;
  for (LONG i = 0; i < kFieldCount; ++i) expected.push_back(i);
  EXPECT_EQ(map, expected);
  ASSERT_EQ(recordkitlib::RecordkitUtil::SetupIdentityFieldMap(Named({}).get(), &map), S_OK);
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(recordkitlib::RecordkitUtil::SetupIdentityFieldMap(NewFields().get(), nullptr),
            E_POINTER);
}

TEST_F(RowCopyTest, NewRowBufferIsAnEmptyRowOfItsClassBoundToTheTable) {
  struct Kind {
    const char* name;
    const CLSID* clsid;
    bool feature;
  };
  for (Kind kind : {Kind{"Row", &CLSID_Row, false}, Kind{"Object", &CLSID_Object, false},
                    Kind{"Feature", &CLSID_Feature, true}}) {
    SCOPED_TRACE(kind.name);
    ComPtr<test_support::RecordingTable> table = NewClass();
    ComPtr<IRowBuffer> buffer;
    ASSERT_EQ(NewBuffer(table.get(), *kind.clsid, kind.feature, &buffer), S_OK);
    ComPtr<IRow> row = As<IRow>(buffer.get());
    ASSERT_TRUE(row);
    EXPECT_EQ(static_cast<bool>(As<IObject>(buffer.get())), *kind.clsid != CLSID_Row);
    EXPECT_EQ(static_cast<bool>(As<IFeature>(buffer.get())), kind.feature);
    ComPtr<ITable> bound;
    ASSERT_EQ(row->get_Table(bound.put()), S_OK);
    EXPECT_EQ(As<IUnknown>(bound.get()).get(),
              As<IUnknown>(static_cast<ITable*>(table.get())).get());
    ComPtr<IFields> fields, tableFields;
    ASSERT_EQ(buffer->get_Fields(fields.put()), S_OK);
    ASSERT_EQ(table->get_Fields(tableFields.put()), S_OK);
    EXPECT_EQ(fields.get(), tableFields.get());
    // Every slot is there, empty, and takes a value.
    EXPECT_EQ(ValueText(buffer.get(), kName), L"");
    EXPECT_EQ(ValueText(buffer.get(), kCount), L"0");
    EXPECT_EQ(buffer->put_Value(kName, Text(L"Main")), S_OK);
    EXPECT_EQ(ValueText(buffer.get(), kName), L"Main");
    EXPECT_TRUE(table->log.empty());
    if (kind.feature) {
      // The shape field is the feature's shape.
      ComPtr<IPointCollection> shape = test_support::CreateObject<IPointCollection>(CLSID_Polygon);
      std::vector<WKSPoint> ring = SquareRing(0, 0, 1);
      ASSERT_EQ(shape->AddWKSPoints(static_cast<LONG>(ring.size()), ring.data()), S_OK);
      ASSERT_EQ(As<IFeature>(buffer.get())->putref_Shape(As<IGeometry>(shape.get()).get()), S_OK);
      EXPECT_EQ(ValueText(buffer.get(), kShape), L"<object>");
    }
  }
}

TEST_F(RowCopyTest, NewRowBufferLeavesUnfetchedFieldsWithoutSlots) {
  ComPtr<test_support::RecordingTable> table =
      test_support::RecordingTable::Create(NewFields({kName, kArea}).get());
  ComPtr<IRowBuffer> buffer;
  ASSERT_EQ(NewBuffer(table.get(), CLSID_Object, false, &buffer), S_OK);
  EXPECT_EQ(ValueText(buffer.get(), kArea), L"<empty>");
  EXPECT_TRUE(FAILED(buffer->put_Value(kName, Text(L"Main"))));
  EXPECT_EQ(buffer->put_Value(kLength, Int(3)), S_OK);
  EXPECT_EQ(ValueText(buffer.get(), kLength), L"3");
  TakeRecords();

  // A field set without fields gives a row without a buffer.
  ComPtr<IFields> none = Named({});
  ComPtr<test_support::RecordingTable> empty = test_support::RecordingTable::Create(none.get());
  ASSERT_EQ(NewBuffer(empty.get(), CLSID_Row, false, &buffer), S_OK);
  LONG count = -1;
  ComPtr<IFields> fields;
  ASSERT_EQ(buffer->get_Fields(fields.put()), S_OK);
  ASSERT_EQ(fields->get_FieldCount(&count), S_OK);
  EXPECT_EQ(count, 0);
}

TEST_F(RowCopyTest, NewRowBufferRefusals) {
  ComPtr<test_support::RecordingTable> table = NewClass();
  ComPtr<IFields> fields;
  ASSERT_EQ(table->get_Fields(fields.put()), S_OK);
  struct Case {
    const char* what;
    ITable* table;
    IFields* fields;
    const CLSID* clsid;
    bool hasShape;
    LONG reserved1, reserved2;
    HRESULT expected;
  };
  const Case cases[] = {
      {"no table", nullptr, fields.get(), &CLSID_Row, false, -1, -1, E_INVALIDARG},
      {"no field set", table.get(), nullptr, &CLSID_Row, false, -1, -1, E_INVALIDARG},
      {"a further position given", table.get(), fields.get(), &CLSID_Row, false, 2, -1,
       E_INVALIDARG},
      {"the other further position given", table.get(), fields.get(), &CLSID_Row, false, -1, 0,
       E_INVALIDARG},
      {"a class that is no row", table.get(), fields.get(), &CLSID_Field, false, -1, -1,
       E_NOINTERFACE},
      {"a shape on a class that is no feature", table.get(), fields.get(), &CLSID_Object, true, -1,
       -1, E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IRowBuffer* buffer = reinterpret_cast<IRowBuffer*>(1);
    EXPECT_EQ(recordkitlib::RecordkitUtil::CreateRowBuffer(
                  c.table, c.fields, *c.clsid, c.hasShape ? VARIANT_TRUE : VARIANT_FALSE, -1,
                  kShape, c.reserved1, c.reserved2, &buffer),
              c.expected);
    EXPECT_EQ(buffer, nullptr);
  }
  EXPECT_EQ(recordkitlib::RecordkitUtil::CreateRowBuffer(table.get(), fields.get(), CLSID_Row,
                                                         VARIANT_FALSE, -1, -1, -1, -1, nullptr),
            E_POINTER);
}

TEST_F(RowCopyTest, CopyCarriesMappedValuesIntoANewBuffer) {
  ComPtr<test_support::RecordingTable> sourceTable = NewClass();
  ComPtr<IFeature> source = NewStoredFeature(sourceTable.get(), SquareRing(0, 0, 2));
  ComPtr<IRowBuffer> from = As<IRowBuffer>(source.get());
  const wchar_t* guid = L"{11111111-2222-3333-4444-555555555555}";
  ASSERT_EQ(from->put_Value(kName, Text(L"Main")), S_OK);
  ASSERT_EQ(from->put_Value(kCount, Int(7)), S_OK);
  ASSERT_EQ(from->put_Value(kCode, Text(guid)), S_OK);
  ASSERT_EQ(from->put_Value(kStrictCode, Text(guid)), S_OK);
  ASSERT_EQ(As<IRowBufferImpl>(from.get())
                ->SetGlobalIDValue2(kGlobalId, BString(L"{AAAAAAAA-2222-3333-4444-555555555555}")),
            S_OK);
  ASSERT_EQ(from->put_Value(kArea, Int(4)), S_OK);
  ASSERT_EQ(from->put_Value(kLength, Int(8)), S_OK);
  Fill(from.get(), kLocked, Int(5));

  ComPtr<test_support::RecordingTable> targetTable = NewClass();
  ComPtr<IRowBuffer> to;
  ASSERT_EQ(NewBuffer(targetTable.get(), CLSID_Feature, true, &to), S_OK);
  ComPtr<IFields> sourceFields, targetFields;
  ASSERT_EQ(sourceTable->get_Fields(sourceFields.put()), S_OK);
  ASSERT_EQ(targetTable->get_Fields(targetFields.put()), S_OK);
  std::vector<LONG> map;
  ASSERT_EQ(recordkitlib::RecordkitUtil::SetupFieldMap(sourceFields.get(), nullptr,
                                                       targetFields.get(), nullptr, &map),
            S_OK);
  // The map runs from target positions to source positions: the target's area takes the source's
  // length, and the count and length take nothing.
  map[kArea] = kLength;
  map[kCount] = -1;
  map[kLength] = -1;
  ASSERT_EQ(recordkitlib::RecordkitUtil::CopyRowBuffer(from.get(), to.get(), map), S_OK);

  struct Expected {
    LONG field;
    std::wstring text;
  };
  for (const Expected& e :
       {Expected{kOid, L"1"}, Expected{kName, L"Main"}, Expected{kCount, L"0"},
        Expected{kCode, guid}, Expected{kStrictCode, guid}, Expected{kLocked, L"5"},
        Expected{kGlobalId, L"{AAAAAAAA-2222-3333-4444-555555555555}"}, Expected{kArea, L"8"},
        Expected{kLength, L"0"}}) {
    SCOPED_TRACE(e.field);
    EXPECT_EQ(ValueText(to.get(), e.field), e.text);
  }
  LONG oid = -1;
  ASSERT_EQ(As<IRow>(to.get())->get_OID(&oid), S_OK);
  EXPECT_EQ(oid, 1);

  // The target has its own shape, equal to the source's.
  ComPtr<IGeometry> sourceShape, targetShape;
  ASSERT_EQ(source->get_Shape(sourceShape.put()), S_OK);
  ASSERT_EQ(As<IFeature>(to.get())->get_Shape(targetShape.put()), S_OK);
  ASSERT_TRUE(targetShape);
  EXPECT_NE(As<IUnknown>(targetShape.get()).get(), As<IUnknown>(sourceShape.get()).get());
  VARIANT_BOOL equal = VARIANT_FALSE;
  ASSERT_EQ(As<IClone>(targetShape.get())->IsEqual(As<IClone>(sourceShape.get()).get(), &equal),
            S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  EXPECT_TRUE(targetTable->log.empty());
}

TEST_F(RowCopyTest, CopyPassesTheFirstFailureOn) {
  ComPtr<test_support::RecordingTable> table = NewClass();
  ComPtr<IRow> source = table->NewRow(CLSID_Object);
  ASSERT_EQ(source->put_Value(kName, Null()), S_OK);
  ComPtr<IRowBuffer> target;
  ASSERT_EQ(NewBuffer(table.get(), CLSID_Object, false, &target), S_OK);
  // What each side answers for the step that the copy fails on.
  VARIANT scratch;
  VariantInit(&scratch);
  const HRESULT missing = source->get_Value(kFieldCount, &scratch);
  const HRESULT notNullable = target->put_Value(kCount, Null());
  ASSERT_TRUE(FAILED(missing));
  ASSERT_TRUE(FAILED(notNullable));
  TakeRecords();

  struct Case {
    const char* what;
    std::vector<LONG> map;
    HRESULT expected;
  };
  const Case cases[] = {
      {"a source position past its fields", {-1, -1, kFieldCount}, missing},
      {"a null into a field that takes none", {-1, -1, kName}, notNullable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(recordkitlib::RecordkitUtil::CopyRowBuffer(source.get(), target.get(), c.map),
              c.expected);
    TakeRecords();
  }
  EXPECT_EQ(recordkitlib::RecordkitUtil::CopyRowBuffer(nullptr, target.get(), {}), E_POINTER);
  // A map longer than the target's fields fails on the position the target lacks.
  std::vector<LONG> longer(kFieldCount + 1, -1);
  longer.back() = kOid;
  EXPECT_TRUE(
      FAILED(recordkitlib::RecordkitUtil::CopyRowBuffer(source.get(), target.get(), longer)));
}

}  // namespace

}  // namespace recordkit
