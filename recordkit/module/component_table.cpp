// recordkit's component table: its 86 classes in table order. Classes that later subsystems build
// stand in as placeholders until then. The factories are made when the library loads; the table
// holds one reference on each, released when the library is unloaded.
#include <ids/geodatabase.h>
#include <ids/strataform.h>

#include <framework/component_table.h>
#include <framework/module.h>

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
#include "module/recordkit_module.h"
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

HINSTANCE g_hInstance = nullptr;

const GUID* const g_typeLibraryId = &LIBID_strataForm;
const wchar_t* const g_typeLibraryName = L"strataForm";

// Records 23 and 24 construct one class, each through a factory of its own.
ComponentRecord g_components[] = {
    /* 0 */ {&CLSID_Feature, L"Feature", new FeatureClassFactory(), {&CATID_GeoObjects}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 1 */ {&CLSID_Object, L"Object", new ObjectClassFactory(), {&CATID_GeoObjects}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 2 */ {&CLSID_Row, L"Row", new RowClassFactory(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 3 */ {&CLSID_XMLFilterDef, L"XMLFilterDef", NewClassFactory<XMLFilterDef>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 4 */ {&CLSID_CoverageAnnotationFeature, L"CoverageAnnotationFeature", NewClassFactory<CoverageAnnotationFeature>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 5 */ {&CLSID_DataStatistics, L"DataStatistics", NewClassFactory<DataStatistics>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 6 */ {&CLSID_MetadataCopyHelper, L"MetadataCopyHelper", NewClassFactory<Placeholder<&CLSID_MetadataCopyHelper>>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 7 */ {&CLSID_XmlPropertySetEdit, L"XmlPropertySetEdit", NewClassFactory<Placeholder<&CLSID_XmlPropertySetEdit>>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 8 */ {&CLSID_Field, L"Field", NewClassFactory<Field>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 9 */ {&CLSID_FieldType, L"FieldType", NewClassFactory<FieldType>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 10 */ {&CLSID_Fields, L"Fields", NewClassFactory<FieldSet>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 11 */ {&CLSID_Index, L"Index", NewClassFactory<Index>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 12 */ {&CLSID_IndexType, L"IndexType", NewClassFactory<IndexType>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 13 */ {&CLSID_Indexes, L"Indexes", NewClassFactory<IndexSet>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 14 */ {&CLSID_GeometryDef, L"GeometryDef", NewClassFactory<GeometryDef>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 15 */ {&CLSID_QueryFilter, L"QueryFilter", NewClassFactory<QueryFilter>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 16 */ {&CLSID_SQLCheck, L"SQLCheck", NewClassFactory<SQLCheck>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 17 */ {&CLSID_SpatialFilter, L"SpatialFilter", NewClassFactory<SpatialFilter>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 18 */ {&CLSID_FilterDefs, L"FilterDefs", NewClassFactory<FilterDefs>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 19 */ {&CLSID_IndexedObjectSet, L"IndexedObjectSet", NewClassFactory<IndexedObjectSet>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 20 */ {&CLSID_Selection, L"Selection", NewClassFactory<Selection>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 21 */ {&CLSID_FeatureDatasetName, L"FeatureDatasetName", NewClassFactory<FdbFeatureDatasetName>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 22 */ {&CLSID_FeatureClassName, L"FeatureClassName", NewClassFactory<FdbFeatureClassName>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 23 */ {&CLSID_TableName, L"TableName", NewClassFactory<FdbTableName>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 24 */ {&CLSID_ObjectClassName, L"ObjectClassName", NewClassFactory<FdbTableName>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 25 */ {&CLSID_UnknownDatasetName, L"UnknownDatasetName", NewClassFactory<FdbUnknownDatasetName>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 26 */ {&CLSID_WorkspaceCache, L"WorkspaceCache", NewClassFactory<WorkspaceCache>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 27 */ {&CLSID_WorkspaceName, L"WorkspaceName", NewClassFactory<WorkspaceName>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 28 */ {&CLSID_ObjectClassEventsHelper, L"ObjectClassEventsHelper", NewClassFactory<ObjectClassEventsHelper>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 29 */ {&CLSID_ObjectClassSchemaEventsHelper, L"ObjectClassSchemaEventsHelper", NewClassFactory<ObjectClassSchemaEventsHelper>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 30 */ {&CLSID_WorkspaceEditEventsHelper, L"WorkspaceEditEventsHelper", NewClassFactory<WorkspaceEditEventsHelper>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 31 */ {&CLSID_WorkspaceEventsHelper, L"WorkspaceEventsHelper", NewClassFactory<WorkspaceEventsHelper>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 32 */ {&CLSID_WorkspaceEvents2Helper, L"WorkspaceEvents2Helper", NewClassFactory<WorkspaceEvents2Helper>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 33 */ {&CLSID_WorkspaceProperty, L"WorkspaceProperty", NewClassFactory<WorkspaceProperty>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 34 */ {&CLSID_EnumFeatureGeometry, L"EnumFeatureGeometry", NewClassFactory<EnumFeatureGeometry>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 35 */ {&CLSID_TableSort, L"TableSort", NewClassFactory<TableSort>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 36 */ {&CLSID_FIDSet, L"FIDSet", NewClassFactory<FIDSet>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 37 */ {&CLSID_WorkspaceHelper, L"WorkspaceHelper", NewClassFactory<WorkspaceHelper>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 38 */ {&CLSID_FeatureRelationshipInfo, L"FeatureRelationshipInfo", NewClassFactory<FeatureRelationshipInfo>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 39 */ {&CLSID_FileSelection, L"FileSelection", NewClassFactory<FileSelection>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 40 */ {&CLSID_RecordNumberSet, L"RecordNumberSet", NewClassFactory<RecordNumberSet>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 41 */ {&CLSID_FIDSetSelection, L"FIDSetSelection", NewClassFactory<FIDSetSelection>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 42 */ {&CLSID_IndexedFIDSets, L"IndexedFIDSets", NewClassFactory<IndexedFIDSets>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 43 */ {&CLSID_IndexedIDMapping, L"IndexedIDMapping", NewClassFactory<IndexedIDMapping>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 44 */ {&CLSID_RecordSet, L"RecordSet", NewClassFactory<Placeholder<&CLSID_RecordSet>>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 45 */ {&CLSID_Record, L"Record", NewClassFactory<PersistentElementPlaceholder<RecordTraits>>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 46 */ {&CLSID_ValueArray, L"ValueArray", NewClassFactory<Placeholder<&CLSID_ValueArray>>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 47 */ {&CLSID_RasterData, L"RasterData", NewClassFactory<Placeholder<&CLSID_RasterData>>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 48 */ {&CLSID_FieldChecker, L"FieldChecker", NewClassFactory<FieldChecker>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 49 */ {&CLSID_SQLDictionary, L"SQLDictionary", NewClassFactory<SQLDictionary>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 50 */ {&CLSID_GeoDatabaseError, L"GeoDatabaseError", NewClassFactory<GeoDatabaseError>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 51 */ {&CLSID_FdoErrorManager, L"FdoErrorManager", NewSingletonClassFactory<FdoErrorManager>(), {}, 0, TRUE, nullptr, ThreadingApartment, FALSE},
    /* 52 */ {&CLSID_GeoDatabaseELS, L"GeoDatabase Error Lookup Service", NewClassFactory<GeoDatabaseELS>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 53 */ {&CLSID_FGDCSynchronizationHelper, L"FGDCSynchronizationHelper", NewClassFactory<Placeholder<&CLSID_FGDCSynchronizationHelper>>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 54 */ {&CLSID_XmlPropertySet, L"XmlPropertySet", NewClassFactory<Placeholder<&CLSID_XmlPropertySet>>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 55 */ {&CLSID_MetadataSynchronizer, L"MetadataSynchronizer", NewSingletonClassFactory<Placeholder<&CLSID_MetadataSynchronizer>>(), {}, 0, TRUE, nullptr, ThreadingApartment, FALSE},
    /* 56 */ {&CLSID_FGDCSynchronizer, L"FGDCSynchronizer", NewClassFactory<Placeholder<&CLSID_FGDCSynchronizer>>(), {&CATID_MetadataSynchronizers}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 57 */ {&CLSID_GeometricNetworkName, L"GeometricNetworkName", NewClassFactory<FdbGeometricNetworkName>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 58 */ {&CLSID_ObjectClassDescription, L"ObjectClassDescription", NewClassFactory<ObjectClassDescription>(), {&CATID_GeoObjectClassDescriptions}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 59 */ {&CLSID_FeatureClassDescription, L"FeatureClassDescription", NewClassFactory<FeatureClassDescription>(), {&CATID_GeoObjectClassDescriptions}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 60 */ {&CLSID_ObjectClassContainerEnumImpl, L"ObjectClassContainerEnumImpl", NewClassFactory<ObjectClassContainerEnumImpl>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 61 */ {&CLSID_FeatureClassContainerEnumImpl, L"FeatureClassContainerEnumImpl", NewClassFactory<FeatureClassContainerEnumImpl>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 62 */ {&CLSID_AggregateDatasetEnumImpl, L"AggregateDatasetEnumImpl", NewClassFactory<AggregateDatasetEnumImpl>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 63 */ {&CLSID_AggregateDatasetNameEnumImpl, L"AggregateDatasetNameEnumImpl", NewClassFactory<AggregateDatasetNameEnumImpl>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 64 */ {&CLSID_SchemaLockEnumImpl, L"SchemaLockEnumImpl", NewClassFactory<SchemaLockEnumImpl>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 65 */ {&CLSID_EmptyCursorImpl, L"EmptyCursorImpl", NewClassFactory<EmptyCursorImpl>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 66 */ {&CLSID_BatchedInQueryCursorImpl, L"BatchedInQueryCursorImpl", NewClassFactory<BatchedInQueryCursorImpl>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 67 */ {&CLSID_FieldArray, L"FieldArray", NewClassFactory<FieldArray>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 68 */ {&CLSID_RecordArray, L"RecordArray", NewClassFactory<RecordArray>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 69 */ {&CLSID_WorkspaceItemToNameMap, L"WorkspaceItemToNameMap", NewClassFactory<WorkspaceItemToNameMap>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 70 */ {&CLSID_GridSizeCalculator, L"GridSizeCalculator", NewClassFactory<GridSizeCalculator>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 71 */ {&CLSID_GeometryResultOptions, L"GeometryResultOptions", NewClassFactory<GeometryResultOptions>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 72 */ {&CLSID_GeometryServer, L"GeometryServer", NewClassFactory<GeometryServer>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 73 */ {&CLSID_WorkspaceItemInfo, L"WorkspaceItemInfo", NewClassFactory<WorkspaceItemInfo>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 74 */ {&CLSID_WorkspaceFieldInfo, L"WorkspaceFieldInfo", NewClassFactory<WorkspaceFieldInfo>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 75 */ {&CLSID_WorkspaceFieldInfos, L"WorkspaceFieldInfos", NewClassFactory<WorkspaceFieldInfos>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 76 */ {&CLSID_Attachment, L"Attachment", NewClassFactory<Attachment>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 77 */ {&CLSID_AttachmentManager, L"AttachmentManager", NewClassFactory<AttachmentManager>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 78 */ {&CLSID_AttachmentInfo, L"AttachmentInfo", NewClassFactory<AttachmentInfo>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 79 */ {&CLSID_AttachmentData, L"AttachmentData", NewClassFactory<AttachmentData>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 80 */ {&CLSID_AttachmentInfoArray, L"AttachmentInfoArray", NewClassFactory<AttachmentInfoArray>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 81 */ {&CLSID_AttachmentDataArray, L"AttachmentDataArray", NewClassFactory<AttachmentDataArray>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 82 */ {&CLSID_EnumDatasetType, L"EnumDatasetType", NewClassFactory<DatasetTypeEnum>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 83 */ {&CLSID_JSONSerializerGdb, L"JSONSerializerGdb", NewClassFactory<Placeholder<&CLSID_JSONSerializerGdb>>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 84 */ {&CLSID_AMFSerializerGdb, L"AMFSerializerGdb", NewClassFactory<Placeholder<&CLSID_AMFSerializerGdb>>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    /* 85 */ {&CLSID_JSONDeserializerGdb, L"JSONDeserializerGdb", NewClassFactory<Placeholder<&CLSID_JSONDeserializerGdb>>(), {}, 0, FALSE, nullptr, ThreadingApartment, FALSE},
    {},
};
