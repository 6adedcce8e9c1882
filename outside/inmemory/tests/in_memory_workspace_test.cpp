// The in-memory workspace as a client meets it: the factory, workspaces, tables and feature
// classes created only by class identifier through a temporary registry, rows stored and read back
// through recordkit's row objects, and everything freed once the workspace is deleted.
#include <gtest/gtest.h>

#include <ids/geodatabase/in_memory.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/features.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geodatabase/in_memory.h>
#include <interfaces/geodatabase/names.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geodatabase/sql_syntax.h>
#include <interfaces/geodatabase/workspace_factory.h>
#include <interfaces/geodatabase/workspace_properties.h>
#include <interfaces/geodatabase/workspaces.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/geometry/spatial_reference.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <interfaces/objects/property_set.h>
#include <platform/bstring.h>
#include <platform/errorinfo.h>
#include <test_support/registered_libraries.h>
#include <test_support/registry_values.h>
#include <zyqcore/variant.h>

#include <cmath>
#include <string>
#include <vector>

namespace inmemory {
namespace {

using test_support::CreateObject;

template <class I, class T>
ComPtr<I> As(const ComPtr<T>& object) {
  return QueryAs<I>(object.get());
}

ComPtr<IField> NewField(const wchar_t* name, ovixFieldType type,
                        IGeometryDef* definition = nullptr) {
  ComPtr<IFieldEdit> field = CreateObject<IFieldEdit>(CLSID_Field);
  EXPECT_TRUE(field);
  EXPECT_EQ(field->put_Name(BString(name)), S_OK);
  EXPECT_EQ(field->put_Type(type), S_OK);
  if (definition) {
    EXPECT_EQ(field->putref_GeometryDef(definition), S_OK);
  }
  return As<IField>(field);
}

ComPtr<IFields> NewFields(const std::vector<ComPtr<IField>>& list) {
  ComPtr<IFieldsEdit> fields = CreateObject<IFieldsEdit>(CLSID_Fields);
  EXPECT_TRUE(fields);
  for (const auto& field : list) EXPECT_EQ(fields->AddField(field.get()), S_OK);
  return As<IFields>(fields);
}

ComPtr<IGeometryDef> PointDefinition() {
  ComPtr<ISpatialReference> reference =
      CreateObject<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  EXPECT_EQ(reference->SetFalseOriginAndUnits(-10000, -10000, 1000), S_OK);
  ComPtr<IGeometryDefEdit> definition = CreateObject<IGeometryDefEdit>(CLSID_GeometryDef);
  EXPECT_EQ(definition->put_GeometryType(ovixGeometryPoint), S_OK);
  EXPECT_EQ(definition->putref_SpatialReference(reference.get()), S_OK);
  return As<IGeometryDef>(definition);
}

ComPtr<IGeometry> NewPoint(double x, double y) {
  ComPtr<IPoint> point = CreateObject<IPoint>(CLSID_Point);
  EXPECT_EQ(point->PutCoords(x, y), S_OK);
  return As<IGeometry>(point);
}

Variant ValueOf(IRowBuffer* row, LONG index) {
  Variant value;
  EXPECT_EQ(row->get_Value(index, &value), S_OK);
  return value;
}

std::vector<uint8_t> BlobBytes(const VARIANT& value) {
  ComPtr<IMemoryBlobStream> stream = value.vt == VT_UNKNOWN
                                         ? QueryAs<IMemoryBlobStream>(value.punkVal)
                                         : ComPtr<IMemoryBlobStream>();
  if (!stream) return {};
  BYTE* memory = nullptr;
  ULONG size = 0;
  EXPECT_EQ(stream->get_Memory(&memory, &size), S_OK);
  return std::vector<uint8_t>(memory, memory + size);
}

Variant ByteArray(const std::vector<uint8_t>& bytes) {
  Variant value;
  value.vt = VT_ARRAY | VT_UI1;
  value.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  void* data = nullptr;
  EXPECT_EQ(SafeArrayAccessData(value.parray, &data), S_OK);
  std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(data));
  SafeArrayUnaccessData(value.parray);
  return value;
}

class InMemoryWorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(libraries_.registered(), S_OK);
    SetErrorInfo(0, nullptr);
    factory_ = CreateObject<IInMemoryWorkspaceFactory>(CLSID_InMemoryWorkspaceFactory);
    ASSERT_TRUE(factory_);
  }

  void TearDown() override {
    for (auto& workspace : workspaces_) As<IDataset>(workspace)->Delete();
    workspaces_.clear();
    factory_.reset();
  }

  ComPtr<IWorkspace> NewWorkspace(const wchar_t* name) {
    ComPtr<IWorkspaceName> workspaceName;
    EXPECT_EQ(factory_->Create(BString(name), workspaceName.put()), S_OK);
    ComPtr<IUnknown> opened;
    EXPECT_EQ(As<IName>(workspaceName)->Open(opened.put()), S_OK);
    ComPtr<IWorkspace> workspace = QueryAs<IWorkspace>(opened.get());
    EXPECT_TRUE(workspace);
    workspaces_.push_back(workspace);
    return workspace;
  }

  // A table of every attribute type: OBJECTID, SmallInt, Int, Float, Double, Text, When, Guid,
  // Bytes (positions 0 to 8).
  static ComPtr<ITable> NewAttributeTable(IWorkspace* workspace, const wchar_t* name) {
    ComPtr<IFields> fields = NewFields(
        {NewField(L"OBJECTID", ovixFieldTypeOID), NewField(L"SmallInt", ovixFieldTypeSmallInteger),
         NewField(L"Int", ovixFieldTypeInteger), NewField(L"Float", ovixFieldTypeSingle),
         NewField(L"Double", ovixFieldTypeDouble), NewField(L"Text", ovixFieldTypeString),
         NewField(L"When", ovixFieldTypeDate), NewField(L"Guid", ovixFieldTypeGUID),
         NewField(L"Bytes", ovixFieldTypeBlob)});
    ComPtr<ITable> table;
    EXPECT_EQ(QueryAs<IFeatureWorkspace>(workspace)->CreateTable(
                  BString(name), fields.get(), nullptr, nullptr, nullptr, table.put()),
              S_OK);
    return table;
  }

  // A point feature class with three attributes: Name, Count, Value, then SHAPE (position 4);
  // the object-ID field is appended last.
  static ComPtr<IFeatureClass> NewPointClass(IWorkspace* workspace, const wchar_t* name) {
    ComPtr<IFields> fields =
        NewFields({NewField(L"Name", ovixFieldTypeString), NewField(L"Count", ovixFieldTypeInteger),
                   NewField(L"Value", ovixFieldTypeDouble),
                   NewField(L"SHAPE", ovixFieldTypeGeometry, PointDefinition().get())});
    ComPtr<IFeatureClass> featureClass;
    EXPECT_EQ(QueryAs<IFeatureWorkspace>(workspace)->CreateFeatureClass(
                  BString(name), fields.get(), nullptr, nullptr, ovixFeatureTypeSimple,
                  BString(L"SHAPE"), nullptr, featureClass.put()),
              S_OK);
    return featureClass;
  }

  static LONG StoreFeature(IFeatureClass* featureClass, const wchar_t* name, LONG count, double x,
                           double y) {
    ComPtr<IFeature> feature;
    EXPECT_EQ(featureClass->CreateFeature(feature.put()), S_OK);
    EXPECT_EQ(feature->put_Value(0, Variant(name)), S_OK);
    EXPECT_EQ(feature->put_Value(1, Variant(int32_t{count})), S_OK);
    EXPECT_EQ(feature->put_Value(2, Variant(x + y)), S_OK);
    EXPECT_EQ(feature->putref_Shape(NewPoint(x, y).get()), S_OK);
    EXPECT_EQ(feature->Store(), S_OK);
    LONG oid = -1;
    EXPECT_EQ(feature->get_OID(&oid), S_OK);
    return oid;
  }

  static void ExpectFeature(IFeatureClass* featureClass, LONG oid, const wchar_t* name, LONG count,
                            double x, double y) {
    ComPtr<IRow> row;
    ASSERT_EQ(QueryAs<ITable>(featureClass)->GetRow(oid, row.put()), S_OK) << oid;
    EXPECT_EQ(std::wstring(ValueOf(row.get(), 0).bstrVal), name);
    EXPECT_EQ(ValueOf(row.get(), 1).lVal, count);
    EXPECT_DOUBLE_EQ(ValueOf(row.get(), 2).dblVal, x + y);
    ComPtr<IGeometry> shape;
    ASSERT_EQ(QueryAs<IFeature>(row.get())->get_Shape(shape.put()), S_OK);
    double px = 0, py = 0;
    ASSERT_EQ(QueryAs<IPoint>(shape.get())->QueryCoords(&px, &py), S_OK);
    EXPECT_NEAR(px, x, 1e-3);
    EXPECT_NEAR(py, y, 1e-3);
  }

  test_support::RegisteredLibraries libraries_{"ovix_strataform", "ovix_objects",
                                               "ovix_xml",        "ovix_geometry",
                                               "ovix_recordkit",  "ovix_inmemory"};
  ComPtr<IInMemoryWorkspaceFactory> factory_;
  std::vector<ComPtr<IWorkspace>> workspaces_;
};

