// Field sets for the table file tests, made by class identifier from the registered libraries:
// fields of every type with their options, shape fields with a geometry definition and spatial
// reference, and the fixture that registers the libraries and keeps a folder and a workspace.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>
#include <string>

#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geodatabase/indexes.h>
#include <interfaces/geometry/spatial_reference.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <test_support/registered_libraries.h>
#include <test_support/temp_registry.h>
#include <zyqcore/variant.h>

#include "fake_workspace.h"
#include "storage/standard_datafile.h"

namespace folderstore {

struct FieldSpec {
  const wchar_t* name;
  ovixFieldType type;
  LONG length = 0;
  bool nullable = true;
  const wchar_t* alias = nullptr;
  Variant defaultValue = Variant();
};

inline ComPtr<IField> MakeField(const FieldSpec& spec) {
  auto field = test_support::CreateObject<IFieldEdit>(CLSID_Field);
  if (!field) return nullptr;
  EXPECT_EQ(S_OK, field->put_Name(BString(spec.name)));
  EXPECT_EQ(S_OK, field->put_Type(spec.type));
  if (spec.length) {
    EXPECT_EQ(S_OK, field->put_Length(spec.length));
  }
  if (spec.type != ovixFieldTypeOID) {
    EXPECT_EQ(S_OK, field->put_IsNullable(spec.nullable ? VARIANT_TRUE : VARIANT_FALSE));
  }
  if (spec.alias) {
    EXPECT_EQ(S_OK, field->put_AliasName(BString(spec.alias)));
  }
  if (spec.defaultValue.vt != VT_EMPTY) {
    EXPECT_EQ(S_OK, field->put_DefaultValue(spec.defaultValue));
  }
  return QueryAs<IField>(field.get());
}

// A spatial reference by code (0: an unknown coordinate system) with the given XY grid.
inline ComPtr<ISpatialReference> MakeSpatialReference(LONG code, double falseX = -400,
                                                      double falseY = -400, double xyUnits = 1e9) {
  ComPtr<ISpatialReference> reference;
  if (code) {
    auto factory =
        test_support::CreateObject<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    if (!factory || FAILED(factory->CreateSpatialReference(code, reference.put()))) return nullptr;
  } else {
    reference = test_support::CreateObject<ISpatialReference>(CLSID_UnknownCoordinateSystem);
    if (!reference) return nullptr;
  }
  reference->SetFalseOriginAndUnits(falseX, falseY, xyUnits);
  return reference;
}

inline ComPtr<IField> MakeShapeField(const wchar_t* name, ovixGeometryType type,
                                     ISpatialReference* reference, bool hasZ = false,
                                     bool hasM = false,
                                     std::initializer_list<double> grids = {1000.0}) {
  auto definition = test_support::CreateObject<IGeometryDefEdit>(CLSID_GeometryDef);
  auto field = test_support::CreateObject<IFieldEdit>(CLSID_Field);
  if (!definition || !field) return nullptr;
  definition->put_GeometryType(type);
  definition->put_HasZ(hasZ ? VARIANT_TRUE : VARIANT_FALSE);
  definition->put_HasM(hasM ? VARIANT_TRUE : VARIANT_FALSE);
  definition->put_GridCount(static_cast<LONG>(grids.size()));
  LONG i = 0;
  for (double size : grids) definition->put_GridSize(i++, size);
  definition->putref_SpatialReference(reference);
  field->put_Name(BString(name));
  field->put_Type(ovixFieldTypeGeometry);
  field->put_IsNullable(VARIANT_TRUE);
  field->putref_GeometryDef(QueryAs<IGeometryDef>(definition.get()).get());
  return QueryAs<IField>(field.get());
}

inline ComPtr<IFields> MakeFields(std::initializer_list<ComPtr<IField>> fields) {
  auto set = test_support::CreateObject<IFieldsEdit>(CLSID_Fields);
  if (!set) return nullptr;
  for (const ComPtr<IField>& field : fields) EXPECT_EQ(S_OK, set->AddField(field.get()));
  return QueryAs<IFields>(set.get());
}

// An index definition over the fields, ascending and not unique unless told.
inline ComPtr<IIndex> MakeIndexDefinition(const wchar_t* name,
                                          std::initializer_list<ComPtr<IField>> fields,
                                          bool unique = false, bool ascending = true) {
  auto index = test_support::CreateObject<IIndexEdit>(CLSID_Index);
  if (!index) return nullptr;
  EXPECT_EQ(S_OK, index->put_Name(BString(name)));
  EXPECT_EQ(S_OK, index->putref_Fields(MakeFields(fields).get()));
  EXPECT_EQ(S_OK, index->put_IsUnique(unique ? VARIANT_TRUE : VARIANT_FALSE));
  EXPECT_EQ(S_OK, index->put_IsAscending(ascending ? VARIANT_TRUE : VARIANT_FALSE));
  return QueryAs<IIndex>(index.get());
}

// The user header of a table file's main record file (the table header), read by the record file
// alone; empty when it cannot be read.
inline std::vector<uint8_t> ReadTableHeader(const std::wstring& path) {
  pagestore::VFileNG file(path.c_str());
  if (!file.Open(pagestore::VFileNG::ReadOnly, true, false)) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetUserHeaderLength()));
  if (!file.ReadUserHeader(bytes.data(), static_cast<int>(bytes.size()))) return {};
  return bytes;
}

// The libraries that fields, indexes, geometries and spatial references come from, a folder and a
// workspace over it.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(S_OK, libraries_.registered()); }
  std::wstring Wide(const std::string& text) const { return test_support::Widen(text); }
  // A table file object of the workspace, not yet created or opened.
  std::unique_ptr<StandardDatafile> Table(const wchar_t* file = L"a00000009.gdbtable") {
    return std::make_unique<StandardDatafile>(&workspace_, String(L"t"), String(file));
  }
  std::wstring PathOf(const wchar_t* file = L"a00000009.gdbtable") const {
    return Wide(folder_.path()) + L"/" + file;
  }

  test_support::RegisteredLibraries libraries_{"ovix_strataform", "ovix_objects", "ovix_xml",
                                               "ovix_geometry", "ovix_recordkit"};
  test_support::TempFolder folder_;
  FakeWorkspace workspace_{folder_.path()};
};

}  // namespace folderstore
