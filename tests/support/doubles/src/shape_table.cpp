#include <test_support/shape_table.h>

#include <ids/strataform/type_library.h>
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/row_buffer.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geometry/operators.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <recordkitlib/recordkit_util.h>
#include <test_support/out_value.h>

#include <algorithm>
#include <utility>

namespace test_support {

namespace {

template <class T>
HRESULT Refuse(T** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

// Whether a feature's shape stands in the filter's relation to the query shape; E_NOTIMPL for a
// relation this double does not evaluate.
HRESULT Relates(IGeometry* query, ovixSpatialRelEnum relation, IGeometry* shape, bool* passes) {
  *passes = false;
  ComPtr<IRelationalOperator> op;
  if (FAILED(query->QueryInterface(IID_IRelationalOperator, op.put_void())) || !op) return E_FAIL;
  if (!shape) return S_OK;
  VARIANT_BOOL answer = VARIANT_FALSE;
  HRESULT hr = E_NOTIMPL;
  switch (relation) {
    case ovixSpatialRelIntersects:
      hr = op->Disjoint(shape, &answer);
      answer = answer == VARIANT_TRUE ? VARIANT_FALSE : VARIANT_TRUE;
      break;
    case ovixSpatialRelTouches: hr = op->Touches(shape, &answer); break;
    case ovixSpatialRelOverlaps: hr = op->Overlaps(shape, &answer); break;
    case ovixSpatialRelCrosses: hr = op->Crosses(shape, &answer); break;
    // The feature within the query shape, and the feature containing it.
    case ovixSpatialRelWithin: hr = op->Contains(shape, &answer); break;
    case ovixSpatialRelContains: hr = op->Within(shape, &answer); break;
    default: break;
  }
  if (FAILED(hr)) return hr;
  *passes = answer == VARIANT_TRUE;
  return S_OK;
}

// A cursor over the object IDs found when it was opened; each row comes out as a new feature, and
// rows deleted meanwhile are skipped.
class ShapeCursor final : public DoubleUnknown<ICursor, IFeatureCursor> {
 public:
  ShapeCursor(ShapeTable* table, std::vector<LONG> oids) : table_(table), oids_(std::move(oids)) {}

  HRESULT FindField(BSTR name, LONG* index) override {
    if (!index) return E_POINTER;
    *index = -1;
    ComPtr<IFields> fields;
    HRESULT hr = table_->get_Fields(fields.put());
    return FAILED(hr) ? hr : fields->FindField(name, index);
  }
  HRESULT get_Fields(IFields** fields) override { return table_->get_Fields(fields); }
  HRESULT NextRow(IRow** row) override {
    if (!row) return E_POINTER;
    *row = nullptr;
    if (table_->cursorFailsAfter >= 0 && handedOut_ >= table_->cursorFailsAfter) return E_FAIL;
    while (position_ < oids_.size()) {
      ComPtr<IFeature> feature = table_->MakeFeature(oids_[position_++]);
      if (!feature) continue;
      ++handedOut_;
      *row = feature.detach();
      return S_OK;
    }
    return S_FALSE;
  }
  HRESULT NextFeature(IFeature** feature) override {
    if (!feature) return E_POINTER;
    *feature = nullptr;
    ComPtr<IRow> row;
    HRESULT hr = NextRow(row.put());
    if (hr != S_OK) return hr;
    return row->QueryInterface(IID_IFeature, reinterpret_cast<void**>(feature));
  }
  HRESULT UpdateRow(IRow*) override { return E_FAIL; }
  HRESULT DeleteRow() override { return E_FAIL; }
  HRESULT InsertRow(IRowBuffer*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT UpdateFeature(IFeature*) override { return E_FAIL; }
  HRESULT DeleteFeature() override { return E_FAIL; }
  HRESULT InsertFeature(IFeatureBuffer*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT Flush() override { return S_OK; }

 private:
  ~ShapeCursor() override = default;
  void* Offered(REFIID riid) override { return InterfaceOf<ICursor, IFeatureCursor>(this, riid); }
  ComPtr<ShapeTable> table_;
  std::vector<LONG> oids_;
  size_t position_ = 0;
  LONG handedOut_ = 0;
};

}  // namespace

ShapeTable::ShapeTable(SqliteTable* rows, IFields* fields, ovixGeometryType shapeType)
    : rows_(rows), fields_(fields), shapeType_(shapeType) {}

ComPtr<ShapeTable> ShapeTable::Create(SqliteTable* rows, IFields* fields,
                                      ovixGeometryType shapeType) {
  return ComPtr<ShapeTable>::Adopt(new ShapeTable(rows, fields, shapeType));
}

LONG ShapeTable::AddFeature(const SqlRow& values, IGeometry* shape) {
  LONG oid = rows_->AddRow(values);
  if (oid > 0) SetShape(oid, shape);
  return oid;
}

void ShapeTable::SetShape(LONG oid, IGeometry* shape) {
  if (shape) {
    shapes_[oid] = ComPtr<IGeometry>(shape);
  } else {
    shapes_.erase(oid);
  }
}

void* ShapeTable::Offered(REFIID riid) {
  if (riid == IID_IObjectClass) return static_cast<IFeatureClass*>(this);
  return InterfaceOf<ITable, IFeatureClass, IClass, IDataset, IGeoDataset,
                     IConnectionPointContainer>(this, riid);
}

ComPtr<IFeature> ShapeTable::MakeFeature(LONG oid) {
  // The SQLite row object reads the row's values; a row deleted meanwhile gives none.
  ComPtr<IRow> source;
  LONG count = 0;
  if (rows_->GetRow(oid, source.put()) != S_OK || FAILED(fields_->get_FieldCount(&count)) ||
      count < 2)
    return {};
  LONG shapeIndex = count - 1;
  ComPtr<IRowBuffer> buffer;
  if (FAILED(recordkitlib::RecordkitUtil::CreateRowBuffer(static_cast<ITable*>(this), fields_.get(),
                                                          CLSID_Feature, VARIANT_TRUE, -1,
                                                          shapeIndex, -1, -1, buffer.put()))) {
    return {};
  }
  ComPtr<IRowSetup> setup;
  ComPtr<IRowBufferImpl> impl;
  ComPtr<IFieldsInfo> info;
  ComPtr<IMemoryBlobStream> stream;
  LONG* map = nullptr;
  BYTE* memory = nullptr;
  ULONG size = 0;
  if (FAILED(buffer->QueryInterface(IID_IRowSetup, setup.put_void())) ||
      FAILED(buffer->QueryInterface(IID_IRowBufferImpl, impl.put_void())) ||
      FAILED(fields_->QueryInterface(IID_IFieldsInfo, info.put_void())) ||
      FAILED(info->get_FieldMap(&map)) || !map ||
      FAILED(CoCreateInstance(CLSID_MemoryBlobStream, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IMemoryBlobStream, stream.put_void())) ||
      FAILED(setup->QueryValueBuffer(stream.get())) || FAILED(stream->get_Memory(&memory, &size)) ||
      FAILED(impl->SetOIDValue(oid))) {
    return {};
  }
  // The store fills the slots straight: the column values, then a copy of the kept shape.
  tagFieldValue* slots = reinterpret_cast<tagFieldValue*>(memory);
  size_t slotCount = size / sizeof(tagFieldValue);
  for (LONG i = 1; i <= shapeIndex; ++i) {
    LONG slot = map[i];
    if (slot < 0 || static_cast<size_t>(slot) >= slotCount) continue;
    VARIANT value;
    VariantInit(&value);
    if (i < shapeIndex) {
      if (FAILED(source->get_Value(i, &value))) continue;
    } else if (auto kept = shapes_.find(oid); kept != shapes_.end()) {
      ComPtr<IClone> original, copy;
      if (FAILED(kept->second->QueryInterface(IID_IClone, original.put_void())) ||
          FAILED(original->Clone(copy.put()))) {
        return {};
      }
      value.vt = VT_UNKNOWN;
      value.punkVal = copy.detach();
    }
    VariantClear(&slots[slot].value);
    slots[slot].value = value;
    if (value.vt == VT_BSTR) slots[slot].length = SysStringLen(value.bstrVal);
  }
  ComPtr<IFeature> feature;
  buffer->QueryInterface(IID_IFeature, feature.put_void());
  return feature;
}

HRESULT ShapeTable::Matching(IQueryFilter* filter, std::vector<LONG>* oids) {
  HRESULT hr = rows_->Matching(filter, oids);
  if (FAILED(hr)) return hr;
  ComPtr<ISpatialFilter> spatial;
  ComPtr<IGeometry> query;
  if (!filter || FAILED(filter->QueryInterface(IID_ISpatialFilter, spatial.put_void())) ||
      !spatial || FAILED(spatial->get_Geometry(query.put())) || !query) {
    return S_OK;
  }
  ovixSpatialRelEnum relation = ovixSpatialRelUndefined;
  if (FAILED(hr = spatial->get_SpatialRel(&relation))) return hr;
  std::vector<LONG> passing;
  for (LONG oid : *oids) {
    auto kept = shapes_.find(oid);
    bool passes = false;
    if (FAILED(hr = Relates(query.get(), relation,
                            kept == shapes_.end() ? nullptr : kept->second.get(), &passes))) {
      return hr;
    }
    if (passes) passing.push_back(oid);
  }
  *oids = std::move(passing);
  return S_OK;
}

HRESULT ShapeTable::OpenCursor(std::vector<LONG> oids, ICursor** cursor) {
  *cursor = new ShapeCursor(this, std::move(oids));
  return S_OK;
}

HRESULT ShapeTable::CreateRow(IRow** row) { return Refuse(row); }

HRESULT ShapeTable::GetRow(LONG oid, IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  ComPtr<IFeature> feature = MakeFeature(oid);
  if (!feature) return E_FAIL;
  return feature->QueryInterface(IID_IRow, reinterpret_cast<void**>(row));
}

HRESULT ShapeTable::GetRows(VARIANT oids, VARIANT_BOOL recycling, ICursor** cursor) {
  if (!cursor) return E_POINTER;
  *cursor = nullptr;
  // The SQLite table reads the ID array (and logs the call); its rows give the IDs still present.
  ComPtr<ICursor> rows;
  HRESULT hr = rows_->GetRows(oids, recycling, rows.put());
  if (FAILED(hr)) return hr;
  std::vector<LONG> found;
  ComPtr<IRow> row;
  while (rows->NextRow(row.put()) == S_OK && row) {
    LONG oid = -1;
    if (SUCCEEDED(row->get_OID(&oid))) found.push_back(oid);
  }
  return OpenCursor(std::move(found), cursor);
}

// A feature of this class that is not stored: a buffer to fill, whose shape is the last field.
HRESULT ShapeTable::CreateRowBuffer(IRowBuffer** buffer) {
  if (!buffer) return E_POINTER;
  *buffer = nullptr;
  LONG count = 0;
  HRESULT hr = fields_->get_FieldCount(&count);
  if (FAILED(hr)) return hr;
  if (count < 2) return E_FAIL;
  return recordkitlib::RecordkitUtil::CreateRowBuffer(static_cast<ITable*>(this), fields_.get(),
                                                      CLSID_Feature, VARIANT_TRUE, -1, count - 1,
                                                      -1, -1, buffer);
}
HRESULT ShapeTable::UpdateSearchedRows(IQueryFilter*, IRowBuffer*) { return E_NOTIMPL; }
HRESULT ShapeTable::DeleteSearchedRows(IQueryFilter*) { return E_NOTIMPL; }

HRESULT ShapeTable::RowCount(IQueryFilter* filter, LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  std::vector<LONG> oids;
  HRESULT hr = Matching(filter, &oids);
  if (SUCCEEDED(hr)) *count = static_cast<LONG>(oids.size());
  return hr;
}

HRESULT ShapeTable::Search(IQueryFilter* filter, VARIANT_BOOL, ICursor** cursor) {
  if (!cursor) return E_POINTER;
  *cursor = nullptr;
  if (FAILED(searchFailure)) return searchFailure;
  std::vector<LONG> oids;
  HRESULT hr = Matching(filter, &oids);
  if (FAILED(hr)) return hr;
  return OpenCursor(std::move(oids), cursor);
}

HRESULT ShapeTable::Update(IQueryFilter*, VARIANT_BOOL, ICursor** cursor) { return Refuse(cursor); }
HRESULT ShapeTable::Insert(VARIANT_BOOL, ICursor** cursor) { return Refuse(cursor); }

HRESULT ShapeTable::Select(IQueryFilter*, ovixSelectionType, ovixSelectionOption, IWorkspace*,
                           ISelectionSet** selection) {
  return Refuse(selection);
}

HRESULT ShapeTable::get_ObjectClassID(LONG* id) { return rows_->get_ObjectClassID(id); }

HRESULT ShapeTable::get_ShapeType(ovixGeometryType* type) { return OutValue(type, shapeType_); }

HRESULT ShapeTable::get_FeatureType(ovixFeatureType* type) {
  return OutValue(type, ovixFeatureTypeSimple);
}

HRESULT ShapeTable::Search(IQueryFilter* filter, VARIANT_BOOL recycling, IFeatureCursor** cursor) {
  if (!cursor) return E_POINTER;
  *cursor = nullptr;
  ComPtr<ICursor> rows;
  HRESULT hr = Search(filter, recycling, rows.put());
  if (FAILED(hr)) return hr;
  return rows->QueryInterface(IID_IFeatureCursor, reinterpret_cast<void**>(cursor));
}

HRESULT ShapeTable::CreateFeature(IFeature** feature) { return Refuse(feature); }

HRESULT ShapeTable::get_Fields(IFields** fields) {
  if (!fields) return E_POINTER;
  return fields_.CopyTo(fields);
}

HRESULT ShapeTable::get_HasOID(VARIANT_BOOL* hasOID) { return rows_->get_HasOID(hasOID); }
HRESULT ShapeTable::get_OIDFieldName(BSTR* name) { return rows_->get_OIDFieldName(name); }
HRESULT ShapeTable::get_Extension(IUnknown** extension) { return rows_->get_Extension(extension); }
HRESULT ShapeTable::get_Name(BSTR* name) { return rows_->get_Name(name); }
HRESULT ShapeTable::get_FullName(IName** name) { return Refuse(name); }

HRESULT ShapeTable::get_Type(ovixDatasetType* type) {
  return OutValue(type, ovixDatasetTypeFeatureClass);
}

HRESULT ShapeTable::get_Workspace(IWorkspace** workspace) {
  return rows_->get_Workspace(workspace);
}

HRESULT ShapeTable::get_SpatialReference(ISpatialReference** reference) {
  if (!reference) return E_POINTER;
  return spatialReference.CopyTo(reference);
}

HRESULT ShapeTable::get_Extent(IEnvelope** extent) { return Refuse(extent); }

HRESULT ShapeTable::EnumConnectionPoints(IEnumConnectionPoints** points) {
  return rows_->EnumConnectionPoints(points);
}

HRESULT ShapeTable::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
  return rows_->FindConnectionPoint(riid, point);
}

}  // namespace test_support