TEST_F(InMemoryWorkspaceTest, TheFactoryIsOnePerProcessAndFindsItsWorkspacesByName) {
  ComPtr<IInMemoryWorkspaceFactory> again =
      CreateObject<IInMemoryWorkspaceFactory>(CLSID_InMemoryWorkspaceFactory);
  EXPECT_EQ(As<IUnknown>(again).get(), As<IUnknown>(factory_).get());

  ComPtr<IWorkspace> workspace = NewWorkspace(L"scratch");
  BString name;
  ASSERT_EQ(As<IDataset>(workspace)->get_Name(&name), S_OK);
  EXPECT_STREQ(name.get(), L"scratch");

  // By its name object, by its connection properties, by its unique name, by its plain name.
  ComPtr<IName> full;
  ASSERT_EQ(As<IDataset>(workspace)->get_FullName(full.put()), S_OK);
  ComPtr<IUnknown> reopened;
  ASSERT_EQ(full->Open(reopened.put()), S_OK);
  EXPECT_EQ(QueryAs<IUnknown>(reopened.get()).get(), As<IUnknown>(workspace).get());

  ComPtr<IPropertySet> properties;
  ASSERT_EQ(workspace->get_ConnectionProperties(properties.put()), S_OK);
  Variant unique;
  ASSERT_EQ(properties->GetProperty(BString(L"CLSID"), &unique), S_OK);
  ASSERT_EQ(unique.vt, VT_BSTR);
  EXPECT_EQ(SysStringLen(unique.bstrVal), 38u);
  ComPtr<IWorkspace> byUnique;
  ASSERT_EQ(
      As<IInMemoryWorkspaceFactoryImpl>(factory_)->OpenFromName(unique.bstrVal, byUnique.put()),
      S_OK);
  EXPECT_EQ(As<IUnknown>(byUnique).get(), As<IUnknown>(workspace).get());
  ComPtr<IWorkspace> byPlainName;
  ASSERT_EQ(As<IWorkspaceFactory>(factory_)->OpenFromFile(BString(L"SCRATCH"), nullptr,
                                                          byPlainName.put()),
            S_OK);
  EXPECT_EQ(As<IUnknown>(byPlainName).get(), As<IUnknown>(workspace).get());

  BString path;
  ASSERT_EQ(workspace->get_PathName(&path), S_OK);
  EXPECT_EQ(std::wstring(path.get()), L"scratch:" + std::wstring(unique.bstrVal));
}

