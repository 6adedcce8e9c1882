// The 86 classes of recordkit's component table, in table order, with their class names.
#pragma once
#include <ids/geodatabase/annotation.h>
#include <ids/geodatabase/attachment_manager.h>
#include <ids/geodatabase/attachments.h>
#include <ids/geodatabase/class_descriptions.h>
#include <ids/geodatabase/collections.h>
#include <ids/geodatabase/cursors.h>
#include <ids/geodatabase/data_statistics.h>
#include <ids/geodatabase/datasets.h>
#include <ids/geodatabase/enum_geometry.h>
#include <ids/geodatabase/errors.h>
#include <ids/geodatabase/events.h>
#include <ids/geodatabase/fields.h>
#include <ids/geodatabase/geometry_def.h>
#include <ids/geodatabase/geometry_result_options.h>
#include <ids/geodatabase/grid_size.h>
#include <ids/geodatabase/id_sets.h>
#include <ids/geodatabase/indexes.h>
#include <ids/geodatabase/metadata.h>
#include <ids/geodatabase/name_checking.h>
#include <ids/geodatabase/names.h>
#include <ids/geodatabase/query_filters.h>
#include <ids/geodatabase/records.h>
#include <ids/geodatabase/relationships.h>
#include <ids/geodatabase/rows.h>
#include <ids/geodatabase/schema_locks.h>
#include <ids/geodatabase/selections.h>
#include <ids/geodatabase/serializers.h>
#include <ids/geodatabase/table_sort.h>
#include <ids/geodatabase/workspace.h>
#include <ids/geodatabase/workspace_items.h>
#include <ids/geodatabase/workspaces.h>
#include <ids/geodatabase/xml_filter_def.h>
#include <ids/strataform/type_library.h>

