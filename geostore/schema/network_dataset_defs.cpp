// The companion tables of a network dataset and its built-in weights. The column names and the
// name prefix and separator are allocated when geostore loads and freed when it unloads.
#include <geostore/system_table_defs.h>
#include <ids/geodatabase/features.h>
#include <ids/geodatabase/rows.h>

namespace geostore {

BSTR c_NDNamePrefix = nullptr;
BSTR c_NDNameSeparator = nullptr;

// Every column: first flag 0, second flag -1, extra value 0; the names are filled at load.
NDFieldDef c_NDDirtyAreasFields[3] = {
    {ovixFieldTypeOID, nullptr, VARIANT_FALSE, VARIANT_TRUE, 0},
    {ovixFieldTypeInteger, nullptr, VARIANT_FALSE, VARIANT_TRUE, 0},
    {ovixFieldTypeGeometry, nullptr, VARIANT_FALSE, VARIANT_TRUE, 0},
};
const int32_t c_NDDirtyAreasFieldCount = 3;

NDFieldDef c_NDDirtyObjectFields[4] = {
    {ovixFieldTypeOID, nullptr, VARIANT_FALSE, VARIANT_TRUE, 0},
    {ovixFieldTypeInteger, nullptr, VARIANT_FALSE, VARIANT_TRUE, 0},
    {ovixFieldTypeInteger, nullptr, VARIANT_FALSE, VARIANT_TRUE, 0},
    {ovixFieldTypeSmallInteger, nullptr, VARIANT_FALSE, VARIANT_TRUE, 0},
};
const int32_t c_NDDirtyObjectFieldCount = 4;

NDTableDef c_NDMetadataTables[2] = {};
const int32_t c_NDMetadataTableCount = 2;

NDSystemWeightDef c_NDSystemWeightTables[27] = {};
const int32_t c_NDSystemWeightTableCount = 27;

const int32_t c_NDFirstSchemaGeneration = 1;
const int32_t c_NDSecondSchemaGeneration = 2;
const int32_t c_NDThirdSchemaGeneration = 3;
const int32_t c_NDDefaultStringFieldLength = 128;

namespace {

constexpr const char* kDirtyAreasNames[] = {"ObjectID", "IsRetired", "DirtyArea"};
constexpr const char* kDirtyObjectNames[] = {"ObjectID", "ClassID", "OID", "UpdateType"};

constexpr NDSystemWeightDef kWeights[27] = {
    {"JcnX", 2, 4, 0},
    {"JcnY", 2, 4, 0},
    {"JcnZ", 2, 4, 0},
    {"EdgeFromPosition", 4, 4, 0},
    {"EdgeToPosition", 4, 4, 0},
    {"EdgeFromAzimuth", 4, 4, 0},
    {"EdgeToAzimuth", 4, 4, 0},
    {"EdgeIsHyperedge", 4, 5, 0},
    {"EdgeCoveringHyperedge", 4, 2, 0},
    {"EdgeNextSibling", 4, 2, 0},
    {"EdgeFirstChild", 4, 2, 0},
    {"EdgeAlongBaseTravelMinutes", 4, 3, 0},
    {"EdgeAgainstBaseTravelMinutes", 4, 3, 0},
    {"EdgeAlongSundayProfileID", 4, 2, 0},
    {"EdgeAgainstSundayProfileID", 4, 2, 0},
    {"EdgeAlongMondayProfileID", 4, 2, 0},
    {"EdgeAgainstMondayProfileID", 4, 2, 0},
    {"EdgeAlongTuesdayProfileID", 4, 2, 0},
    {"EdgeAgainstTuesdayProfileID", 4, 2, 0},
    {"EdgeAlongWednesdayProfileID", 4, 2, 0},
    {"EdgeAgainstWednesdayProfileID", 4, 2, 0},
    {"EdgeAlongThursdayProfileID", 4, 2, 0},
    {"EdgeAgainstThursdayProfileID", 4, 2, 0},
    {"EdgeAlongFridayProfileID", 4, 2, 0},
    {"EdgeAgainstFridayProfileID", 4, 2, 0},
    {"EdgeAlongSaturdayProfileID", 4, 2, 0},
    {"EdgeAgainstSaturdayProfileID", 4, 2, 0},
};

// A BSTR of an 8-bit literal.
BSTR Allocate(const char* text) {
  wchar_t wide[64] = {};
  for (int i = 0; text[i] && i < 63; ++i) wide[i] = static_cast<unsigned char>(text[i]);
  return SysAllocString(wide);
}

template <size_t N>
void FreeNames(NDFieldDef (&fields)[N]) {
  for (size_t i = N; i-- > 0;) {
    if (!fields[i].name) continue;
    SysFreeString(fields[i].name);
    fields[i].name = nullptr;
  }
}

void FreeText(BSTR& text) {
  SysFreeString(text);
  text = nullptr;
}

// Fills the definitions when geostore loads and frees what it allocated when it unloads, in the
// reverse order.
struct NetworkDatasetDefinitions {
  NetworkDatasetDefinitions() {
    c_NDNamePrefix = SysAllocString(L"ND_");
    c_NDNameSeparator = SysAllocString(L"_");
    for (int i = 0; i < c_NDDirtyAreasFieldCount; ++i)
      c_NDDirtyAreasFields[i].name = Allocate(kDirtyAreasNames[i]);
    for (int i = 0; i < c_NDDirtyObjectFieldCount; ++i)
      c_NDDirtyObjectFields[i].name = Allocate(kDirtyObjectNames[i]);
    c_NDMetadataTables[0] = {"DirtyAreas", c_NDDirtyAreasFields, c_NDDirtyAreasFieldCount,
                             ovixGeometryPolygon, CLSID_DirtyAreaFeature};
    c_NDMetadataTables[1] = {"DirtyObjects", c_NDDirtyObjectFields, c_NDDirtyObjectFieldCount,
                             ovixGeometryNull, CLSID_Object};
    for (int i = 0; i < c_NDSystemWeightTableCount; ++i) c_NDSystemWeightTables[i] = kWeights[i];
  }
  ~NetworkDatasetDefinitions() {
    FreeNames(c_NDDirtyObjectFields);
    FreeNames(c_NDDirtyAreasFields);
    FreeText(c_NDNameSeparator);
    FreeText(c_NDNamePrefix);
  }
};

const NetworkDatasetDefinitions s_networkDatasetDefinitions;

}  // namespace

}  // namespace geostore