TEST_F(InMemoryWorkspaceTest, AWorkspaceLivesUntilItIsDeletedAndThenFreesEverything) {
  {
    ComPtr<IWorkspace> workspace = NewWorkspace(L"scratch");
    ComPtr<ITable> table = NewAttributeTable(workspace.get(), L"Parcels");
    ComPtr<IFeatureClass> points = NewPointClass(workspace.get(), L"Wells");
    StoreFeature(points.get(), L"a", 1, 10, 20);
    workspaces_.clear();
  }
  // Nothing but the factory's cache holds the workspace now; it stays.
  EXPECT_EQ(test_support::CallLibraryEntry("ovix_inmemory", "DllCanUnloadNow"), S_FALSE);
  ComPtr<IWorkspace> found;
  ASSERT_EQ(
      As<IWorkspaceFactory>(factory_)->OpenFromFile(BString(L"scratch"), nullptr, found.put()),
      S_OK);
  ComPtr<ITable> table;
  EXPECT_EQ(QueryAs<IFeatureWorkspace>(found.get())->OpenTable(BString(L"PARCELS"), table.put()),
            S_OK);
  ComPtr<IFeatureClass> wells;
  ASSERT_EQ(
      QueryAs<IFeatureWorkspace>(found.get())->OpenFeatureClass(BString(L"wells"), wells.put()),
      S_OK);
  ComPtr<IFeatureClass> notFeatures;
  EXPECT_EQ(QueryAs<IFeatureWorkspace>(found.get())
                ->OpenFeatureClass(BString(L"Parcels"), notFeatures.put()),
            E_NOINTERFACE);
  ExpectFeature(wells.get(), 1, L"a", 1, 10, 20);
  table.reset();
  wells.reset();

  ASSERT_EQ(As<IDataset>(found)->Delete(), S_OK);
  found.reset();
  factory_.reset();
  ComPtr<IWorkspace> gone;
  ComPtr<IInMemoryWorkspaceFactoryImpl> cache =
      CreateObject<IInMemoryWorkspaceFactoryImpl>(CLSID_InMemoryWorkspaceFactory);
  EXPECT_EQ(As<IWorkspaceFactory>(cache)->OpenFromFile(BString(L"scratch"), nullptr, gone.put()),
            S_FALSE);
  cache.reset();
  EXPECT_EQ(test_support::CallLibraryEntry("ovix_inmemory", "DllCanUnloadNow"), S_OK);
}

