// The system-table definitions: every definition's name, columns and indexes, and the companion
// definitions of network datasets and topologies.
#include <geostore/system_table_defs.h>
#include <gtest/gtest.h>
#include <ids/geodatabase/features.h>
#include <ids/geodatabase/rows.h>
#include <recordkitlib/system_table_names.h>

#include <cwchar>
#include <set>
#include <string>

namespace geostore {

namespace {

struct Expected {
  const TableDef* definition;
  const wchar_t* name;
  int32_t fieldCount;
  int32_t indexCount;
};

const Expected kDefinitions[] = {
    {&s_tblRelease, L"GDB_Release", 3, 0},
    {&s_tblReleaseInfo, L"GDB_ReleaseInfo", 3, 0},
    {&s_tblFeatureDatasets, L"GDB_FeatureDataset", 5, 2},
    {&s_tblObjectClasses, L"GDB_ObjectClasses", 11, 3},
    {&s_tblFeatureClasses, L"GDB_FeatureClasses", 6, 3},
    {&s_tblFieldInfo, L"GDB_FieldInfo", 10, 2},
    {&s_tblRelationshipClasses, L"GDB_RelClasses", 17, 1},
    {&s_tblUserMetadata, L"GDB_UserMetadata", 6, 1},
    {&s_tblExtensions, L"GDB_Extensions", 3, 2},
    {&s_tblExtensionDatasets, L"GDB_ExtensionDatasets", 7, 1},
    {&s_tblRasterCatalogs, L"GDB_RasterCatalogs", 3, 1},
    {&s_tblToolboxes, L"GDB_Toolboxes", 8, 1},
    {&s_tblToolboxes90, L"GDB_Toolboxes", 7, 1},
    {&s_tblAnnoSymbols, L"GDB_AnnoSymbols", 2, 0},
    {&s_tblDomains, L"GDB_Domains", 8, 1},
    {&s_tblCodedValueDomains, L"GDB_CodedDomains", 2, 1},
    {&s_tblRangeDomains, L"GDB_RangeDomains", 3, 1},
    {&s_tblSubtypes, L"GDB_Subtypes", 4, 1},
    {&s_tblDefaultValues, L"GDB_DefaultValues", 5, 1},
    {&s_tblValidationRules, L"GDB_ValidRules", 5, 0},
    {&s_tblAttributeRules, L"GDB_AttrRules", 4, 1},
    {&s_tblRelationshipRules, L"GDB_RelRules", 7, 1},
    {&s_tblEdgeConnRules, L"GDB_EdgeConnRules", 6, 1},
    {&s_tblJnConnRules, L"GDB_JnConnRules", 10, 1},
    {&s_tblGeomNetworks, L"GDB_GeomNetworks", 6, 1},
    {&s_tblNetworks, L"GDB_Networks", 7, 1},
    {&s_tblNetClasses, L"GDB_NetClasses", 5, 0},
    {&s_tblNetWeights, L"GDB_NetWeights", 7, 1},
    {&s_tblNetWeightAsocs, L"GDB_NetWeightAsocs", 4, 0},
    {&s_tblNetDatasets, L"GDB_NetDatasets", 6, 1},
    {&s_tblTopologies, L"GDB_Topologies", 6, 3},
    {&s_tblTopologyClasses, L"GDB_TopoClasses", 6, 2},
    {&s_tblTopologyRules, L"GDB_TopoRules", 10, 2},
    {&s_tblReplicas, L"GDB_Replicas", 10, 1},
    {&s_tblReplicasEx, L"GDB_ReplicasEx", 4, 0},
    {&s_tblReplicaDatasets, L"GDB_ReplicaDatasets", 6, 1},
    {&s_tblReplicaLog, L"GDB_ReplicaLog", 8, 2},
    {&s_tblTerrains, L"GDB_Terrains", 27, 0},
    {&s_tblTerrainClasses, L"GDB_TerrainClasses", 16, 0},
    {&s_tblTerrainZTolerances, L"GDB_TerrainZTolerances", 6, 0},
    {&s_tblCatalogItems, L"GDB_Items", 17, 3},
    {&s_tblCatalogItemTypes, L"GDB_ItemTypes", 4, 3},
    {&s_tblCatalogRelationships, L"GDB_ItemRelationships", 7, 4},
    {&s_tblCatalogRelationshipTypes, L"GDB_ItemRelationshipTypes", 8, 6},
};

const FieldDef* FindField(const TableDef& table, const wchar_t* name) {
  for (int32_t i = 0; i < table.fieldCount; ++i) {
    if (std::wcscmp(table.fields[i].name, name) == 0) return &table.fields[i];
  }
  return nullptr;
}

TEST(SystemTableDefs, EveryDefinitionHasItsNameColumnsAndIndexes) {
  ASSERT_EQ(std::size(kDefinitions), 44u);
  std::set<const TableDef*> distinct;
  for (const Expected& expected : kDefinitions) {
    const TableDef& table = *expected.definition;
    SCOPED_TRACE(testing::Message()
                 << std::wstring(expected.name).size() << " "
                 << std::string(expected.name, expected.name + std::wcslen(expected.name)));
    distinct.insert(&table);
    EXPECT_STREQ(table.name, expected.name);
    EXPECT_EQ(table.fieldCount, expected.fieldCount);
    EXPECT_EQ(table.indexCount, expected.indexCount);
    EXPECT_EQ(table.indexes == nullptr, table.indexCount == 0);
    std::set<std::wstring> columns;
    for (int32_t i = 0; i < table.fieldCount; ++i) {
      const FieldDef& field = table.fields[i];
      EXPECT_TRUE(columns.insert(field.name).second) << "column listed twice";
      if (field.type == ovixFieldTypeString) {
        const std::set<int32_t> lengths = {32, 38, 64, 160, 255, 1800, 4096};
        EXPECT_TRUE(lengths.count(field.length)) << field.length;
      } else {
        EXPECT_EQ(field.length, 0);
      }
      if (field.type == ovixFieldTypeOID) {
        EXPECT_EQ(field.isNullable, VARIANT_FALSE);
      }
      EXPECT_TRUE(field.isNullable == VARIANT_TRUE || field.isNullable == VARIANT_FALSE);
    }
    // Every indexed column is one of the table's columns, ascending.
    for (int32_t i = 0; i < table.indexCount; ++i) {
      const IndexDef& index = table.indexes[i];
      ASSERT_GT(index.fieldCount, 0);
      for (int32_t k = 0; k < index.fieldCount; ++k) {
        EXPECT_NE(FindField(table, index.fields[k].name), nullptr);
        EXPECT_TRUE(index.fields[k].isAscending);
      }
    }
  }
  EXPECT_EQ(distinct.size(), 44u);
}

TEST(SystemTableDefs, ReleaseTablesShareOneColumnArray) {
  EXPECT_EQ(s_tblRelease.fields, s_tblReleaseInfo.fields);
  EXPECT_STREQ(s_tblRelease.fields[0].name, L"Major");
  EXPECT_STREQ(s_tblRelease.fields[2].name, L"Bugfix");
}

TEST(SystemTableDefs, ToolboxesHasTwoLayoutsBothIndexedByName) {
  EXPECT_EQ(s_tblToolboxes.fieldCount, 8);
  EXPECT_STREQ(s_tblToolboxes.fields[4].name, L"DisplayName");
  EXPECT_EQ(s_tblToolboxes90.fieldCount, 7);
  EXPECT_EQ(FindField(s_tblToolboxes90, L"DisplayName"), nullptr);
  for (const TableDef* table : {&s_tblToolboxes, &s_tblToolboxes90}) {
    ASSERT_EQ(table->indexCount, 1);
    EXPECT_STREQ(table->indexes[0].name, L"ToolboxesByName");
    EXPECT_TRUE(table->indexes[0].isUnique);
    ASSERT_EQ(table->indexes[0].fieldCount, 1);
    EXPECT_STREQ(table->indexes[0].fields[0].name, L"Name");
  }
}

TEST(SystemTableDefs, NamesThatDifferFromTheirKeys) {
  EXPECT_STREQ(s_tblFeatureDatasets.name, L"GDB_FeatureDataset");
  EXPECT_STREQ(recordkitlib::c_tnFeatureDatasets, L"GDB_FeatureDataset");
  ASSERT_EQ(s_tblReplicaDatasets.indexCount, 1);
  EXPECT_STREQ(s_tblReplicaDatasets.indexes[0].name, L"ReplicasById");
  EXPECT_FALSE(s_tblReplicaDatasets.indexes[0].isUnique);
  EXPECT_STREQ(s_tblReplicaDatasets.indexes[0].fields[0].name, L"ReplicaID");
}

TEST(SystemTableDefs, ItemCatalogTablesKeyTheirRowsByObjectIDAndUUID) {
  struct Case {
    const TableDef* table;
    ovixFieldType uuidType;
  };
  const Case cases[] = {{&s_tblCatalogItems, ovixFieldTypeGlobalID},
                        {&s_tblCatalogRelationships, ovixFieldTypeGlobalID},
                        {&s_tblCatalogItemTypes, ovixFieldTypeGUID},
                        {&s_tblCatalogRelationshipTypes, ovixFieldTypeGUID}};
  for (const Case& c : cases) {
    EXPECT_STREQ(c.table->fields[0].name, L"ObjectID");
    EXPECT_EQ(c.table->fields[0].type, ovixFieldTypeOID);
    const FieldDef* uuid = FindField(*c.table, L"UUID");
    ASSERT_NE(uuid, nullptr);
    EXPECT_EQ(uuid->type, c.uuidType);
  }
  // Only GDB_Items has a geometry column among the system tables.
  int geometryTables = 0;
  for (const Expected& expected : kDefinitions) {
    for (int32_t i = 0; i < expected.definition->fieldCount; ++i)
      geometryTables += expected.definition->fields[i].type == ovixFieldTypeGeometry;
  }
  EXPECT_EQ(geometryTables, 1);
  EXPECT_EQ(s_tblCatalogItems.fields[16].type, ovixFieldTypeGeometry);
}

TEST(SystemTableDefs, TablesNamedByConstantsTakeTheConstantsValues) {
  EXPECT_STREQ(s_tblExtensionDatasets.name, recordkitlib::c_tnExtensionDatasets);
  EXPECT_STREQ(s_tblNetClasses.name, recordkitlib::c_tnNetClasses);
  EXPECT_STREQ(s_tblNetWeightAsocs.name, recordkitlib::c_tnNetWeightAsocs);
  EXPECT_STREQ(s_tblExtensionDatasets.fields[3].name, recordkitlib::c_fnExtensionDatasetsName);
  EXPECT_STREQ(s_tblNetWeightAsocs.fields[2].name, recordkitlib::c_fnNetWeightAsocsTableName);
  EXPECT_STREQ(s_tblObjectClasses.indexes[0].fields[0].name, recordkitlib::c_fnObjectClassesName);
}

TEST(NetworkDatasetDefs, CompanionTablesAndWeightsAreFilledAtLoad) {
  EXPECT_STREQ(c_NDNamePrefix, L"ND_");
  EXPECT_STREQ(c_NDNameSeparator, L"_");
  ASSERT_EQ(c_NDMetadataTableCount, 2);
  EXPECT_STREQ(c_NDMetadataTables[0].name, "DirtyAreas");
  EXPECT_EQ(c_NDMetadataTables[0].geometryType, ovixGeometryPolygon);
  EXPECT_EQ(c_NDMetadataTables[0].clsid, CLSID_DirtyAreaFeature);
  EXPECT_STREQ(c_NDMetadataTables[1].name, "DirtyObjects");
  EXPECT_EQ(c_NDMetadataTables[1].geometryType, ovixGeometryNull);
  EXPECT_EQ(c_NDMetadataTables[1].clsid, CLSID_Object);
  ASSERT_EQ(c_NDMetadataTables[1].fieldCount, 4);
  EXPECT_STREQ(c_NDMetadataTables[1].fields[2].name, L"OID");
  EXPECT_EQ(SysStringLen(c_NDMetadataTables[1].fields[3].name), 10u);  // "UpdateType"
  EXPECT_EQ(c_NDMetadataTables[1].fields[3].type, ovixFieldTypeSmallInteger);
  for (const NDFieldDef& field : c_NDDirtyAreasFields) {
    EXPECT_EQ(field.firstFlag, VARIANT_FALSE);
    EXPECT_EQ(field.secondFlag, VARIANT_TRUE);
    EXPECT_EQ(field.extraValue, 0);
  }
  ASSERT_EQ(c_NDSystemWeightTableCount, 27);
  EXPECT_STREQ(c_NDSystemWeightTables[2].name, "JcnZ");
  EXPECT_EQ(c_NDSystemWeightTables[2].elementKind, 2);
  EXPECT_EQ(c_NDSystemWeightTables[7].weightType, 5);
  EXPECT_EQ(c_NDSystemWeightTables[12].weightType, 3);
  EXPECT_STREQ(c_NDSystemWeightTables[26].name, "EdgeAgainstSaturdayProfileID");
  EXPECT_EQ(c_NDSystemWeightTables[26].weightType, 2);
}

TEST(TopologyDefs, ErrorTablesShareTheirColumnsAndDifferByGeometry) {
  EXPECT_STREQ(c_TopologyNamePrefix, L"T_");
  ASSERT_EQ(c_topoMetadataTableCount, 4);
  const ovixGeometryType types[] = {ovixGeometryPolygon, ovixGeometryPoint, ovixGeometryPolyline,
                                    ovixGeometryPolygon};
  const char* names[] = {"DirtyAreas", "PointErrors", "LineErrors", "PolyErrors"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(c_topoMetadataTables[i].name, names[i]);
    EXPECT_EQ(c_topoMetadataTables[i].geometryType, types[i]);
    EXPECT_EQ(c_topoMetadataTables[i].clsid,
              i == 0 ? CLSID_DirtyAreaFeature : CLSID_TopologyErrorFeature);
  }
  for (int i = 0; i < 9; ++i) {
    const TopoFieldDef& field = c_topoLineErrorsFields[i];
    EXPECT_STREQ(field.name, c_topoPointErrorsFields[i].name);
    const std::string name = field.name;
    const bool flagged = name == "OriginID" || name == "DestClassID" || name == "DestID";
    EXPECT_EQ(field.firstFlag, flagged ? VARIANT_TRUE : VARIANT_FALSE) << name;
    EXPECT_EQ(field.secondFlag, VARIANT_TRUE);
  }
}

}  // namespace

}  // namespace geostore