namespace recordkit {

struct TableClass {
  const GUID* clsid;
  const wchar_t* name;
};

inline constexpr TableClass kTableClasses[] = {
    {&CLSID_Feature, L"Feature"},
    {&CLSID_Object, L"Object"},
    {&CLSID_Row, L"Row"},
    {&CLSID_XMLFilterDef, L"XMLFilterDef"},
    {&CLSID_CoverageAnnotationFeature, L"CoverageAnnotationFeature"},
    {&CLSID_DataStatistics, L"DataStatistics"},
    {&CLSID_MetadataCopyHelper, L"MetadataCopyHelper"},
    {&CLSID_XmlPropertySetEdit, L"XmlPropertySetEdit"},
    {&CLSID_Field, L"Field"},
    {&CLSID_FieldType, L"FieldType"},
    {&CLSID_Fields, L"Fields"},
    {&CLSID_Index, L"Index"},
    {&CLSID_IndexType, L"IndexType"},
    {&CLSID_Indexes, L"Indexes"},
    {&CLSID_GeometryDef, L"GeometryDef"},
    {&CLSID_QueryFilter, L"QueryFilter"},
    {&CLSID_SQLCheck, L"SQLCheck"},
    {&CLSID_SpatialFilter, L"SpatialFilter"},
    {&CLSID_FilterDefs, L"FilterDefs"},
    {&CLSID_IndexedObjectSet, L"IndexedObjectSet"},
    {&CLSID_Selection, L"Selection"},
    {&CLSID_FeatureDatasetName, L"FeatureDatasetName"},
    {&CLSID_FeatureClassName, L"FeatureClassName"},
    {&CLSID_TableName, L"TableName"},
    {&CLSID_ObjectClassName, L"ObjectClassName"},
    {&CLSID_UnknownDatasetName, L"UnknownDatasetName"},
    {&CLSID_WorkspaceCache, L"WorkspaceCache"},
    {&CLSID_WorkspaceName, L"WorkspaceName"},
    {&CLSID_ObjectClassEventsHelper, L"ObjectClassEventsHelper"},
    {&CLSID_ObjectClassSchemaEventsHelper, L"ObjectClassSchemaEventsHelper"},
    {&CLSID_WorkspaceEditEventsHelper, L"WorkspaceEditEventsHelper"},
    {&CLSID_WorkspaceEventsHelper, L"WorkspaceEventsHelper"},
    {&CLSID_WorkspaceEvents2Helper, L"WorkspaceEvents2Helper"},
    {&CLSID_WorkspaceProperty, L"WorkspaceProperty"},
    {&CLSID_EnumFeatureGeometry, L"EnumFeatureGeometry"},
    {&CLSID_TableSort, L"TableSort"},
    {&CLSID_FIDSet, L"FIDSet"},
    {&CLSID_WorkspaceHelper, L"WorkspaceHelper"},
    {&CLSID_FeatureRelationshipInfo, L"FeatureRelationshipInfo"},
    {&CLSID_FileSelection, L"FileSelection"},
    {&CLSID_RecordNumberSet, L"RecordNumberSet"},
    {&CLSID_FIDSetSelection, L"FIDSetSelection"},
    {&CLSID_IndexedFIDSets, L"IndexedFIDSets"},
    {&CLSID_IndexedIDMapping, L"IndexedIDMapping"},
    {&CLSID_RecordSet, L"RecordSet"},
    {&CLSID_Record, L"Record"},
    {&CLSID_ValueArray, L"ValueArray"},
    {&CLSID_RasterData, L"RasterData"},
    {&CLSID_FieldChecker, L"FieldChecker"},
    {&CLSID_SQLDictionary, L"SQLDictionary"},
    {&CLSID_GeoDatabaseError, L"GeoDatabaseError"},
    {&CLSID_FdoErrorManager, L"FdoErrorManager"},
    {&CLSID_GeoDatabaseELS, L"GeoDatabase Error Lookup Service"},
    {&CLSID_FGDCSynchronizationHelper, L"FGDCSynchronizationHelper"},
    {&CLSID_XmlPropertySet, L"XmlPropertySet"},
    {&CLSID_MetadataSynchronizer, L"MetadataSynchronizer"},
    {&CLSID_FGDCSynchronizer, L"FGDCSynchronizer"},
    {&CLSID_GeometricNetworkName, L"GeometricNetworkName"},
    {&CLSID_ObjectClassDescription, L"ObjectClassDescription"},
    {&CLSID_FeatureClassDescription, L"FeatureClassDescription"},
    {&CLSID_ObjectClassContainerEnumImpl, L"ObjectClassContainerEnumImpl"},
    {&CLSID_FeatureClassContainerEnumImpl, L"FeatureClassContainerEnumImpl"},
    {&CLSID_AggregateDatasetEnumImpl, L"AggregateDatasetEnumImpl"},
    {&CLSID_AggregateDatasetNameEnumImpl, L"AggregateDatasetNameEnumImpl"},
    {&CLSID_SchemaLockEnumImpl, L"SchemaLockEnumImpl"},
    {&CLSID_EmptyCursorImpl, L"EmptyCursorImpl"},
    {&CLSID_BatchedInQueryCursorImpl, L"BatchedInQueryCursorImpl"},
    {&CLSID_FieldArray, L"FieldArray"},
    {&CLSID_RecordArray, L"RecordArray"},
    {&CLSID_WorkspaceItemToNameMap, L"WorkspaceItemToNameMap"},
    {&CLSID_GridSizeCalculator, L"GridSizeCalculator"},
    {&CLSID_GeometryResultOptions, L"GeometryResultOptions"},
    {&CLSID_GeometryServer, L"GeometryServer"},
    {&CLSID_WorkspaceItemInfo, L"WorkspaceItemInfo"},
    {&CLSID_WorkspaceFieldInfo, L"WorkspaceFieldInfo"},
    {&CLSID_WorkspaceFieldInfos, L"WorkspaceFieldInfos"},
    {&CLSID_Attachment, L"Attachment"},
    {&CLSID_AttachmentManager, L"AttachmentManager"},
    {&CLSID_AttachmentInfo, L"AttachmentInfo"},
    {&CLSID_AttachmentData, L"AttachmentData"},
    {&CLSID_AttachmentInfoArray, L"AttachmentInfoArray"},
    {&CLSID_AttachmentDataArray, L"AttachmentDataArray"},
    {&CLSID_EnumDatasetType, L"EnumDatasetType"},
    {&CLSID_JSONSerializerGdb, L"JSONSerializerGdb"},
    {&CLSID_AMFSerializerGdb, L"AMFSerializerGdb"},
    {&CLSID_JSONDeserializerGdb, L"JSONDeserializerGdb"},
};
static_assert(sizeof kTableClasses / sizeof kTableClasses[0] == 86);

}  // namespace recordkit