TEST_F(InMemoryWorkspaceTest, RowsAreCreatedStoredFetchedAndDeletedAndObjectIdsCountOn) {
  ComPtr<IWorkspace> workspace = NewWorkspace(L"scratch");
  ComPtr<IFeatureClass> points = NewPointClass(workspace.get(), L"Wells");
  ComPtr<ITable> table = As<ITable>(points);
  for (LONG i = 1; i <= 5; ++i) {
    EXPECT_EQ(StoreFeature(points.get(), L"well", i, i * 1.5, -i * 2.25), i);
  }
  LONG count = 0;
  ASSERT_EQ(table->RowCount(nullptr, &count), S_OK);
  EXPECT_EQ(count, 5);
  for (LONG i = 1; i <= 5; ++i) ExpectFeature(points.get(), i, L"well", i, i * 1.5, -i * 2.25);

  // A change is stored in place; a deleted row is gone and its object ID is not reused.
  ComPtr<IRow> row;
  ASSERT_EQ(table->GetRow(2, row.put()), S_OK);
  EXPECT_EQ(row->put_Value(1, Variant(int32_t{42})), S_OK);
  EXPECT_EQ(row->Store(), S_OK);
  ExpectFeature(points.get(), 2, L"well", 42, 3, -4.5);
  ComPtr<IRow> doomed;
  ASSERT_EQ(table->GetRow(5, doomed.put()), S_OK);
  EXPECT_EQ(doomed->Delete(), S_OK);
  ComPtr<IRow> missing;
  EXPECT_EQ(table->GetRow(5, missing.put()), GDB_E_NO_ROW_WITH_OID);
  EXPECT_FALSE(missing);
  EXPECT_EQ(StoreFeature(points.get(), L"next", 6, 0, 0), 6);
  ASSERT_EQ(table->RowCount(nullptr, &count), S_OK);
  EXPECT_EQ(count, 5);

  // The extent covers every shape stored.
  ComPtr<IEnvelope> extent;
  ASSERT_EQ(As<IGeoDataset>(points)->get_Extent(extent.put()), S_OK);
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  ASSERT_EQ(extent->QueryCoords(&xmin, &ymin, &xmax, &ymax), S_OK);
  EXPECT_NEAR(xmin, 0, 1e-3);
  EXPECT_NEAR(xmax, 7.5, 1e-3);
  EXPECT_NEAR(ymin, -11.25, 1e-3);
  EXPECT_NEAR(ymax, 0, 1e-3);
}

