// GeometryDef: property rules, copies and comparison, and the stream and XML forms with damaged
// input.
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geometry/spatial_reference.h>

#include <regex>

#include "fields/schema_support.h"
#include "schema_fixture.h"

namespace recordkit {

namespace {

class GeometryDefTest : public SchemaTest {
 protected:
  ComPtr<IGeometryDefEdit> NewDef(ovixGeometryType type, std::initializer_list<double> grids) {
    ComPtr<IGeometryDefEdit> def = New<IGeometryDefEdit>(CLSID_GeometryDef);
    EXPECT_EQ(def->put_GeometryType(type), S_OK);
    EXPECT_EQ(def->put_GridCount(static_cast<LONG>(grids.size())), S_OK);
    LONG level = 0;
    for (double size : grids) EXPECT_EQ(def->put_GridSize(level++, size), S_OK);
    return def;
  }
  ComPtr<ISpatialReference> NewReference() {
    return New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  }

  static std::vector<double> Grids(IGeometryDef* def) {
    LONG count = 0;
    def->get_GridCount(&count);
    std::vector<double> sizes(static_cast<size_t>(count));
    for (LONG i = 0; i < count; ++i) def->get_GridSize(i, &sizes[static_cast<size_t>(i)]);
    return sizes;
  }
};

TEST_F(GeometryDefTest, NewDefinitionAndItsPutRules) {
  ComPtr<IGeometryDefEdit> def = New<IGeometryDefEdit>(CLSID_GeometryDef);
  LONG number = -1;
  ovixGeometryType type = ovixGeometryPoint;
  VARIANT_BOOL hasGrids = VARIANT_FALSE;
  def->get_AvgNumPoints(&number);
  EXPECT_EQ(number, 0);
  def->get_GeometryType(&type);
  EXPECT_EQ(type, ovixGeometryNull);
  QueryAs<IGeometryDefImpl>(def.get())->get_HasGrids(&hasGrids);
  EXPECT_EQ(hasGrids, VARIANT_TRUE);
  EXPECT_EQ(QueryAs<IPersistStream>(def.get())->IsDirty(), S_FALSE);
  ComPtr<ISpatialReference> reference;
  EXPECT_EQ(def->get_SpatialReference(reference.put()), GDB_E_NO_SPATIAL_REFERENCE);

  def->put_AvgNumPoints(-5);
  def->get_AvgNumPoints(&number);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(QueryAs<IPersistStream>(def.get())->IsDirty(), S_OK);
  EXPECT_EQ(def->put_GeometryType(ovixGeometryEnvelope), E_INVALIDARG);

  def->put_GridCount(3);
  double size = 0;
  EXPECT_EQ(def->put_GridSize(3, 1.0), E_INVALIDARG);
  EXPECT_EQ(def->put_GridSize(-1, 1.0), E_INVALIDARG);
  EXPECT_EQ(def->get_GridSize(-1, nullptr), E_INVALIDARG);
  EXPECT_EQ(def->get_GridSize(2, &size), S_OK);
  EXPECT_EQ(def->put_GridSize(2, -7.5), S_OK);  // negative sizes are kept for the readers
  EXPECT_EQ(Grids(def.get()), (std::vector<double>{0, 0, -7.5}));
  def->put_GridCount(2);
  EXPECT_EQ(Grids(def.get()), (std::vector<double>{0, 0}));
  def->put_GridCount(0);
  EXPECT_TRUE(Grids(def.get()).empty());
}

TEST_F(GeometryDefTest, ComparisonAndCopies) {
  ComPtr<IGeometryDefEdit> a = NewDef(ovixGeometryPolygon, {10, 100});
  ComPtr<IGeometryDefEdit> b = NewDef(ovixGeometryPolygon, {10, 100});
  QueryAs<IGeometryDefImpl>(b.get())->put_HasGrids(VARIANT_FALSE);
  EXPECT_TRUE(Equal(a.get(), b.get()));  // HasGrids takes no part
  b->put_GridSize(1, 101);
  EXPECT_FALSE(Equal(a.get(), b.get()));
  a->putref_SpatialReference(NewReference().get());
  EXPECT_FALSE(Equal(a.get(), b.get()));

  ComPtr<IClone> clone;
  ASSERT_EQ(QueryAs<IClone>(a.get())->Clone(clone.put()), S_OK);
  EXPECT_TRUE(Equal(a.get(), clone.get()));
  VARIANT_BOOL identical = VARIANT_TRUE;
  ComPtr<IClone> self = QueryAs<IClone>(a.get());
  EXPECT_EQ(self->IsIdentical(clone.get(), &identical), S_FALSE);
  EXPECT_EQ(self->IsIdentical(self.get(), &identical), S_OK);
  EXPECT_EQ(identical, VARIANT_TRUE);

  // A source without points per shape or grids leaves the target's own, and takes the rest.
  ComPtr<IGeometryDefEdit> target = NewDef(ovixGeometryPoint, {5});
  target->put_AvgNumPoints(7);
  target->putref_SpatialReference(NewReference().get());
  ComPtr<IGeometryDefEdit> source = NewDef(ovixGeometryPolyline, {});
  source->put_HasZ(VARIANT_TRUE);
  ASSERT_EQ(QueryAs<IClone>(target.get())->Assign(QueryAs<IClone>(source.get()).get()), S_OK);
  LONG number = 0;
  ovixGeometryType type = ovixGeometryNull;
  VARIANT_BOOL hasZ = VARIANT_FALSE;
  target->get_AvgNumPoints(&number);
  target->get_GeometryType(&type);
  target->get_HasZ(&hasZ);
  EXPECT_EQ(number, 7);
  EXPECT_EQ(type, ovixGeometryPolyline);
  EXPECT_EQ(hasZ, VARIANT_TRUE);
  EXPECT_EQ(Grids(target.get()), std::vector<double>{5});
  ComPtr<ISpatialReference> reference;
  EXPECT_EQ(target->get_SpatialReference(reference.put()), GDB_E_NO_SPATIAL_REFERENCE);
  EXPECT_EQ(
      QueryAs<IClone>(target.get())->Assign(QueryAs<IClone>(New<IField>(CLSID_Field).get()).get()),
      E_FAIL);
}

TEST_F(GeometryDefTest, StreamKeepsEveryLevelAndTheSpatialReference) {
  ComPtr<IGeometryDefEdit> def = NewDef(ovixGeometryMultiPatch, {1, 2, 3, 4, 5});
  def->putref_SpatialReference(NewReference().get());
  def->put_HasM(VARIANT_TRUE);
  std::string bytes = Saved(def.get());
  HRESULT hr = E_FAIL;
  ComPtr<IGeometryDef> loaded = Loaded<IGeometryDef>(CLSID_GeometryDef, bytes, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(Equal(def.get(), loaded.get()));
  EXPECT_EQ(Grids(loaded.get()).size(), 5u);
  EXPECT_EQ(QueryAs<IPersistStream>(loaded.get())->IsDirty(), S_FALSE);

  std::string version0 = bytes, version2 = bytes;
  version0[0] = 0;
  version2[0] = 2;
  Loaded<IGeometryDef>(CLSID_GeometryDef, version0, &hr);
  EXPECT_EQ(hr, S_OK);
  Loaded<IGeometryDef>(CLSID_GeometryDef, version2, &hr);
  EXPECT_EQ(hr, E_FAIL);
  // A geometry kind outside the named ones (an envelope, 5) is refused.
  std::string envelope = bytes;
  const LONG kind = ovixGeometryEnvelope;
  envelope.replace(2 + 4 + 4 + 5 * sizeof(double), sizeof kind,
                   reinterpret_cast<const char*>(&kind), sizeof kind);
  Loaded<IGeometryDef>(CLSID_GeometryDef, envelope, &hr);
  EXPECT_EQ(hr, E_FAIL);

  // A grid count larger than the stream can hold is refused before anything is allocated.
  std::string huge = bytes;
  const LONG count = 0x7FFFFFFF;
  huge.replace(6, sizeof count, reinterpret_cast<const char*>(&count), sizeof count);
  Loaded<IGeometryDef>(CLSID_GeometryDef, huge, &hr);
  EXPECT_EQ(hr, E_FAIL);
  for (size_t length = 0; length < bytes.size(); ++length) {
    Loaded<IGeometryDef>(CLSID_GeometryDef, bytes.substr(0, length), &hr);
    EXPECT_EQ(hr, E_FAIL) << length;
  }
}

TEST_F(GeometryDefTest, XmlKeepsThreeLevels) {
  ComPtr<IGeometryDefEdit> def = NewDef(ovixGeometryPolygon, {1, 2, 3, 4, 5});
  def->put_AvgNumPoints(12);
  HRESULT hr = E_FAIL;
  std::string text = WriteXml(def.get(), &hr);
  ASSERT_EQ(hr, S_OK);
  ComPtr<IUnknown> read;
  ASSERT_EQ(ReadXml(text, &read), S_OK);
  ComPtr<IGeometryDef> back = QueryAs<IGeometryDef>(read.get());
  EXPECT_EQ(Grids(back.get()), (std::vector<double>{1, 2, 3}));
  ovixGeometryType type = ovixGeometryNull;
  back->get_GeometryType(&type);
  EXPECT_EQ(type, ovixGeometryPolygon);

  // Without GridSize1, GridSize2 is not looked at.
  std::string gap = std::regex_replace(text, std::regex("<GridSize1[^>]*>[^<]*</GridSize1>"), "");
  ASSERT_NE(gap, text);
  ASSERT_EQ(ReadXml(gap, &read), S_OK);
  EXPECT_EQ(Grids(QueryAs<IGeometryDef>(read.get()).get()), std::vector<double>{1});

  std::string badType = std::regex_replace(text, std::regex("ovixGeometryPolygon"), "");
  EXPECT_EQ(ReadXml(badType, &read), GDB_E_UNKNOWN_ENUMERATION_TEXT);
}

TEST_F(GeometryDefTest, XmlOfANewDefinitionReadsBack) {
  ComPtr<IGeometryDefEdit> def = New<IGeometryDefEdit>(CLSID_GeometryDef);
  HRESULT hr = E_FAIL;
  std::string text = WriteXml(def.get(), &hr);
  ASSERT_EQ(hr, S_OK);
  ComPtr<IUnknown> read;
  ASSERT_EQ(ReadXml(text, &read), S_OK) << text;
  EXPECT_TRUE(Equal(def.get(), read.get()));
}

}  // namespace

}  // namespace recordkit
