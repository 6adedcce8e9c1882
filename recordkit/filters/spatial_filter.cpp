#include "filters/spatial_filter.h"

#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geometry/operators.h>
#include <interfaces/xml/xml_serialize_data.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/xml_namespace.h>

#include <platform/guarded.h>

#include "fields/schema_support.h"
#include "filters/filter_support.h"
#include "filters/filter_xml_texts.h"

namespace recordkit {

using filters::Query;

namespace {

constexpr SHORT cCurSpatialFilterVers = 1;

}  // namespace

SpatialFilter::SpatialFilter(IUnknown* outer) : QueryFilter(outer) {}

HRESULT SpatialFilter::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_ISpatialFilter)
    return AnswerInterface(static_cast<ISpatialFilter*>(this), object);
  return QueryFilter::InternalQueryInterface(riid, object);
}

HRESULT SpatialFilter::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_SpatialFilter;
  return S_OK;
}

QueryFilter* SpatialFilter::NewOfSameClass() { return new SpatialFilter(nullptr); }

HRESULT SpatialFilter::get_SearchOrder(ovixSearchOrder* order) {
  if (!order) return E_POINTER;
  *order = searchOrder_;
  return S_OK;
}

HRESULT SpatialFilter::put_SearchOrder(ovixSearchOrder order) {
  searchOrder_ = order;
  return S_OK;
}

HRESULT SpatialFilter::get_SpatialRel(ovixSpatialRelEnum* relation) {
  if (!relation) return E_POINTER;
  *relation = spatialRel_;
  return S_OK;
}

HRESULT SpatialFilter::put_SpatialRel(ovixSpatialRelEnum relation) {
  spatialRel_ = relation;
  return S_OK;
}

HRESULT SpatialFilter::get_Geometry(IGeometry** shape) {
  if (!shape) return E_POINTER;
  return geometry_.CopyTo(shape);
}

HRESULT SpatialFilter::putref_Geometry(IGeometry* shape) {
  return putref_GeometryEx(shape, VARIANT_FALSE);
}

HRESULT SpatialFilter::putref_GeometryEx(IGeometry* shape, VARIANT_BOOL filterOwnsGeometry) {
  if (geometry_.get() != shape) geometry_ = ComPtr<IGeometry>(shape);
  filterOwnsGeometry_ = filterOwnsGeometry;
  if (!shape) return S_OK;
  // The shape is kept all the same, so that the caller can still read back what it gave.
  if (!Query<IRelationalOperator>(shape)) {
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_SHAPE_WITHOUT_RELATIONS,
                                                   IID_ISpatialFilter);
  }
  return S_OK;
}

HRESULT SpatialFilter::get_FilterOwnsGeometry(VARIANT_BOOL* filterOwnsGeometry) {
  if (!filterOwnsGeometry) return E_POINTER;
  *filterOwnsGeometry = filterOwnsGeometry_;
  return S_OK;
}

HRESULT SpatialFilter::get_GeometryField(BSTR* fieldName) {
  if (!fieldName) return E_POINTER;
  return schema::CopyText(geometryField_, fieldName);
}

HRESULT SpatialFilter::put_GeometryField(BSTR fieldName) {
  return Guarded([&] {
    geometryField_ = schema::TextOf(fieldName);
    return S_OK;
  });
}

HRESULT SpatialFilter::get_SpatialRelDescription(BSTR* description) {
  if (!description) return E_POINTER;
  return schema::CopyText(spatialRelDescription_, description);
}

HRESULT SpatialFilter::put_SpatialRelDescription(BSTR description) {
  return Guarded([&] {
    spatialRelDescription_ = schema::TextOf(description);
    return S_OK;
  });
}

// The shape is shared with the target, not copied; the search order stays the target's own.
HRESULT SpatialFilter::CopyFilter(IQueryFilter* target) {
  if (FAILED(QueryFilter::CopyFilter(target))) return E_FAIL;
  ComPtr<ISpatialFilter> spatial = Query<ISpatialFilter>(target);
  if (!spatial) return E_FAIL;
  return Guarded([&] {
    spatial->put_SpatialRel(spatialRel_);
    spatial->put_SpatialRelDescription(BString(spatialRelDescription_));
    spatial->putref_GeometryEx(geometry_.get(), filterOwnsGeometry_);
    spatial->put_GeometryField(BString(geometryField_));
    return S_OK;
  });
}

HRESULT SpatialFilter::IsEqualFilter(IQueryFilter* other, VARIANT_BOOL* equal) {
  if (!equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  return Guarded([&] {
    HRESULT hr = QueryFilter::IsEqualFilter(other, equal);
    if (FAILED(hr)) return E_FAIL;
    if (*equal != VARIANT_TRUE) return S_FALSE;
    *equal = VARIANT_FALSE;
    ComPtr<ISpatialFilter> spatial = Query<ISpatialFilter>(other);
    if (!spatial) return S_FALSE;
    ovixSpatialRelEnum relation = ovixSpatialRelUndefined;
    spatial->get_SpatialRel(&relation);
    if (relation != spatialRel_) return S_FALSE;

    ComPtr<IGeometry> theirs;
    spatial->get_Geometry(theirs.put());
    ComPtr<IClone> mineClone = Query<IClone>(geometry_.get()),
                   theirClone = Query<IClone>(theirs.get());
    if (static_cast<bool>(mineClone) != static_cast<bool>(theirClone)) return S_FALSE;
    if (mineClone) {
      VARIANT_BOOL same = VARIANT_FALSE;
      if (FAILED(mineClone->IsEqual(theirClone.get(), &same))) return E_FAIL;
      if (same != VARIANT_TRUE) return S_FALSE;
    }

    BString field;
    spatial->get_GeometryField(&field);
    *equal = schema::AsVariantBool(schema::TextOf(field) == geometryField_);
    return S_OK;
  });
}

HRESULT SpatialFilter::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  SHORT version = cCurSpatialFilterVers;
  LONG order = searchOrder_, relation = spatialRel_;
  // Refused before the first byte, as the query filter part refuses what the release cannot hold.
  ovixTarvolaVersion release = ZyqStreamGetDocumentVersion(stream);
  if (!PartsStorableAt(release) || !StorableAt(geometry_.get(), release)) return E_FAIL;
  HRESULT hr = ZyqStreamWrite(stream, &version, sizeof version);
  if (SUCCEEDED(hr)) hr = QueryFilter::Save(stream, clearDirty);
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &order, sizeof order);
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &relation, sizeof relation);
  if (SUCCEEDED(hr)) hr = spatialRelDescription_.Write(stream);
  if (SUCCEEDED(hr)) hr = SaveObject(geometry_.get(), stream, TRUE);
  if (SUCCEEDED(hr)) hr = geometryField_.Write(stream);
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &filterOwnsGeometry_, sizeof filterOwnsGeometry_);
  return hr;
}