TEST_F(InMemoryWorkspaceTest, EveryFieldTypeRoundTripsNullsIncluded) {
  ComPtr<IWorkspace> workspace = NewWorkspace(L"scratch");
  ComPtr<ITable> table = NewAttributeTable(workspace.get(), L"Everything");
  const std::vector<uint8_t> bytes{0, 1, 2, 254, 255};
  ComPtr<IRow> full;
  ASSERT_EQ(table->CreateRow(full.put()), S_OK);
  EXPECT_EQ(full->put_Value(1, Variant(int16_t{-7})), S_OK);
  EXPECT_EQ(full->put_Value(2, Variant(int32_t{123456789})), S_OK);
  EXPECT_EQ(full->put_Value(3, Variant(2.5f)), S_OK);
  EXPECT_EQ(full->put_Value(4, Variant(-1.0e300)), S_OK);
  EXPECT_EQ(full->put_Value(5, Variant(L"h\u00e9llo \u4e16\u754c")), S_OK);
  Variant when;
  when.vt = VT_DATE;
  when.date = 45000.25;
  EXPECT_EQ(full->put_Value(6, when), S_OK);
  EXPECT_EQ(full->put_Value(7, Variant(L"{0EC88877-D550-5845-9AB8-3C07ABBE0777}")), S_OK);
  EXPECT_EQ(full->put_Value(8, ByteArray(bytes)), S_OK);
  ASSERT_EQ(full->Store(), S_OK);

  ComPtr<IRow> empty;
  ASSERT_EQ(table->CreateRow(empty.put()), S_OK);
  Variant null;
  null.vt = VT_NULL;
  for (LONG i = 1; i <= 8; ++i) EXPECT_EQ(empty->put_Value(i, null), S_OK) << i;
  ASSERT_EQ(empty->Store(), S_OK);

  ComPtr<IRow> read;
  ASSERT_EQ(table->GetRow(1, read.put()), S_OK);
  EXPECT_EQ(ValueOf(read.get(), 0).lVal, 1);
  EXPECT_EQ(ValueOf(read.get(), 1).iVal, -7);
  EXPECT_EQ(ValueOf(read.get(), 2).lVal, 123456789);
  EXPECT_EQ(ValueOf(read.get(), 3).fltVal, 2.5f);
  EXPECT_EQ(ValueOf(read.get(), 4).dblVal, -1.0e300);
  EXPECT_STREQ(ValueOf(read.get(), 5).bstrVal, L"h\u00e9llo \u4e16\u754c");
  EXPECT_EQ(ValueOf(read.get(), 6).vt, VT_DATE);
  EXPECT_EQ(ValueOf(read.get(), 6).date, 45000.25);
  EXPECT_STREQ(ValueOf(read.get(), 7).bstrVal, L"{0EC88877-D550-5845-9AB8-3C07ABBE0777}");
  EXPECT_EQ(BlobBytes(ValueOf(read.get(), 8)), bytes);

  ComPtr<IRow> nulls;
  ASSERT_EQ(table->GetRow(2, nulls.put()), S_OK);
  for (LONG i = 1; i <= 8; ++i) EXPECT_EQ(ValueOf(nulls.get(), i).vt, VT_NULL) << i;
}

