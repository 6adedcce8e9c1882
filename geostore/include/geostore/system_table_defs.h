// The constant descriptions of the geodatabase system tables (TableDef with its columns and
// indexes), from which a store creates each system table, and the descriptions of the companion
// tables of network datasets and topologies. Everything here is constant data of geostore that
// lives as long as the library; callers receive pointers and never free anything.
#pragma once
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geometry/geometry.h>
#include <platform/api.h>
#include <platform/guid.h>
#include <platform/oleauto.h>

#include <cstdint>

namespace geostore {

// One column: its name, type, character length (0 for every type but String) and whether it
// accepts null (VARIANT_TRUE) or not (0).
struct FieldDef {
  const wchar_t* name;
  ovixFieldType type;
  int32_t length;
  VARIANT_BOOL isNullable;
};

// One indexed column, named as the table's column; every definition's columns are ascending.
struct IndexFieldDef {
  const wchar_t* name;
  bool isAscending;
};

// One index: its name (used unchanged when the index is created), uniqueness, a second flag kept
// for the libraries that receive these definitions (nothing here reads it) and its columns in key
// order.
struct IndexDef {
  const wchar_t* name;
  bool isUnique;
  bool secondFlag;
  int32_t fieldCount;
  const IndexFieldDef* fields;
};

// One system table: its unqualified name, its columns in creation order and its indexes (null and 0
// when it has none).
struct TableDef {
  const wchar_t* name;
  const FieldDef* fields;
  int32_t fieldCount;
  const IndexDef* indexes;
  int32_t indexCount;
};

OVIX_EXPORT extern const TableDef s_tblRelease;                   // GDB_Release
OVIX_EXPORT extern const TableDef s_tblReleaseInfo;               // GDB_ReleaseInfo
OVIX_EXPORT extern const TableDef s_tblFeatureDatasets;           // GDB_FeatureDataset
OVIX_EXPORT extern const TableDef s_tblObjectClasses;             // GDB_ObjectClasses
OVIX_EXPORT extern const TableDef s_tblFeatureClasses;            // GDB_FeatureClasses
OVIX_EXPORT extern const TableDef s_tblFieldInfo;                 // GDB_FieldInfo
OVIX_EXPORT extern const TableDef s_tblRelationshipClasses;       // GDB_RelClasses
OVIX_EXPORT extern const TableDef s_tblUserMetadata;              // GDB_UserMetadata
OVIX_EXPORT extern const TableDef s_tblExtensions;                // GDB_Extensions
OVIX_EXPORT extern const TableDef s_tblExtensionDatasets;         // GDB_ExtensionDatasets
OVIX_EXPORT extern const TableDef s_tblRasterCatalogs;            // GDB_RasterCatalogs
OVIX_EXPORT extern const TableDef s_tblToolboxes;                 // GDB_Toolboxes
OVIX_EXPORT extern const TableDef s_tblToolboxes90;               // GDB_Toolboxes
OVIX_EXPORT extern const TableDef s_tblAnnoSymbols;               // GDB_AnnoSymbols
OVIX_EXPORT extern const TableDef s_tblDomains;                   // GDB_Domains
OVIX_EXPORT extern const TableDef s_tblCodedValueDomains;         // GDB_CodedDomains
OVIX_EXPORT extern const TableDef s_tblRangeDomains;              // GDB_RangeDomains
OVIX_EXPORT extern const TableDef s_tblSubtypes;                  // GDB_Subtypes
OVIX_EXPORT extern const TableDef s_tblDefaultValues;             // GDB_DefaultValues
OVIX_EXPORT extern const TableDef s_tblValidationRules;           // GDB_ValidRules
OVIX_EXPORT extern const TableDef s_tblAttributeRules;            // GDB_AttrRules
OVIX_EXPORT extern const TableDef s_tblRelationshipRules;         // GDB_RelRules
OVIX_EXPORT extern const TableDef s_tblEdgeConnRules;             // GDB_EdgeConnRules
OVIX_EXPORT extern const TableDef s_tblJnConnRules;               // GDB_JnConnRules
OVIX_EXPORT extern const TableDef s_tblGeomNetworks;              // GDB_GeomNetworks
OVIX_EXPORT extern const TableDef s_tblNetworks;                  // GDB_Networks
OVIX_EXPORT extern const TableDef s_tblNetClasses;                // GDB_NetClasses
OVIX_EXPORT extern const TableDef s_tblNetWeights;                // GDB_NetWeights
OVIX_EXPORT extern const TableDef s_tblNetWeightAsocs;            // GDB_NetWeightAsocs
OVIX_EXPORT extern const TableDef s_tblNetDatasets;               // GDB_NetDatasets
OVIX_EXPORT extern const TableDef s_tblTopologies;                // GDB_Topologies
OVIX_EXPORT extern const TableDef s_tblTopologyClasses;           // GDB_TopoClasses
OVIX_EXPORT extern const TableDef s_tblTopologyRules;             // GDB_TopoRules
OVIX_EXPORT extern const TableDef s_tblReplicas;                  // GDB_Replicas
OVIX_EXPORT extern const TableDef s_tblReplicasEx;                // GDB_ReplicasEx
OVIX_EXPORT extern const TableDef s_tblReplicaDatasets;           // GDB_ReplicaDatasets
OVIX_EXPORT extern const TableDef s_tblReplicaLog;                // GDB_ReplicaLog
OVIX_EXPORT extern const TableDef s_tblTerrains;                  // GDB_Terrains
OVIX_EXPORT extern const TableDef s_tblTerrainClasses;            // GDB_TerrainClasses
OVIX_EXPORT extern const TableDef s_tblTerrainZTolerances;        // GDB_TerrainZTolerances
OVIX_EXPORT extern const TableDef s_tblCatalogItems;              // GDB_Items
OVIX_EXPORT extern const TableDef s_tblCatalogItemTypes;          // GDB_ItemTypes
OVIX_EXPORT extern const TableDef s_tblCatalogRelationships;      // GDB_ItemRelationships
OVIX_EXPORT extern const TableDef s_tblCatalogRelationshipTypes;  // GDB_ItemRelationshipTypes

// A column of a network dataset's companion table; the name is allocated when geostore loads and
// freed when it unloads.
struct NDFieldDef {
  ovixFieldType type;
  BSTR name;
  VARIANT_BOOL firstFlag;
  VARIANT_BOOL secondFlag;
  int32_t extraValue;
};

// A companion table of a network dataset: its name without prefix, ID and separator, its columns,
// the shape type of its features (0 for none) and the class of its rows.
struct NDTableDef {
  const char* name;
  const NDFieldDef* fields;
  int32_t fieldCount;
  ovixGeometryType geometryType;
  GUID clsid;
};

// A built-in weight of a network dataset: its name, the kind of elements it weighs (2 junctions,
// 4 edges), its value type code and a third value; the network weight object gives them meaning.
struct NDSystemWeightDef {
  const char* name;
  int32_t elementKind;
  int32_t weightType;
  int32_t thirdValue;
};

// A column of a topology's companion table.
struct TopoFieldDef {
  ovixFieldType type;
  const char* name;
  VARIANT_BOOL firstFlag;
  VARIANT_BOOL secondFlag;
};

// A companion table of a topology, named by the prefix, the topology's ID, the separator and this
// name ("%s%d%s%s").
struct TopoTableDef {
  const char* name;
  const TopoFieldDef* fields;
  int32_t fieldCount;
  ovixGeometryType geometryType;
  GUID clsid;
};

// Network datasets: the name prefix "ND_" and separator "_" (allocated at load), the two companion
// tables (dirty areas, dirty objects) and the 27 built-in weights.
OVIX_EXPORT extern BSTR c_NDNamePrefix;
OVIX_EXPORT extern BSTR c_NDNameSeparator;
OVIX_EXPORT extern NDFieldDef c_NDDirtyAreasFields[3];
OVIX_EXPORT extern const int32_t c_NDDirtyAreasFieldCount;
OVIX_EXPORT extern NDFieldDef c_NDDirtyObjectFields[4];
OVIX_EXPORT extern const int32_t c_NDDirtyObjectFieldCount;
OVIX_EXPORT extern NDTableDef c_NDMetadataTables[2];
OVIX_EXPORT extern const int32_t c_NDMetadataTableCount;
OVIX_EXPORT extern NDSystemWeightDef c_NDSystemWeightTables[27];
OVIX_EXPORT extern const int32_t c_NDSystemWeightTableCount;
OVIX_EXPORT extern const int32_t c_NDFirstSchemaGeneration;
OVIX_EXPORT extern const int32_t c_NDSecondSchemaGeneration;
OVIX_EXPORT extern const int32_t c_NDThirdSchemaGeneration;
OVIX_EXPORT extern const int32_t c_NDDefaultStringFieldLength;

// Topologies: the name prefix "T_" and separator "_" (allocated at load) and the four companion
// tables (dirty areas; point, line and polygon errors), in this order.
OVIX_EXPORT extern BSTR c_TopologyNamePrefix;
OVIX_EXPORT extern BSTR c_TopologyNameSeparator;
OVIX_EXPORT extern const TopoFieldDef c_topoDirtyAreasFields[3];
OVIX_EXPORT extern const int32_t c_topoDirtyAreasFieldCount;
OVIX_EXPORT extern const TopoFieldDef c_topoPointErrorsFields[9];
OVIX_EXPORT extern const int32_t c_topoPointErrorsFieldCount;
OVIX_EXPORT extern const TopoFieldDef c_topoLineErrorsFields[9];
OVIX_EXPORT extern const int32_t c_topoLineErrorsFieldCount;
OVIX_EXPORT extern const TopoFieldDef c_topoPolyErrorsFields[9];
OVIX_EXPORT extern const int32_t c_topoPolyErrorsFieldCount;
OVIX_EXPORT extern TopoTableDef c_topoMetadataTables[4];
OVIX_EXPORT extern const int32_t c_topoMetadataTableCount;
OVIX_EXPORT extern const int32_t c_TopologyDefaultStringFieldLength;

}  // namespace geostore
