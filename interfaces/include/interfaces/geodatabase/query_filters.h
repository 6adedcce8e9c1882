// Query filters and spatial filters: the value objects that searches, selections, updates and row
// counts take. A filter holds its parts and hands them out; the stores evaluate them.
#pragma once
#include <ids/geodatabase/query_filters.h>
#include <interfaces/geodatabase/collections.h>
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/geometry/spatial_reference.h>
#include <platform/oleauto.h>

// The relation that a row's shape must have to a spatial filter's query shape.
enum ovixSpatialRelEnum : int32_t {
  ovixSpatialRelUndefined = 0,
  ovixSpatialRelIntersects = 1,
  ovixSpatialRelEnvelopeIntersects = 2,
  ovixSpatialRelIndexIntersects = 3,
  ovixSpatialRelTouches = 4,
  ovixSpatialRelOverlaps = 5,
  ovixSpatialRelCrosses = 6,
  ovixSpatialRelWithin = 7,
  ovixSpatialRelContains = 8,
  ovixSpatialRelRelation = 9,
};

// Which part of a spatial filter a store evaluates first.
enum ovixSearchOrder : int32_t {
  ovixSearchOrderSpatial = 0,
  ovixSearchOrderAttribute = 1,
};

OVIX_INTERFACE_TYPE IQueryFilter : IUnknown {
  OVIX_IID(IID_IQueryFilter);
  // The comma-separated fields to fetch; "*" fetches every field.
  virtual HRESULT get_SubFields(BSTR * subFields) = 0;
  virtual HRESULT put_SubFields(BSTR subFields) = 0;
  // Appends one field name unless the list fetches every field or names it already; S_FALSE for
  // an empty name.
  virtual HRESULT AddField(BSTR name) = 0;
  virtual HRESULT get_WhereClause(BSTR * whereClause) = 0;
  virtual HRESULT put_WhereClause(BSTR whereClause) = 0;
  virtual HRESULT get_OutputSpatialReference(BSTR fieldName, ISpatialReference * *reference) = 0;
  virtual HRESULT putref_OutputSpatialReference(BSTR fieldName, ISpatialReference * reference) = 0;
};

OVIX_INTERFACE_TYPE IQueryFilter2 : IQueryFilter {
  OVIX_IID(IID_IQueryFilter2);
  virtual HRESULT get_SpatialResolution(DOUBLE * resolution) = 0;
  virtual HRESULT put_SpatialResolution(DOUBLE resolution) = 0;
};

// The object IDs that restrict a query.
OVIX_INTERFACE_TYPE IQueryFilterFIDSet : IUnknown {
  OVIX_IID(IID_IQueryFilterFIDSet);
  virtual HRESULT get_FIDSet(IFIDSet * *set) = 0;
  virtual HRESULT putref_FIDSet(IFIDSet * set) = 0;
};

// Texts that the stores place around the query they build.
OVIX_INTERFACE_TYPE IQueryFilterDefinition : IUnknown {
  OVIX_IID(IID_IQueryFilterDefinition);
  // After the where clause.
  virtual HRESULT get_PostfixClause(BSTR * clause) = 0;
  virtual HRESULT put_PostfixClause(BSTR clause) = 0;
};

OVIX_INTERFACE_TYPE IQueryFilterDefinition2 : IQueryFilterDefinition {
  OVIX_IID(IID_IQueryFilterDefinition2);
  // Before the select list.
  virtual HRESULT get_PrefixClause(BSTR * clause) = 0;
  virtual HRESULT put_PrefixClause(BSTR clause) = 0;
  // Further conditions of other kinds.
  virtual HRESULT get_FilterDefs(IFilterDefs * *defs) = 0;
  virtual HRESULT putref_FilterDefs(IFilterDefs * defs) = 0;
};

OVIX_INTERFACE_TYPE ISpatialFilter : IQueryFilter {
  OVIX_IID(IID_ISpatialFilter);
  virtual HRESULT get_SearchOrder(ovixSearchOrder * order) = 0;
  virtual HRESULT put_SearchOrder(ovixSearchOrder order) = 0;
  virtual HRESULT get_SpatialRel(ovixSpatialRelEnum * relation) = 0;
  virtual HRESULT put_SpatialRel(ovixSpatialRelEnum relation) = 0;
  virtual HRESULT get_Geometry(IGeometry * *shape) = 0;
  virtual HRESULT putref_Geometry(IGeometry * shape) = 0;
  // The query shape, and whether the filter owns it (the stores may then work on it in place).
  virtual HRESULT putref_GeometryEx(IGeometry * shape, VARIANT_BOOL filterOwnsGeometry) = 0;
  virtual HRESULT get_FilterOwnsGeometry(VARIANT_BOOL * filterOwnsGeometry) = 0;
  virtual HRESULT get_GeometryField(BSTR * fieldName) = 0;
  virtual HRESULT put_GeometryField(BSTR fieldName) = 0;
  virtual HRESULT get_SpatialRelDescription(BSTR * description) = 0;
  virtual HRESULT put_SpatialRelDescription(BSTR description) = 0;
};