TEST_F(InMemoryWorkspaceTest, RowsSurviveTheSwapFileSwitchedOnAndOffMidWay) {
  ComPtr<IWorkspace> workspace = NewWorkspace(L"scratch");
  ComPtr<IFeatureClass> points = NewPointClass(workspace.get(), L"Wells");
  ComPtr<IInMemoryClassImpl> settings = As<IInMemoryClassImpl>(points);
  VARIANT_BOOL compressed = VARIANT_FALSE;
  ASSERT_EQ(settings->get_UseShapeCompression(&compressed), S_OK);
  EXPECT_EQ(compressed, VARIANT_TRUE);

  for (LONG i = 1; i <= 20; ++i) StoreFeature(points.get(), L"before", i, i, i);
  EXPECT_EQ(settings->put_UseShapeCompression(VARIANT_FALSE), E_FAIL);
  ASSERT_EQ(settings->put_UseSwapFile(VARIANT_TRUE), S_OK);
  for (LONG i = 21; i <= 40; ++i) StoreFeature(points.get(), L"while swapped", i, i, -i);
  ComPtr<IRow> changed;
  ASSERT_EQ(As<ITable>(points)->GetRow(3, changed.put()), S_OK);
  EXPECT_EQ(changed->put_Value(0, Variant(L"a much longer name than before, which moves it")),
            S_OK);
  EXPECT_EQ(changed->Store(), S_OK);
  ExpectFeature(points.get(), 3, L"a much longer name than before, which moves it", 3, 3, 3);
  for (LONG i = 21; i <= 40; ++i) ExpectFeature(points.get(), i, L"while swapped", i, i, -i);
  ASSERT_EQ(settings->put_UseSwapFile(VARIANT_FALSE), S_OK);
  for (LONG i = 1; i <= 40; ++i) {
    if (i == 3) continue;
    ExpectFeature(points.get(), i, i <= 20 ? L"before" : L"while swapped", i, i, i <= 20 ? i : -i);
  }

  // Without compression (an empty class may switch it), through the swap file and back again.
  ASSERT_EQ(settings->DeleteAllRows(), S_OK);
  ASSERT_EQ(settings->put_UseShapeCompression(VARIANT_FALSE), S_OK);
  EXPECT_EQ(StoreFeature(points.get(), L"plain", 1, 0.125, 7), 1);
  ASSERT_EQ(settings->put_UseSwapFile(VARIANT_TRUE), S_OK);
  EXPECT_EQ(StoreFeature(points.get(), L"plain", 2, 8, 9), 2);
  ASSERT_EQ(settings->put_UseSwapFile(VARIANT_FALSE), S_OK);
  ExpectFeature(points.get(), 1, L"plain", 1, 0.125, 7);
  ExpectFeature(points.get(), 2, L"plain", 2, 8, 9);
}

