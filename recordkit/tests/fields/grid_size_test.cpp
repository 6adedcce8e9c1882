// GridSizeCalculator: point classes sized from their extent and rows, other classes through the
// engine, and the classes that cannot be sized.
#include <test_support/table_operations.h>
#include <interfaces/geodatabase/features.h>
#include <interfaces/geodatabase/grid_size.h>
#include <interfaces/geodatabase/table_impl.h>

#include <atomic>
#include <cmath>
#include <limits>

#include <recordkitlib/grid_size_calc.h>

#include "schema_fixture.h"

namespace recordkit {

namespace {

// A feature class with a shape field of one geometry type, a row count and an extent.
class SizedClass final : public IFeatureClass, public IClass, public ITable, public IGeoDataset {
 public:
  SizedClass(IFields* fields, LONG rows, WKSEnvelope extent)
      : fields_(fields), rows_(rows), extent_(extent) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IFeatureClass || riid == IID_IObjectClass) {
      *object = static_cast<IFeatureClass*>(this);
    }
    if (riid == IID_IClass) *object = static_cast<IClass*>(this);
    if (riid == IID_ITable) *object = static_cast<ITable*>(this);
    if (riid == IID_IGeoDataset) *object = static_cast<IGeoDataset*>(this);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT get_ObjectClassID(LONG* id) override { return *id = -1, S_OK; }
  OVIX_TEST_RELATIONSHIP_CLASSES_REFUSED
  OVIX_TEST_FEATURE_CLASS_OPERATIONS_REFUSED
  HRESULT get_Fields(IFields** fields) override { return fields_.CopyTo(fields); }
  HRESULT get_HasOID(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_OIDFieldName(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Extension(IUnknown**) override { return E_NOTIMPL; }
  OVIX_TEST_ADD_INDEX_REFUSED

  HRESULT RowCount(IQueryFilter* filter, LONG* count) override {
    if (filter) return E_INVALIDARG;  // the calculator counts every row
    *count = rows_;
    return S_OK;
  }
  HRESULT CreateRow(IRow**) override { return E_NOTIMPL; }
  HRESULT GetRow(LONG, IRow**) override { return E_NOTIMPL; }
  HRESULT GetRows(VARIANT, VARIANT_BOOL, ICursor**) override { return E_NOTIMPL; }
  HRESULT CreateRowBuffer(IRowBuffer**) override { return E_NOTIMPL; }
  HRESULT UpdateSearchedRows(IQueryFilter*, IRowBuffer*) override { return E_NOTIMPL; }
  HRESULT DeleteSearchedRows(IQueryFilter*) override { return E_NOTIMPL; }
  HRESULT Search(IQueryFilter*, VARIANT_BOOL, ICursor**) override { return E_NOTIMPL; }
  HRESULT Update(IQueryFilter*, VARIANT_BOOL, ICursor**) override { return E_NOTIMPL; }
  HRESULT Insert(VARIANT_BOOL, ICursor**) override { return E_NOTIMPL; }
  HRESULT Select(IQueryFilter*, ovixSelectionType, ovixSelectionOption, IWorkspace*,
                 ISelectionSet**) override {
    return E_NOTIMPL;
  }

  HRESULT get_SpatialReference(ISpatialReference** reference) override {
    return *reference = nullptr, S_OK;
  }
  HRESULT get_Extent(IEnvelope** extent) override {
    ComPtr<IEnvelope> envelope;
    HRESULT hr = CoCreateInstance(CLSID_Envelope, nullptr, CLSCTX_INPROC_SERVER, IID_IEnvelope,
                                  envelope.put_void());
    if (FAILED(hr)) return hr;
    envelope->PutCoords(extent_.XMin, extent_.YMin, extent_.XMax, extent_.YMax);
    *extent = envelope.detach();
    return S_OK;
  }

 private:
  ComPtr<IFields> fields_;
  LONG rows_;
  WKSEnvelope extent_;
  std::atomic<ULONG> refs_{1};
};

class GridSizeTest : public SchemaTest {
 protected:
  // A class whose shape field holds the type (no geometry definition for ovixGeometryNull).
  ComPtr<IFeatureClass> NewClass(ovixGeometryType type, LONG rows, WKSEnvelope extent) {
    ComPtr<IFieldsEdit> fields = New<IFieldsEdit>(CLSID_Fields);
    fields->AddField(NewField(L"OBJECTID", ovixFieldTypeOID).get());
    ComPtr<IFieldEdit> shape = NewField(L"SHAPE", ovixFieldTypeGeometry);
    if (type != ovixGeometryNull) {
      ComPtr<IGeometryDefEdit> definition = New<IGeometryDefEdit>(CLSID_GeometryDef);
      definition->put_GeometryType(type);
      shape->putref_GeometryDef(definition.get());
    }
    fields->AddField(shape.get());
    return ComPtr<IFeatureClass>::Adopt(
        new SizedClass(QueryAs<IFields>(fields.get()).get(), rows, extent));
  }
  static std::vector<double> Sizes(IGridSizeCalculator* calculator) {
    std::vector<double> sizes(3, -1);
    for (LONG level = 0; level < 3; ++level)
      EXPECT_EQ(calculator->get_GridSize(level, &sizes[level]), S_OK);
    return sizes;
  }
};

TEST_F(GridSizeTest, ClassesAreSizedOrRefused) {
  const double engine =
      recordkitlib::GridSizeCalc::kSpacingsPerCell * 100 / 20;  // a 100 by 100 extent of 400 rows
  struct Case {
    const char* what;
    ovixGeometryType type;
    LONG rows;
    WKSEnvelope extent;
    HRESULT result;
    double level0;
  };
  const Case cases[] = {
      {"points: one per cell", ovixGeometryPoint, 400, {0, 0, 100, 100}, S_OK, 5.0},
      {"points without rows", ovixGeometryPoint, 0, {0, 0, 100, 100}, S_FALSE, 0},
      {"points along a line", ovixGeometryPoint, 10, {0, 0, 0, 100}, S_FALSE, 0},
      {"polygons through the engine", ovixGeometryPolygon, 400, {0, 0, 100, 100}, S_OK, engine},
      {"lines along one axis", ovixGeometryPolyline, 400, {0, 0, 0, 100}, S_OK, engine},
      {"polygons without rows", ovixGeometryPolygon, 0, {0, 0, 100, 100}, S_FALSE, 0},
      {"a shape field without a definition", ovixGeometryNull, 400, {0, 0, 100, 100}, E_FAIL, 0},
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ComPtr<IGridSizeCalculator> calculator = New<IGridSizeCalculator>(CLSID_GridSizeCalculator);
  for (const Case& c : cases) {
    EXPECT_EQ(calculator->Calculate(NewClass(c.type, c.rows, c.extent).get(), nullptr), c.result)
        << c.what;
    EXPECT_EQ(Sizes(calculator.get()), (std::vector<double>{c.level0, 0, 0})) << c.what;
  }
  EXPECT_EQ(calculator->Calculate(nullptr, nullptr), E_POINTER);

  // An extent with a NaN corner sizes nothing: no NaN size is ever reported as a success.
  for (ovixGeometryType type : {ovixGeometryPoint, ovixGeometryPolygon}) {
    EXPECT_NE(calculator->Calculate(NewClass(type, 400, {0, 0, nan, 100}).get(), nullptr), S_OK);
    EXPECT_EQ(Sizes(calculator.get()), (std::vector<double>{0, 0, 0}));
  }
}

TEST_F(GridSizeTest, LevelsOutsideTheThreeAreRefused) {
  ComPtr<IGridSizeCalculator> calculator = New<IGridSizeCalculator>(CLSID_GridSizeCalculator);
  for (LONG level : {-1, 3}) {
    double size = 7;
    EXPECT_EQ(calculator->get_GridSize(level, &size), E_UNEXPECTED);
    EXPECT_EQ(size, 0.0);
  }
  EXPECT_EQ(calculator->get_GridSize(0, nullptr), E_POINTER);
}

}  // namespace

}  // namespace recordkit
