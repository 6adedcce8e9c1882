#include <recordkitlib/cursor_base.h>

#include <interfaces/geometry/operators.h>

namespace recordkitlib {

namespace {

bool EnvelopesMeet(IGeometry* a, IGeometry* b) {
  ComPtr<IEnvelope> ea, eb;
  if (FAILED(a->get_Envelope(ea.put())) || !ea || FAILED(b->get_Envelope(eb.put())) || !eb)
    return false;
  double ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
  if (FAILED(ea->QueryCoords(&ax0, &ay0, &ax1, &ay1)) ||
      FAILED(eb->QueryCoords(&bx0, &by0, &bx1, &by1)))
    return false;
  return ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
}

}  // namespace

HRESULT CursorBase::SetupSpatialReference(IQueryFilter* filter, const wchar_t* shapeFieldName) {
  outputReference_.reset();
  if (!filter || !shapeFieldName) return S_OK;
  return filter->get_OutputSpatialReference(BString(shapeFieldName), outputReference_.put());
}

HRESULT CursorBase::SetupSpatialFilter(IQueryFilter* filter, bool exactTest) {
  hasSpatialFilter_ = false;
  queryShape_.reset();
  relationPattern_ = BString();
  relation_ = ovixSpatialRelUndefined;
  exactTest_ = exactTest;
  ComPtr<ISpatialFilter> spatial;
  if (!filter || FAILED(filter->QueryInterface(IID_ISpatialFilter, spatial.put_void())) || !spatial)
    return S_OK;
  HRESULT hr = spatial->get_Geometry(queryShape_.put());
  if (FAILED(hr)) return hr;
  if (!queryShape_) return S_OK;
  if (FAILED(hr = spatial->get_SpatialRel(&relation_))) return hr;
  if (relation_ == ovixSpatialRelRelation &&
      FAILED(hr = spatial->get_SpatialRelDescription(&relationPattern_)))
    return hr;
  hasSpatialFilter_ = true;
  return S_OK;
}

bool CursorBase::ShapePassesFilter(IGeometry* shape) const {
  if (!hasSpatialFilter_) return true;
  if (!shape) return false;
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (FAILED(shape->get_IsEmpty(&empty)) || empty == VARIANT_TRUE) return false;
  if (!exactTest_) return true;
  if (relation_ == ovixSpatialRelEnvelopeIntersects || relation_ == ovixSpatialRelIndexIntersects) {
    return EnvelopesMeet(queryShape_.get(), shape);
  }
  ComPtr<IRelationalOperator> op;
  if (FAILED(queryShape_->QueryInterface(IID_IRelationalOperator, op.put_void())) || !op)
    return false;
  VARIANT_BOOL answer = VARIANT_FALSE;
  HRESULT hr = S_OK;
  switch (relation_) {
    case ovixSpatialRelIntersects:
      hr = op->Disjoint(shape, &answer);
      return SUCCEEDED(hr) && answer == VARIANT_FALSE;
    case ovixSpatialRelTouches: hr = op->Touches(shape, &answer); break;
    case ovixSpatialRelOverlaps: hr = op->Overlaps(shape, &answer); break;
    case ovixSpatialRelCrosses: hr = op->Crosses(shape, &answer); break;
    case ovixSpatialRelWithin: hr = op->Within(shape, &answer); break;
    case ovixSpatialRelContains: hr = op->Contains(shape, &answer); break;
    case ovixSpatialRelRelation: hr = op->Relation(shape, relationPattern_.get(), &answer); break;
    default: return true;
  }
  return SUCCEEDED(hr) && answer == VARIANT_TRUE;
}

}  // namespace recordkitlib