TEST_F(InMemoryWorkspaceTest, TheWorkspaceListsAndDeletesItsClasses) {
  ComPtr<IWorkspace> workspace = NewWorkspace(L"scratch");
  ComPtr<ITable> table = NewAttributeTable(workspace.get(), L"Parcels");
  ComPtr<IFeatureClass> points = NewPointClass(workspace.get(), L"Wells");
  ComPtr<ITable> duplicate;
  EXPECT_EQ(QueryAs<IFeatureWorkspace>(workspace.get())
                ->CreateTable(BString(L"PARCELS"),
                              NewFields({NewField(L"A", ovixFieldTypeInteger)}).get(), nullptr,
                              nullptr, nullptr, duplicate.put()),
            E_INVALIDARG);

  ComPtr<IDatasetName> container = CreateObject<IDatasetName>(CLSID_TableName);
  auto names = [&](HRESULT (IFeatureWorkspaceImpl::*list)(IDatasetName*, IEnumDatasetName**)) {
    ComPtr<IEnumDatasetName> found;
    EXPECT_TRUE(SUCCEEDED((QueryAs<IFeatureWorkspaceImpl>(workspace.get()).get()->*list)(
        container.get(), found.put())));
    std::vector<std::wstring> listed;
    ComPtr<IDatasetName> name;
    while (found && found->Next(name.put()) == S_OK) {
      BString text;
      name->get_Name(&text);
      listed.emplace_back(text.get());
    }
    return listed;
  };
  EXPECT_EQ(names(&IFeatureWorkspaceImpl::get_TableNames), std::vector<std::wstring>{L"Parcels"});
  EXPECT_EQ(names(&IFeatureWorkspaceImpl::get_FeatureClassNames),
            std::vector<std::wstring>{L"Wells"});
  EXPECT_TRUE(names(&IFeatureWorkspaceImpl::get_RelationshipClassNames).empty());

  // A class deleted leaves the workspace; the client's reference stays usable.
  ASSERT_EQ(As<IDataset>(table)->Delete(), S_OK);
  ComPtr<ITable> reopened;
  EXPECT_EQ(
      QueryAs<IFeatureWorkspace>(workspace.get())->OpenTable(BString(L"Parcels"), reopened.put()),
      E_FAIL);
  LONG count = -1;
  EXPECT_EQ(table->RowCount(nullptr, &count), S_OK);
  EXPECT_EQ(count, 0);
}

TEST_F(InMemoryWorkspaceTest, TheCacheKeepsOneEntryPerWorkspaceAndGrowsPastItsFirstSize) {
  ComPtr<IWorkspace> workspace = NewWorkspace(L"first");
  ComPtr<IInMemoryWorkspaceFactoryImpl> cache = As<IInMemoryWorkspaceFactoryImpl>(factory_);
  ComPtr<IWorkspaceFactoryImpl> impl = As<IWorkspaceFactoryImpl>(factory_);
  // Cached again (its reference replaced, not added), then removed through another interface.
  EXPECT_EQ(cache->AddToCache(workspace.get()), S_OK);
  // Another interface of the workspace, passed where the workspace is expected: found by identity.
  ComPtr<IDataset> dataset = As<IDataset>(workspace);
  EXPECT_EQ(impl->RemoveFromCache(reinterpret_cast<IWorkspace*>(dataset.get())), S_OK);
  EXPECT_EQ(impl->RemoveFromCache(workspace.get()), S_FALSE);
  ComPtr<IWorkspace> gone;
  EXPECT_EQ(As<IWorkspaceFactory>(factory_)->OpenFromFile(BString(L"first"), nullptr, gone.put()),
            S_FALSE);
  EXPECT_EQ(cache->AddToCache(workspace.get()), S_OK);

  // 193 buckets hold 128 workspaces; the 129th grows the cache, and each is found again.
  std::vector<std::wstring> uniques;
  for (int i = 0; i < 129; ++i) {
    ComPtr<IWorkspace> made = NewWorkspace((L"w" + std::to_wstring(i)).c_str());
    ComPtr<IPropertySet> properties;
    ASSERT_EQ(made->get_ConnectionProperties(properties.put()), S_OK);
    Variant unique;
    ASSERT_EQ(properties->GetProperty(BString(L"CLSID"), &unique), S_OK);
    uniques.emplace_back(unique.bstrVal);
  }
  for (size_t i = 0; i < uniques.size(); ++i) {
    ComPtr<IWorkspace> found;
    ASSERT_EQ(cache->OpenFromName(BString(uniques[i].c_str()), found.put()), S_OK) << i;
    BString name;
    As<IDataset>(found)->get_Name(&name);
    EXPECT_EQ(std::wstring(name.get()), L"w" + std::to_wstring(i));
  }
  ComPtr<IWorkspace> none;
  EXPECT_EQ(cache->OpenFromName(BString(uniques[0].c_str() + 1), none.put()), S_FALSE);
  EXPECT_FALSE(none);
}

