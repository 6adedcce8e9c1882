#include "row_test_support.h"

#include <framework/component_table.h>

namespace recordkit {

std::vector<BString> RowTest::strings_;

void RowTest::SetUp() {
  // Error information left on this thread by an earlier test must not count as this test's.
  SetErrorInfo(0, nullptr);
  libraries_ = std::make_unique<test_support::RegisteredLibraries>(
      std::initializer_list<const char*>{"ovix_objects", "ovix_geometry", "ovix_recordkit"});
  ASSERT_EQ(libraries_->registered(), S_OK);
  classes_ = std::make_unique<test_support::ProcessComponentTable>(g_components);
  ASSERT_EQ(classes_->registered(), S_OK);
}

void RowTest::TearDown() {
  EXPECT_FALSE(workspace_.open);
  table_ = nullptr;
  strings_.clear();
  classes_.reset();
  libraries_.reset();
}

ComPtr<IFields> RowTest::NewFields(std::initializer_list<LONG> unfetched,
                                   ovixGeometryType shapeType) {
  struct FieldDef {
    const wchar_t* name;
    ovixFieldType type;
    bool nullable;
    bool editable;
  };
  const FieldDef defs[kFieldCount] = {
      {L"OBJECTID", ovixFieldTypeOID, false, false},
      {L"NAME", ovixFieldTypeString, true, true},
      {L"COUNT", ovixFieldTypeInteger, false, true},
      {L"CODE", ovixFieldTypeGUID, true, true},
      {L"STRICT", ovixFieldTypeGUID, false, true},
      {L"LOCKED", ovixFieldTypeInteger, true, false},
      {L"GLOBALID", ovixFieldTypeGlobalID, false, false},
      {L"SHAPE", ovixFieldTypeGeometry, true, true},
      {L"AREA", ovixFieldTypeDouble, true, true},
      {L"LENGTH", ovixFieldTypeDouble, true, true},
  };
  ComPtr<IFieldsEdit> fields = test_support::CreateObject<IFieldsEdit>(CLSID_Fields);
  for (const FieldDef& def : defs) {
    ComPtr<IFieldEdit> field = test_support::CreateObject<IFieldEdit>(CLSID_Field);
    EXPECT_EQ(field->put_Name(BString(def.name)), S_OK);
    EXPECT_EQ(field->put_Type(def.type), S_OK);
    if (def.type == ovixFieldTypeGeometry) {
      ComPtr<IGeometryDefEdit> definition =
          test_support::CreateObject<IGeometryDefEdit>(CLSID_GeometryDef);
      EXPECT_EQ(definition->put_GeometryType(shapeType), S_OK);
      EXPECT_EQ(field->putref_GeometryDef(As<IGeometryDef>(definition.get()).get()), S_OK);
    }
    if (def.type != ovixFieldTypeOID && def.type != ovixFieldTypeGlobalID) {
      EXPECT_EQ(field->put_IsNullable(def.nullable ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
      EXPECT_EQ(field->put_Editable(def.editable ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    }
    EXPECT_EQ(fields->AddField(field.get()), S_OK);
  }
  ComPtr<IFieldsInfo> info = As<IFieldsInfo>(fields.get());
  LONG* map = nullptr;
  EXPECT_EQ(info->get_FieldMap(&map), S_OK);
  // Slots stay packed: every fetched field after an unfetched one moves down.
  LONG next = 0;
  for (LONG i = 0; i < kFieldCount; ++i) {
    bool skip = false;
    for (LONG u : unfetched) skip = skip || u == i;
    map[i] = skip ? -1 : next++;
  }
  return As<IFields>(fields.get());
}

ComPtr<IRow> RowTest::NewRow(REFCLSID clsid, std::initializer_list<LONG> unfetched) {
  table_ = test_support::RecordingTable::Create(NewFields(unfetched).get());
  ComPtr<IRow> row = table_->NewRow(clsid, clsid == CLSID_Feature ? kShape : -1);
  EXPECT_TRUE(row);
  return row;
}

VARIANT RowTest::Text(const wchar_t* text) {
  strings_.emplace_back(text);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = strings_.back().get();
  return v;
}

VARIANT RowTest::Int(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT RowTest::Null() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_NULL;
  return v;
}

std::wstring RowTest::ValueText(IRowBuffer* row, LONG index) {
  VARIANT v;
  VariantInit(&v);
  HRESULT hr = row->get_Value(index, &v);
  std::wstring out;
  if (FAILED(hr)) {
    out = L"error";
  } else if (v.vt == VT_EMPTY) {
    out = L"<empty>";
  } else if (v.vt == VT_NULL) {
    out = L"<null>";
  } else if (v.vt == VT_UNKNOWN) {
    out = L"<object>";
  } else if (SUCCEEDED(VariantChangeType(&v, &v, 0, VT_BSTR))) {
    out = v.bstrVal ? v.bstrVal : L"";
  }
  VariantClear(&v);
  return out;
}

ComPtr<test_support::RecordingTable> RowTest::NewClass(ovixGeometryType shapeType) {
  ComPtr<test_support::RecordingTable> table =
      test_support::RecordingTable::Create(NewFields({}, shapeType).get());
  table->featureClass = true;
  table->workspace = ComPtr<IUnknown>(static_cast<IWorkspace*>(&workspace_));
  return table;
}

ComPtr<ILine> RowTest::Line(double dx, double dy) {
  ComPtr<IPoint> from = test_support::CreateObject<IPoint>(CLSID_Point);
  ComPtr<IPoint> to = test_support::CreateObject<IPoint>(CLSID_Point);
  EXPECT_EQ(from->PutCoords(0, 0), S_OK);
  EXPECT_EQ(to->PutCoords(dx, dy), S_OK);
  ComPtr<ILine> line = test_support::CreateObject<ILine>(CLSID_Line);
  EXPECT_EQ(line->PutCoords(from.get(), to.get()), S_OK);
  return line;
}

ComPtr<ISet> RowTest::SetOf(std::initializer_list<IUnknown*> members) {
  ComPtr<ISet> set = test_support::CreateObject<ISet>(CLSID_Set);
  for (IUnknown* member : members) EXPECT_EQ(set->Add(member), S_OK);
  return set;
}

ComPtr<IFeature> RowTest::NewStoredFeature(test_support::RecordingTable* table,
                                           std::vector<WKSPoint> points, const CLSID& clsid) {
  ComPtr<IFeature> feature = As<IFeature>(table->NewRow(CLSID_Feature, kShape).get());
  if (!points.empty()) {
    ComPtr<IPointCollection> shape = test_support::CreateObject<IPointCollection>(clsid);
    EXPECT_EQ(shape->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
    EXPECT_EQ(feature->putref_Shape(As<IGeometry>(shape.get()).get()), S_OK);
  }
  EXPECT_EQ(As<IRow>(feature.get())->Store(), S_OK);
  table->log.clear();
  return feature;
}

void RowTest::Fill(IUnknown* row, LONG field, VARIANT value) {
  ComPtr<IMemoryBlobStream> stream =
      test_support::CreateObject<IMemoryBlobStream>(CLSID_MemoryBlobStream);
  ASSERT_EQ(As<IRowSetup>(row)->QueryValueBuffer(stream.get()), S_OK);
  BYTE* memory = nullptr;
  ULONG size = 0;
  ASSERT_EQ(stream->get_Memory(&memory, &size), S_OK);
  ASSERT_LT(static_cast<ULONG>(field), size / sizeof(tagFieldValue));
  VARIANT& slot = reinterpret_cast<tagFieldValue*>(memory)[field].value;
  VariantClear(&slot);
  ASSERT_EQ(VariantCopy(&slot, &value), S_OK);
}

namespace {

bool SameObject(IUnknown* a, IUnknown* b) {
  ComPtr<IUnknown> ia, ib;
  if (a) a->QueryInterface(IID_IUnknown, ia.put_void());
  if (b) b->QueryInterface(IID_IUnknown, ib.put_void());
  return ia && ia.get() == ib.get();
}

std::string OidOf(IObject* object) {
  LONG oid = -1;
  if (object) object->get_OID(&oid);
  return std::to_string(oid);
}

}  // namespace

HRESULT RecordingRelationshipClass::GetObjectsRelatedToObject(IObject* object, ISet** related) {
  if (!related) return E_POINTER;
  *related = nullptr;
  if (HRESULT hr = Failure("GetObjectsRelatedToObject"); FAILED(hr)) return hr;
  ComPtr<ISet> set = test_support::CreateObject<ISet>(CLSID_Set);
  for (const ComPtr<RecordedRelationship>& relationship : relationships) {
    if (SameObject(relationship->origin(), object))
      set->Add(relationship->destination());
    else if (SameObject(relationship->destination(), object))
      set->Add(relationship->origin());
  }
  for (IObject* other : unlinked) set->Add(other);
  set->Reset();
  *related = set.detach();
  return S_OK;
}

HRESULT RecordingRelationshipClass::GetRelationshipsForObject(IObject* object,
                                                              IEnumRelationship** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (HRESULT hr = Failure("GetRelationshipsForObject"); FAILED(hr)) return hr;
  std::vector<ComPtr<IRelationship>> found;
  for (const ComPtr<RecordedRelationship>& relationship : relationships) {
    if (SameObject(relationship->origin(), object) ||
        SameObject(relationship->destination(), object)) {
      found.emplace_back(relationship.get());
    }
  }
  *result = new test_support::ListEnumerator<IEnumRelationship, IRelationship>(std::move(found));
  return S_OK;
}

HRESULT RecordingRelationshipClass::DeleteRelationshipsForObject(IObject* object) {
  if (!object) return E_INVALIDARG;
  if (HRESULT hr = Failure("DeleteRelationshipsForObject"); FAILED(hr)) return hr;
  const size_t before = relationships.size();
  std::erase_if(relationships, [&](const ComPtr<RecordedRelationship>& relationship) {
    return SameObject(relationship->origin(), object) ||
           SameObject(relationship->destination(), object);
  });
  if (relationships.size() == before) return S_FALSE;
  deleted.push_back(OidOf(object));
  return S_OK;
}

HRESULT RecordingRelationshipClass::CreateRelationship(IObject* origin, IObject* destination,
                                                       IRelationship** relationship) {
  *relationship = nullptr;
  if (!origin || !destination) return E_INVALIDARG;
  created.push_back(OidOf(origin) + "->" + OidOf(destination));
  if (FAILED(failing)) return failing;
  ComPtr<IRow> row;
  if (relationshipTable) {
    // An attributed class: a stored row of its relationship table.
    row = relationshipTable->NewRow(CLSID_Row);
    if (!row || FAILED(row->Store())) return E_FAIL;
  }
  relationships.push_back(ComPtr<RecordedRelationship>::Adopt(
      new RecordedRelationship(this, origin, destination, row.get())));
  *relationship = relationships.back().get();
  (*relationship)->AddRef();
  return S_OK;
}

void RecordingRelationshipClass::Relate(IObject* origin, IObject* destination,
                                        const wchar_t* name) {
  ComPtr<IRow> row;
  if (relationshipTable) {
    row = relationshipTable->NewRow(CLSID_Row);
    ASSERT_TRUE(row);
    if (name) {
      BString text(name);
      VARIANT value;
      VariantInit(&value);
      value.vt = VT_BSTR;
      value.bstrVal = text.get();
      ASSERT_EQ(row->put_Value(kName, value), S_OK);
    }
    ASSERT_EQ(row->Store(), S_OK);
  }
  relationships.push_back(ComPtr<RecordedRelationship>::Adopt(
      new RecordedRelationship(this, origin, destination, row.get())));
}

std::vector<std::string> RecordingRelationshipClass::Listed() const {
  std::vector<std::string> out;
  for (const ComPtr<RecordedRelationship>& relationship : relationships) {
    out.push_back(OidOf(relationship->origin()) + "->" + OidOf(relationship->destination()));
  }
  return out;
}

}  // namespace recordkit
