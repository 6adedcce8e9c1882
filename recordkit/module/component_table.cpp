// recordkit's component table: its 86 classes in table order. Classes that later subsystems build
// stand in as placeholders until then. The factories are made when the library loads; the table
// holds one reference on each, released when the library is unloaded.
#include <ids/geodatabase/serializers.h>
#include <ids/strataform/categories.h>
#include <ids/strataform/type_library.h>

#include <framework/component_table.h>

#include "attachments/attachment.h"
#include "attachments/attachment_data.h"
#include "attachments/attachment_manager.h"
#include "attachments/attachment_info.h"
#include "collections/recordkit_collections.h"
#include "errors/fdo_error_manager.h"
#include "errors/geodatabase_els.h"
#include "errors/geodatabase_error.h"
#include "events/event_helpers.h"
#include "fields/class_descriptions.h"
#include "fields/data_types.h"
#include "fields/field.h"
#include "fields/field_set.h"
#include "fields/geometry_def.h"
#include "filters/enum_feature_geometry.h"
#include "filters/geometry_result_options.h"
#include "filters/query_filter.h"
#include "filters/spatial_filter.h"
#include "filters/xml_filter_def.h"
#include "gridsize/geometry_server.h"
#include "gridsize/grid_size_calculator.h"
#include "idsets/fid_set.h"
#include "idsets/indexed_fid_sets.h"
#include "idsets/indexed_id_mapping.h"
#include "idsets/indexed_object_set.h"
#include "idsets/record_number_set.h"
#include "indexes/index.h"
#include "indexes/index_set.h"
#include "module/row_class_factories.h"
#include "nameobjects/aggregate_enumerators.h"
#include "nameobjects/container_enumerators.h"
#include "nameobjects/dataset_type_enum.h"
#include "nameobjects/feature_class_name.h"
#include "nameobjects/feature_dataset_name.h"
#include "nameobjects/geometric_network_name.h"
#include "nameobjects/schema_lock_info.h"
#include "nameobjects/table_name.h"
#include "nameobjects/unknown_dataset_name.h"
#include "nameobjects/workspace_cache.h"
#include "nameobjects/workspace_field_info.h"
#include "nameobjects/workspace_helper.h"
#include "nameobjects/workspace_item_info.h"
#include "nameobjects/workspace_item_to_name_map.h"
#include "nameobjects/workspace_name.h"
#include "nameobjects/workspace_property.h"
#include "names/field_checker.h"
#include "names/sql_check.h"
#include "names/sql_dictionary.h"
#include "placeholders/element_placeholder.h"
#include "placeholders/placeholder.h"
#include "rows/coverage_annotation/coverage_annotation_feature.h"
#include "rows/feature_relationship_info.h"
#include "selections/selection.h"
#include "selections/batched_in_query_cursor.h"
#include "selections/empty_cursor.h"
#include "selections/fid_set_selection.h"
#include "selections/file_selection.h"
#include "sorting/table_sort.h"
#include "statistics/data_statistics.h"

using namespace framework;

using namespace recordkit;