HRESULT SpatialFilter::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  SHORT version = 0;
  HRESULT hr = ZyqStreamRead(stream, &version, sizeof version);
  if (FAILED(hr)) return hr;
  if (version < 1 || version > cCurSpatialFilterVers) return E_FAIL;
  return Guarded([&] {
    searchOrder_ = ovixSearchOrderSpatial;
    spatialRel_ = ovixSpatialRelUndefined;
    spatialRelDescription_ = L"";
    geometryField_ = L"";
    geometry_.reset();
    filterOwnsGeometry_ = VARIANT_FALSE;
    if (FAILED(hr = QueryFilter::Load(stream))) return hr;
    LONG order = 0, relation = 0;
    if (FAILED(hr = ZyqStreamRead(stream, &order, sizeof order))) return hr;
    searchOrder_ = static_cast<ovixSearchOrder>(order);
    if (FAILED(hr = ZyqStreamRead(stream, &relation, sizeof relation))) return hr;
    spatialRel_ = static_cast<ovixSpatialRelEnum>(relation);
    if (FAILED(hr = spatialRelDescription_.Read(stream))) return hr;
    if (FAILED(hr = LoadObject(geometry_.put(), IID_IGeometry, stream))) return hr;
    if (FAILED(hr = geometryField_.Read(stream))) return hr;
    return ZyqStreamRead(stream, &filterOwnsGeometry_, sizeof filterOwnsGeometry_);
  });
}

// The spatial filter is always written in the current namespace with every element.
HRESULT SpatialFilter::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  using filter_xml::Name;
  return Guarded([&] {
    data->put_TypeName(Name(L"SpatialFilter"));
    data->put_TypeNamespace(c_bstr_xml_ns_ovix);
    HRESULT hr = SerializeMembers(data, c_bstr_xml_ns_ovix);
    if (FAILED(hr)) return hr;
    data->AddString(Name(L"SearchOrder"),
                    BString::Adopt(filter_xml::ConvertSearchOrderToXMLString(searchOrder_)));
    data->AddString(Name(L"SpatialRel"),
                    BString::Adopt(filter_xml::ConvertSpatialRelEnumToXMLString(spatialRel_)));
    data->AddString(Name(L"SpatialRelDescription"), BString(spatialRelDescription_));
    data->AddObject(Name(L"FilterGeometry"), Query<IUnknown>(geometry_.get()).get());
    data->AddString(Name(L"GeometryFieldName"), BString(geometryField_));
    data->AddBoolean(Name(L"FilterOwnsGeometry"), filterOwnsGeometry_);
    return S_OK;
  });
}

HRESULT SpatialFilter::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  HRESULT hr = QueryFilter::Deserialize(data);
  if (FAILED(hr)) return hr;
  using filter_xml::Name;
  return Guarded([&] {
    LONG index = -1;
    auto found = [&](const wchar_t* element) { return data->Find(Name(element), &index) == S_OK; };
    if (found(L"SearchOrder")) {
      BString text;
      data->GetString(index, &text);
      searchOrder_ = filter_xml::ConvertXMLStringToSearchOrder(text);
    }
    if (found(L"SpatialRel")) {
      BString text;
      data->GetString(index, &text);
      spatialRel_ = filter_xml::ConvertXMLStringToSpatialRelEnum(text);
    }
    if (found(L"SpatialRelDescription")) {
      BString text;
      if (FAILED(hr = data->GetString(index, &text))) return hr;
      spatialRelDescription_ = schema::TextOf(text);
    }
    if (found(L"FilterGeometry")) {
      ComPtr<IUnknown> object;
      if (FAILED(hr = data->GetObject(index, c_bstr_xml_ns_ovix, Name(L"FilterGeometry"),
                                      object.put())))
        return hr;
      // Read as stored: the relational check of putref_GeometryEx is not made here.
      geometry_ = Query<IGeometry>(object.get());
    }
    if (found(L"GeometryFieldName")) {
      BString text;
      if (FAILED(hr = data->GetString(index, &text))) return hr;
      geometryField_ = schema::TextOf(text);
    }
    if (found(L"FilterOwnsGeometry")) {
      VARIANT_BOOL flag = VARIANT_FALSE;
      if (FAILED(hr = data->GetBoolean(index, &flag))) return hr;
      filterOwnsGeometry_ = flag;
    }
    return S_OK;
  });
}

}  // namespace recordkit
