#include "filters/enum_feature_geometry.h"

#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geometry/geometry.h>

#include <new>

#include "filters/filter_support.h"

namespace recordkit {

using filters::Query;

namespace {

// The identity of an object: its IUnknown, compared as a pointer and never dereferenced.
IUnknown* IdentityOf(IUnknown* object) {
  ComPtr<IUnknown> identity = Query<IUnknown>(object);
  return identity.get();
}

// Whether two bound objects (sources or filters) hold the same value: IClone::IsEqual when both
// answer it; otherwise only the same object counts as equal, since nothing else can be compared.
bool SameValue(IUnknown* mine, IUnknown* theirs) {
  ComPtr<IClone> a = Query<IClone>(mine);
  ComPtr<IClone> b = Query<IClone>(theirs);
  if (a && b) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    return SUCCEEDED(a->IsEqual(b.get(), &equal)) && equal == VARIANT_TRUE;
  }
  return IdentityOf(mine) == IdentityOf(theirs);
}

}  // namespace

EnumFeatureGeometry::EnumFeatureGeometry(IUnknown* outer) : framework::Unknown(outer) {}

EnumFeatureGeometry::~EnumFeatureGeometry() = default;

HRESULT EnumFeatureGeometry::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IEnumGeometry) return AnswerInterface(static_cast<IEnumGeometry*>(this), object);
  if (riid == IID_IEnumGeometryBind)
    return AnswerInterface(static_cast<IEnumGeometryBind*>(this), object);
  if (riid == IID_IClone) return AnswerInterface(static_cast<IClone*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT EnumFeatureGeometry::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_EnumFeatureGeometry;
  return S_OK;
}

IUnknown* EnumFeatureGeometry::Source() const {
  if (featureClass_) return featureClass_.get();
  return selectionSet_.get();
}

// ---- IEnumGeometry ----

HRESULT EnumFeatureGeometry::Next(IGeometry** geometry) {
  if (!geometry) return E_POINTER;
  *geometry = nullptr;
  if (!cursor_) return E_FAIL;
  started_ = true;
  ComPtr<IFeature> feature;
  HRESULT hr = cursor_->NextFeature(feature.put());
  if (hr == S_FALSE) return S_FALSE;
  if (!feature) return E_FAIL;
  // The feature's own shape, not a copy; a feature without one gives null.
  feature->get_Shape(geometry);
  return S_OK;
}

HRESULT EnumFeatureGeometry::Reset() {
  if (!started_) return S_OK;
  ComPtr<IQueryFilter> filter = outputFilter_;
  ComPtr<IUnknown> source(Source());
  return BindGeometrySource(filter.get(), source.get());
}

HRESULT EnumFeatureGeometry::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  // Every row of the source: the output filter applies to neither count.
  if (featureClass_) {
    if (ComPtr<ITable> table = Query<ITable>(featureClass_.get())) table->RowCount(nullptr, count);
    return S_OK;
  }
  if (selectionSet_) {
    selectionSet_->get_Count(count);
    return S_OK;
  }
  return E_FAIL;
}

// ---- IEnumGeometryBind ----

HRESULT EnumFeatureGeometry::BindGeometrySource(IQueryFilter* outputFilter, IUnknown* source) {
  // The caller's objects may be the ones held here: keep them alive while the members change.
  ComPtr<IQueryFilter> filter(outputFilter);
  ComPtr<IUnknown> bound(source);
  cursor_.reset();
  featureClass_ = Query<IFeatureClass>(bound.get());
  selectionSet_ = Query<ISelectionSet>(bound.get());
  outputFilter_ = filter;
  started_ = false;
  // A source that is both is searched as a selection set. The cursors do not recycle, so that a
  // shape handed out stays valid after the next one.
  if (selectionSet_) {
    ComPtr<ICursor> rows;
    if (SUCCEEDED(selectionSet_->Search(outputFilter_.get(), VARIANT_FALSE, rows.put())) && rows) {
      cursor_ = Query<IFeatureCursor>(rows.get());
    }
    return S_OK;
  }
  if (featureClass_) {
    if (FAILED(featureClass_->Search(outputFilter_.get(), VARIANT_FALSE, cursor_.put())))
      cursor_.reset();
    return S_OK;
  }
  return E_FAIL;
}

HRESULT EnumFeatureGeometry::get_GeometrySource(IUnknown** source) {
  if (!source) return E_POINTER;
  *source = nullptr;
  if (IUnknown* bound = Source())
    bound->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(source));
  return S_OK;
}

HRESULT EnumFeatureGeometry::get_OutputFilter(IQueryFilter** outputFilter) {
  if (!outputFilter) return E_POINTER;
  return outputFilter_.CopyTo(outputFilter);
}

// ---- IClone ----

HRESULT EnumFeatureGeometry::Clone(IClone** clone) {
  if (!clone) return E_POINTER;
  *clone = nullptr;
  EnumFeatureGeometry* copy = new (std::nothrow) EnumFeatureGeometry(nullptr);
  if (!copy) return E_OUTOFMEMORY;
  ComPtr<IClone> result;
  HRESULT hr = framework::HandOutNew(copy, result.put());
  if (FAILED(hr)) return hr;
  result->Assign(static_cast<IClone*>(this));
  *clone = result.detach();
  return S_OK;
}

HRESULT EnumFeatureGeometry::Assign(IClone* other) {
  if (!other) return E_POINTER;
  ComPtr<IEnumGeometryBind> bind = Query<IEnumGeometryBind>(other);
  if (!bind) return E_INVALIDARG;
  ComPtr<IUnknown> source;
  ComPtr<IQueryFilter> filter;
  bind->get_GeometrySource(source.put());
  bind->get_OutputFilter(filter.put());
  // Source and filter are shared, not copied; the new search starts at the first feature.
  BindGeometrySource(filter.get(), source.get());
  return S_OK;
}

HRESULT EnumFeatureGeometry::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IEnumGeometryBind> bind = Query<IEnumGeometryBind>(other);
  if (!bind) return S_FALSE;
  ComPtr<IUnknown> source;
  ComPtr<IQueryFilter> filter;
  bind->get_GeometrySource(source.put());
  bind->get_OutputFilter(filter.put());
  // Two enumerators without a source are not equal; the search position plays no part.
  if (!Source() || !source || !SameValue(Source(), source.get())) return S_OK;
  bool same = true;
  if (outputFilter_ && filter) {
    same = SameValue(outputFilter_.get(), filter.get());
  } else if (outputFilter_ || filter) {
    same = false;
  }
  *equal = same ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT EnumFeatureGeometry::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!identical) return E_POINTER;
  *identical = VARIANT_FALSE;
  if (!other) return S_OK;
  ComPtr<IUnknown> mine;
  QueryInterface(IID_IUnknown, mine.put_void());
  if (IdentityOf(other) == mine.get()) *identical = VARIANT_TRUE;
  return S_OK;
}

}  // namespace recordkit