// Records 23 and 24 construct one class, each through a factory of its own.
ComponentRecord g_components[] = {
    /* 0 */ Record(&CLSID_Feature, L"Feature", new FeatureClassFactory())
        .Categories(&CATID_GeoObjects),
    /* 1 */
    Record(&CLSID_Object, L"Object", new ObjectClassFactory()).Categories(&CATID_GeoObjects),
    /* 2 */ Record(&CLSID_Row, L"Row", new RowClassFactory()),
    /* 3 */ ClassRecord<XMLFilterDef>(&CLSID_XMLFilterDef, L"XMLFilterDef"),
    /* 4 */
    ClassRecord<CoverageAnnotationFeature>(&CLSID_CoverageAnnotationFeature,
                                           L"CoverageAnnotationFeature"),
    /* 5 */ ClassRecord<DataStatistics>(&CLSID_DataStatistics, L"DataStatistics"),
    /* 6 */
    ClassRecord<Placeholder<&CLSID_MetadataCopyHelper>>(&CLSID_MetadataCopyHelper,
                                                        L"MetadataCopyHelper"),
    /* 7 */
    ClassRecord<Placeholder<&CLSID_XmlPropertySetEdit>>(&CLSID_XmlPropertySetEdit,
                                                        L"XmlPropertySetEdit"),
    /* 8 */ ClassRecord<Field>(&CLSID_Field, L"Field"),
    /* 9 */ ClassRecord<FieldType>(&CLSID_FieldType, L"FieldType"),
    /* 10 */ ClassRecord<FieldSet>(&CLSID_Fields, L"Fields"),
    /* 11 */ ClassRecord<Index>(&CLSID_Index, L"Index"),
    /* 12 */ ClassRecord<IndexType>(&CLSID_IndexType, L"IndexType"),
    /* 13 */ ClassRecord<IndexSet>(&CLSID_Indexes, L"Indexes"),
    /* 14 */ ClassRecord<GeometryDef>(&CLSID_GeometryDef, L"GeometryDef"),
    /* 15 */ ClassRecord<QueryFilter>(&CLSID_QueryFilter, L"QueryFilter"),
    /* 16 */ ClassRecord<SQLCheck>(&CLSID_SQLCheck, L"SQLCheck"),
    /* 17 */ ClassRecord<SpatialFilter>(&CLSID_SpatialFilter, L"SpatialFilter"),
    /* 18 */ ClassRecord<FilterDefs>(&CLSID_FilterDefs, L"FilterDefs"),
    /* 19 */ ClassRecord<IndexedObjectSet>(&CLSID_IndexedObjectSet, L"IndexedObjectSet"),
    /* 20 */ ClassRecord<Selection>(&CLSID_Selection, L"Selection"),
    /* 21 */ ClassRecord<FdbFeatureDatasetName>(&CLSID_FeatureDatasetName, L"FeatureDatasetName"),
    /* 22 */ ClassRecord<FdbFeatureClassName>(&CLSID_FeatureClassName, L"FeatureClassName"),
    /* 23 */ ClassRecord<FdbTableName>(&CLSID_TableName, L"TableName"),
    /* 24 */ ClassRecord<FdbTableName>(&CLSID_ObjectClassName, L"ObjectClassName"),
    /* 25 */ ClassRecord<FdbUnknownDatasetName>(&CLSID_UnknownDatasetName, L"UnknownDatasetName"),
    /* 26 */ ClassRecord<WorkspaceCache>(&CLSID_WorkspaceCache, L"WorkspaceCache"),
    /* 27 */ ClassRecord<WorkspaceName>(&CLSID_WorkspaceName, L"WorkspaceName"),
    /* 28 */
    ClassRecord<ObjectClassEventsHelper>(&CLSID_ObjectClassEventsHelper,
                                         L"ObjectClassEventsHelper"),
    /* 29 */
    ClassRecord<ObjectClassSchemaEventsHelper>(&CLSID_ObjectClassSchemaEventsHelper,
                                               L"ObjectClassSchemaEventsHelper"),
    /* 30 */
    ClassRecord<WorkspaceEditEventsHelper>(&CLSID_WorkspaceEditEventsHelper,
                                           L"WorkspaceEditEventsHelper"),
    /* 31 */
    ClassRecord<WorkspaceEventsHelper>(&CLSID_WorkspaceEventsHelper, L"WorkspaceEventsHelper"),
    /* 32 */
    ClassRecord<WorkspaceEvents2Helper>(&CLSID_WorkspaceEvents2Helper, L"WorkspaceEvents2Helper"),
    /* 33 */ ClassRecord<WorkspaceProperty>(&CLSID_WorkspaceProperty, L"WorkspaceProperty"),
    /* 34 */ ClassRecord<EnumFeatureGeometry>(&CLSID_EnumFeatureGeometry, L"EnumFeatureGeometry"),
    /* 35 */ ClassRecord<TableSort>(&CLSID_TableSort, L"TableSort"),
    /* 36 */ ClassRecord<FIDSet>(&CLSID_FIDSet, L"FIDSet"),
    /* 37 */ ClassRecord<WorkspaceHelper>(&CLSID_WorkspaceHelper, L"WorkspaceHelper"),
    /* 38 */
    ClassRecord<FeatureRelationshipInfo>(&CLSID_FeatureRelationshipInfo,
                                         L"FeatureRelationshipInfo"),
    /* 39 */ ClassRecord<FileSelection>(&CLSID_FileSelection, L"FileSelection"),
    /* 40 */ ClassRecord<RecordNumberSet>(&CLSID_RecordNumberSet, L"RecordNumberSet"),
    /* 41 */ ClassRecord<FIDSetSelection>(&CLSID_FIDSetSelection, L"FIDSetSelection"),
    /* 42 */ ClassRecord<IndexedFIDSets>(&CLSID_IndexedFIDSets, L"IndexedFIDSets"),
    /* 43 */ ClassRecord<IndexedIDMapping>(&CLSID_IndexedIDMapping, L"IndexedIDMapping"),
    /* 44 */ ClassRecord<Placeholder<&CLSID_RecordSet>>(&CLSID_RecordSet, L"RecordSet"),
    /* 45 */ ClassRecord<PersistentElementPlaceholder<RecordTraits>>(&CLSID_Record, L"Record"),
    /* 46 */ ClassRecord<Placeholder<&CLSID_ValueArray>>(&CLSID_ValueArray, L"ValueArray"),
    /* 47 */ ClassRecord<Placeholder<&CLSID_RasterData>>(&CLSID_RasterData, L"RasterData"),
    /* 48 */ ClassRecord<FieldChecker>(&CLSID_FieldChecker, L"FieldChecker"),
    /* 49 */ ClassRecord<SQLDictionary>(&CLSID_SQLDictionary, L"SQLDictionary"),
    /* 50 */ ClassRecord<GeoDatabaseError>(&CLSID_GeoDatabaseError, L"GeoDatabaseError"),
    /* 51 */ SingletonRecord<FdoErrorManager>(&CLSID_FdoErrorManager, L"FdoErrorManager"),
    /* 52 */
    ClassRecord<GeoDatabaseELS>(&CLSID_GeoDatabaseELS, L"GeoDatabase Error Lookup Service"),
    /* 53 */
    ClassRecord<Placeholder<&CLSID_FGDCSynchronizationHelper>>(&CLSID_FGDCSynchronizationHelper,
                                                               L"FGDCSynchronizationHelper"),
    /* 54 */
    ClassRecord<Placeholder<&CLSID_XmlPropertySet>>(&CLSID_XmlPropertySet, L"XmlPropertySet"),
    /* 55 */
    SingletonRecord<Placeholder<&CLSID_MetadataSynchronizer>>(&CLSID_MetadataSynchronizer,
                                                              L"MetadataSynchronizer"),
    /* 56 */
    ClassRecord<Placeholder<&CLSID_FGDCSynchronizer>>(&CLSID_FGDCSynchronizer, L"FGDCSynchronizer")
        .Categories(&CATID_MetadataSynchronizers),
    /* 57 */
    ClassRecord<FdbGeometricNetworkName>(&CLSID_GeometricNetworkName, L"GeometricNetworkName"),
    /* 58 */
    ClassRecord<ObjectClassDescription>(&CLSID_ObjectClassDescription, L"ObjectClassDescription")
        .Categories(&CATID_GeoObjectClassDescriptions),
    /* 59 */
    ClassRecord<FeatureClassDescription>(&CLSID_FeatureClassDescription, L"FeatureClassDescription")
        .Categories(&CATID_GeoObjectClassDescriptions),
    /* 60 */
    ClassRecord<ObjectClassContainerEnumImpl>(&CLSID_ObjectClassContainerEnumImpl,
                                              L"ObjectClassContainerEnumImpl"),
    /* 61 */
    ClassRecord<FeatureClassContainerEnumImpl>(&CLSID_FeatureClassContainerEnumImpl,
                                               L"FeatureClassContainerEnumImpl"),
    /* 62 */
    ClassRecord<AggregateDatasetEnumImpl>(&CLSID_AggregateDatasetEnumImpl,
                                          L"AggregateDatasetEnumImpl"),
    /* 63 */
    ClassRecord<AggregateDatasetNameEnumImpl>(&CLSID_AggregateDatasetNameEnumImpl,
                                              L"AggregateDatasetNameEnumImpl"),
    /* 64 */ ClassRecord<SchemaLockEnumImpl>(&CLSID_SchemaLockEnumImpl, L"SchemaLockEnumImpl"),
    /* 65 */ ClassRecord<EmptyCursorImpl>(&CLSID_EmptyCursorImpl, L"EmptyCursorImpl"),
    /* 66 */
    ClassRecord<BatchedInQueryCursorImpl>(&CLSID_BatchedInQueryCursorImpl,
                                          L"BatchedInQueryCursorImpl"),
    /* 67 */ ClassRecord<FieldArray>(&CLSID_FieldArray, L"FieldArray"),
    /* 68 */ ClassRecord<RecordArray>(&CLSID_RecordArray, L"RecordArray"),
    /* 69 */
    ClassRecord<WorkspaceItemToNameMap>(&CLSID_WorkspaceItemToNameMap, L"WorkspaceItemToNameMap"),
    /* 70 */ ClassRecord<GridSizeCalculator>(&CLSID_GridSizeCalculator, L"GridSizeCalculator"),
    /* 71 */
    ClassRecord<GeometryResultOptions>(&CLSID_GeometryResultOptions, L"GeometryResultOptions"),
    /* 72 */ ClassRecord<GeometryServer>(&CLSID_GeometryServer, L"GeometryServer"),
    /* 73 */ ClassRecord<WorkspaceItemInfo>(&CLSID_WorkspaceItemInfo, L"WorkspaceItemInfo"),
    /* 74 */ ClassRecord<WorkspaceFieldInfo>(&CLSID_WorkspaceFieldInfo, L"WorkspaceFieldInfo"),
    /* 75 */ ClassRecord<WorkspaceFieldInfos>(&CLSID_WorkspaceFieldInfos, L"WorkspaceFieldInfos"),
    /* 76 */ ClassRecord<Attachment>(&CLSID_Attachment, L"Attachment"),
    /* 77 */ ClassRecord<AttachmentManager>(&CLSID_AttachmentManager, L"AttachmentManager"),
    /* 78 */ ClassRecord<AttachmentInfo>(&CLSID_AttachmentInfo, L"AttachmentInfo"),
    /* 79 */ ClassRecord<AttachmentData>(&CLSID_AttachmentData, L"AttachmentData"),
    /* 80 */ ClassRecord<AttachmentInfoArray>(&CLSID_AttachmentInfoArray, L"AttachmentInfoArray"),
    /* 81 */ ClassRecord<AttachmentDataArray>(&CLSID_AttachmentDataArray, L"AttachmentDataArray"),
    /* 82 */ ClassRecord<DatasetTypeEnum>(&CLSID_EnumDatasetType, L"EnumDatasetType"),
    /* 83 */
    ClassRecord<Placeholder<&CLSID_JSONSerializerGdb>>(&CLSID_JSONSerializerGdb,
                                                       L"JSONSerializerGdb"),
    /* 84 */
    ClassRecord<Placeholder<&CLSID_AMFSerializerGdb>>(&CLSID_AMFSerializerGdb, L"AMFSerializerGdb"),
    /* 85 */
    ClassRecord<Placeholder<&CLSID_JSONDeserializerGdb>>(&CLSID_JSONDeserializerGdb,
                                                         L"JSONDeserializerGdb"),
    {},
};