TEST_F(InMemoryWorkspaceTest, TheWorkspaceAnswersItsPropertiesAndSyntax) {
  ComPtr<IWorkspace> workspace = NewWorkspace(L"scratch");
  ComPtr<IWorkspaceProperties> properties = As<IWorkspaceProperties>(workspace);
  struct Case {
    LONG group, number;
    HRESULT answer;
    Variant value;
  };
  const Case cases[] = {{1, 1, S_OK, Variant(true)}, {1, 9, S_OK, Variant(false)},
                        {1, 2, S_OK, Variant(true)}, {2, 7, S_OK, Variant(int32_t{64})},
                        {1, 5, S_FALSE, Variant()},  {3, 0, S_FALSE, Variant()}};
  for (const Case& c : cases) {
    ComPtr<IWorkspaceProperty> property;
    EXPECT_EQ(properties->get_Property(static_cast<ovixWorkspacePropertyGroupType>(c.group),
                                       c.number, property.put()),
              c.answer)
        << c.group << "," << c.number;
    ASSERT_TRUE(property);
    VARIANT_BOOL supported = VARIANT_FALSE;
    property->get_IsSupported(&supported);
    EXPECT_EQ(supported, c.answer == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    if (c.answer != S_OK) continue;
    Variant value;
    property->get_PropertyValue(&value);
    EXPECT_TRUE(value == c.value) << c.group << "," << c.number;
  }

  ComPtr<ISQLSyntax> syntax = As<ISQLSyntax>(workspace);
  BString database, owner, table, column;
  EXPECT_EQ(syntax->ParseColumnName(BString(L"roads.name"), &database, &owner, &table, &column),
            S_OK);
  EXPECT_STREQ(table.get(), L"roads");
  EXPECT_STREQ(column.get(), L"name");
  EXPECT_EQ(syntax->ParseColumnName(BString(L"a.b.c"), &database, &owner, &table, &column), S_OK);
  EXPECT_FALSE(table.get() || column.get() || database.get() || owner.get());
  BString invalid, invalidStart;
  EXPECT_EQ(syntax->GetInvalidCharacters(&invalid), S_OK);
  EXPECT_EQ(syntax->GetInvalidStartingCharacters(&invalidStart), S_OK);
  EXPECT_EQ(SysStringLen(invalid.get()), 30u);
  EXPECT_STREQ(invalid.get(), invalidStart.get());
  ComPtr<IEnumBSTR> keywords;
  ASSERT_EQ(syntax->GetKeywords(keywords.put()), S_OK);
  BString word;
  EXPECT_EQ(keywords->Next(&word), S_OK);
}

TEST_F(InMemoryWorkspaceTest, DeletingAWorkspaceDeletesEveryClassAndLeavesTheCache) {
  ComPtr<IWorkspace> workspace = NewWorkspace(L"scratch");
  std::vector<ComPtr<ITable>> tables;
  for (const wchar_t* name : {L"a", L"b", L"c"}) {
    tables.push_back(NewAttributeTable(workspace.get(), name));
    ComPtr<IRow> row;
    ASSERT_EQ(tables.back()->CreateRow(row.put()), S_OK);
  }
  ASSERT_EQ(As<IDataset>(workspace)->Delete(), S_OK);
  workspaces_.clear();
  for (auto& table : tables) {
    LONG count = -1;
    EXPECT_EQ(table->RowCount(nullptr, &count), S_OK);
    EXPECT_EQ(count, 0);
  }
  ComPtr<ITable> reopened;
  EXPECT_EQ(QueryAs<IFeatureWorkspace>(workspace.get())->OpenTable(BString(L"a"), reopened.put()),
            E_FAIL);
  ComPtr<IWorkspace> found;
  EXPECT_EQ(
      As<IWorkspaceFactory>(factory_)->OpenFromFile(BString(L"scratch"), nullptr, found.put()),
      S_FALSE);
}

}  // namespace
}  // namespace inmemory
