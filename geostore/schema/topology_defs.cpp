// The companion tables of a topology: its dirty areas and its point, line and polygon error tables.
// The name prefix and separator are allocated when geostore loads and freed when it unloads.
#include <geostore/system_table_defs.h>
#include <ids/geodatabase/features.h>

namespace geostore {

BSTR c_TopologyNamePrefix = nullptr;
BSTR c_TopologyNameSeparator = nullptr;

const TopoFieldDef c_topoDirtyAreasFields[3] = {
    {ovixFieldTypeOID, "ObjectID", VARIANT_FALSE, VARIANT_TRUE},
    {ovixFieldTypeInteger, "IsRetired", VARIANT_FALSE, VARIANT_TRUE},
    {ovixFieldTypeGeometry, "DirtyArea", VARIANT_FALSE, VARIANT_TRUE},
};
const int32_t c_topoDirtyAreasFieldCount = 3;

// The error columns, the same in the three error tables.
#define OVIX_TOPOLOGY_ERROR_COLUMNS                                         \
  {ovixFieldTypeOID, "ObjectID", VARIANT_FALSE, VARIANT_TRUE},              \
      {ovixFieldTypeInteger, "OriginClassID", VARIANT_FALSE, VARIANT_TRUE}, \
      {ovixFieldTypeInteger, "OriginID", VARIANT_TRUE, VARIANT_TRUE},       \
      {ovixFieldTypeInteger, "DestClassID", VARIANT_TRUE, VARIANT_TRUE},    \
      {ovixFieldTypeInteger, "DestID", VARIANT_TRUE, VARIANT_TRUE},         \
      {ovixFieldTypeInteger, "TopoRuleType", VARIANT_FALSE, VARIANT_TRUE},  \
      {ovixFieldTypeInteger, "TopoRuleID", VARIANT_FALSE, VARIANT_TRUE},    \
      {ovixFieldTypeGeometry, "Shape", VARIANT_FALSE, VARIANT_TRUE}, {      \
    ovixFieldTypeInteger, "IsException", VARIANT_FALSE, VARIANT_TRUE        \
  }

const TopoFieldDef c_topoPointErrorsFields[9] = {OVIX_TOPOLOGY_ERROR_COLUMNS};
const int32_t c_topoPointErrorsFieldCount = 9;
const TopoFieldDef c_topoLineErrorsFields[9] = {OVIX_TOPOLOGY_ERROR_COLUMNS};
const int32_t c_topoLineErrorsFieldCount = 9;
const TopoFieldDef c_topoPolyErrorsFields[9] = {OVIX_TOPOLOGY_ERROR_COLUMNS};
const int32_t c_topoPolyErrorsFieldCount = 9;

#undef OVIX_TOPOLOGY_ERROR_COLUMNS

TopoTableDef c_topoMetadataTables[4] = {};
const int32_t c_topoMetadataTableCount = 4;
const int32_t c_TopologyDefaultStringFieldLength = 128;

namespace {

void FreeText(BSTR& text) {
  SysFreeString(text);
  text = nullptr;
}

// Fills the definitions when geostore loads and frees the texts it allocated when it unloads.
struct TopologyDefinitions {
  TopologyDefinitions() {
    c_TopologyNamePrefix = SysAllocString(L"T_");
    c_TopologyNameSeparator = SysAllocString(L"_");
    c_topoMetadataTables[0] = {"DirtyAreas", c_topoDirtyAreasFields, c_topoDirtyAreasFieldCount,
                               ovixGeometryPolygon, CLSID_DirtyAreaFeature};
    c_topoMetadataTables[1] = {"PointErrors", c_topoPointErrorsFields, c_topoPointErrorsFieldCount,
                               ovixGeometryPoint, CLSID_TopologyErrorFeature};
    c_topoMetadataTables[2] = {"LineErrors", c_topoLineErrorsFields, c_topoLineErrorsFieldCount,
                               ovixGeometryPolyline, CLSID_TopologyErrorFeature};
    c_topoMetadataTables[3] = {"PolyErrors", c_topoPolyErrorsFields, c_topoPolyErrorsFieldCount,
                               ovixGeometryPolygon, CLSID_TopologyErrorFeature};
  }
  ~TopologyDefinitions() {
    FreeText(c_TopologyNameSeparator);
    FreeText(c_TopologyNamePrefix);
  }
};

const TopologyDefinitions s_topologyDefinitions;

}  // namespace

}  // namespace geostore
