// The file geodatabase's own system-table definitions and the lists of system tables by release.
#include "storage/fgdb_system_tables.h"

#include <geostore/geomodel_util.h>
#include <recordkitlib/system_table_names.h>

namespace folderstore {

using geostore::FieldDef;
using geostore::IndexDef;
using geostore::IndexFieldDef;
using geostore::TableDef;

namespace {

constexpr VARIANT_BOOL kNull = VARIANT_TRUE;
constexpr VARIANT_BOOL kNotNull = VARIANT_FALSE;
// The longest table name.
constexpr int32_t kMaxTable = 160;

// Both layouts share their first three columns; the older one adds DatasetGUID.
constexpr FieldDef s_fieldsSystemCatalog[] = {
    {recordkitlib::c_fnSystemCatalogID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnSystemCatalogName, ovixFieldTypeString, kMaxTable, kNotNull},
    {recordkitlib::c_fnSystemCatalogFileFormat, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnSystemCatalogDatasetGUID, ovixFieldTypeGUID, 0, kNotNull},
};
constexpr IndexFieldDef s_indexFieldsSystemCatalog[] = {
    {recordkitlib::c_fnSystemCatalogName, true}};
constexpr IndexDef s_indicesSystemCatalog[] = {
    {L"TablesByName", true, false, 1, s_indexFieldsSystemCatalog}};

constexpr FieldDef s_fieldsDBTune[] = {
    {L"Keyword", ovixFieldTypeString, 32, kNotNull},
    {L"ParameterName", ovixFieldTypeString, 32, kNotNull},
    {L"ConfigString", ovixFieldTypeString, 2048, kNull},
};

constexpr FieldDef s_fieldsSpatialRefs[] = {
    {L"ID", ovixFieldTypeOID, 0, kNotNull},
    {L"SRTEXT", ovixFieldTypeString, 2048, kNotNull},
    {L"FalseX", ovixFieldTypeDouble, 0, kNull},
    {L"FalseY", ovixFieldTypeDouble, 0, kNull},
    {L"XYUnits", ovixFieldTypeDouble, 0, kNull},
    {L"FalseZ", ovixFieldTypeDouble, 0, kNull},
    {L"ZUnits", ovixFieldTypeDouble, 0, kNull},
    {L"FalseM", ovixFieldTypeDouble, 0, kNull},
    {L"MUnits", ovixFieldTypeDouble, 0, kNull},
    {L"XYTolerance", ovixFieldTypeDouble, 0, kNull},
    {L"ZTolerance", ovixFieldTypeDouble, 0, kNull},
    {L"MTolerance", ovixFieldTypeDouble, 0, kNull},
};

constexpr Release k220 = {2, 2, 0};
constexpr Release k230 = {2, 3, 0};
constexpr Release k24m2 = {2, 4, -2};
constexpr Release k30m1 = {3, 0, -1};
constexpr Release kNever = {999, 0, 0};

}  // namespace

const TableDef s_tblSystemCatalog92 = {recordkitlib::c_tnSystemCatalog, s_fieldsSystemCatalog, 4,
                                       s_indicesSystemCatalog, 1};
const TableDef s_tblSystemCatalog10 = {recordkitlib::c_tnSystemCatalog, s_fieldsSystemCatalog, 3,
                                       s_indicesSystemCatalog, 1};
const TableDef s_tblDBTune = {recordkitlib::c_tnDBTune, s_fieldsDBTune, 3, nullptr, 0};
const TableDef s_tblSpatialRefs = {recordkitlib::c_tnSpatialRefs, s_fieldsSpatialRefs, 12, nullptr,
                                   0};

const SystemTableEntry fgdbSystemTables[kFgdbSystemTableCount] = {
    {&s_tblSystemCatalog92, k220, k30m1, false},
    {&s_tblSystemCatalog10, k30m1, kNever, false},
    {&s_tblDBTune, k220, kNever, false},
    {&s_tblSpatialRefs, k220, kNever, false},
};

const SystemTableEntry gdbSystemTables[kGdbSystemTableCount] = {
    {&geostore::s_tblCatalogItems, k24m2, kNever, false},
    {&geostore::s_tblCatalogRelationships, k24m2, kNever, false},
    {&geostore::s_tblCatalogRelationshipTypes, k24m2, kNever, false},
    {&geostore::s_tblCatalogItemTypes, k24m2, kNever, false},
    {&geostore::s_tblReplicaLog, k230, kNever, true},
};

const SystemTableEntry gdbLegacySystemTables[kGdbLegacySystemTableCount] = {
    {&geostore::s_tblRelease, k220, k24m2, false},
    {&geostore::s_tblFeatureDatasets, k220, k24m2, false},
    {&geostore::s_tblObjectClasses, k220, k24m2, false},
    {&geostore::s_tblFeatureClasses, k220, k24m2, false},
    {&geostore::s_tblFieldInfo, k220, k24m2, false},
    {&geostore::s_tblRelationshipClasses, k220, k24m2, true},
    {&geostore::s_tblGeomNetworks, k220, k24m2, true},
    {&geostore::s_tblNetworks, k220, k24m2, true},
    {&geostore::s_tblNetClasses, k220, k24m2, true},
    {&geostore::s_tblNetWeights, k220, k24m2, true},
    {&geostore::s_tblNetWeightAsocs, k220, k24m2, true},
    {&geostore::s_tblValidationRules, k220, k24m2, true},
    {&geostore::s_tblAttributeRules, k220, k24m2, true},
    {&geostore::s_tblRelationshipRules, k220, k24m2, true},
    {&geostore::s_tblEdgeConnRules, k220, k24m2, true},
    {&geostore::s_tblJnConnRules, k220, k24m2, true},
    {&geostore::s_tblTopologies, k220, k24m2, true},
    {&geostore::s_tblTopologyRules, k220, k24m2, true},
    {&geostore::s_tblTopologyClasses, k220, k24m2, true},
    {&geostore::s_tblDefaultValues, k220, k24m2, true},
    {&geostore::s_tblSubtypes, k220, k24m2, true},
    {&geostore::s_tblDomains, k220, k24m2, true},
    {&geostore::s_tblRangeDomains, k220, k24m2, true},
    {&geostore::s_tblCodedValueDomains, k220, k24m2, true},
    {&geostore::s_tblUserMetadata, k220, k24m2, true},
    {&geostore::s_tblExtensions, k220, k24m2, true},
    {&geostore::s_tblAnnoSymbols, k220, k24m2, true},
    {&geostore::s_tblReplicas, k220, k24m2, true},
    {&geostore::s_tblReplicasEx, k220, k24m2, true},
    {&geostore::s_tblReplicaDatasets, k220, k24m2, true},
    {&geostore::s_tblToolboxes, k220, k24m2, true},
    {&geostore::s_tblRasterCatalogs, k220, k24m2, true},
    {&geostore::s_tblExtensionDatasets, k220, k24m2, true},
    {&geostore::s_tblReplicaLog, k230, kNever, true},
};

bool IsAtOrAbove(const Release& release, const Release& reference) {
  VARIANT_BOOL result = VARIANT_FALSE;
  geostore::GeomodelUtil::IsAtOrAboveRelease(release.major, release.minor, release.bugfix,
                                             reference.major, reference.minor, reference.bugfix,
                                             &result);
  return result != VARIANT_FALSE;
}

bool SystemTableEntry::BelongsTo(const Release& release) const {
  return IsAtOrAbove(release, from) && !IsAtOrAbove(release, until);
}

}  // namespace folderstore
