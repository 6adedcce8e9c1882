// SpatialFilter: a query filter with a spatial part (query shape, searched shape field, relation,
// relation description, search order and whether the filter owns its shape).
#pragma once
#include "filters/query_filter.h"

namespace recordkit {

class SpatialFilter final : public QueryFilter, public ISpatialFilter {
 public:
  explicit SpatialFilter(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"SpatialFilter"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // The query filter part, reached through ISpatialFilter as well.
  HRESULT get_SubFields(BSTR* subFields) override { return QueryFilter::get_SubFields(subFields); }
  HRESULT put_SubFields(BSTR subFields) override { return QueryFilter::put_SubFields(subFields); }
  HRESULT AddField(BSTR name) override { return QueryFilter::AddField(name); }
  HRESULT get_WhereClause(BSTR* whereClause) override {
    return QueryFilter::get_WhereClause(whereClause);
  }
  HRESULT put_WhereClause(BSTR whereClause) override {
    return QueryFilter::put_WhereClause(whereClause);
  }
  HRESULT get_OutputSpatialReference(BSTR fieldName, ISpatialReference** reference) override {
    return QueryFilter::get_OutputSpatialReference(fieldName, reference);
  }
  HRESULT putref_OutputSpatialReference(BSTR fieldName, ISpatialReference* reference) override {
    return QueryFilter::putref_OutputSpatialReference(fieldName, reference);
  }

  HRESULT get_SearchOrder(ovixSearchOrder* order) override;
  HRESULT put_SearchOrder(ovixSearchOrder order) override;
  HRESULT get_SpatialRel(ovixSpatialRelEnum* relation) override;
  HRESULT put_SpatialRel(ovixSpatialRelEnum relation) override;
  HRESULT get_Geometry(IGeometry** shape) override;
  HRESULT putref_Geometry(IGeometry* shape) override;
  HRESULT putref_GeometryEx(IGeometry* shape, VARIANT_BOOL filterOwnsGeometry) override;
  HRESULT get_FilterOwnsGeometry(VARIANT_BOOL* filterOwnsGeometry) override;
  HRESULT get_GeometryField(BSTR* fieldName) override;
  HRESULT put_GeometryField(BSTR fieldName) override;
  HRESULT get_SpatialRelDescription(BSTR* description) override;
  HRESULT put_SpatialRelDescription(BSTR description) override;

  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  HRESULT CopyFilter(IQueryFilter* target) override;
  HRESULT IsEqualFilter(IQueryFilter* other, VARIANT_BOOL* equal) override;

 protected:
  QueryFilter* NewOfSameClass() override;

 private:
  ovixSearchOrder searchOrder_ = ovixSearchOrderSpatial;
  ovixSpatialRelEnum spatialRel_ = ovixSpatialRelUndefined;
  String spatialRelDescription_{L""};
  ComPtr<IGeometry> geometry_;
  String geometryField_{L""};
  VARIANT_BOOL filterOwnsGeometry_ = VARIANT_FALSE;
};

}  // namespace recordkit
