#include "geometry_bag.h"

#include <geometry/shape_ops.h>

namespace ovix::geometry {

HRESULT NewGeometryBag(ISpatialReference* reference, IGeometryCollection** out) {
  return Guarded(
      [&] {
        if (!out) return E_POINTER;
        *out = nullptr;
        auto* bag = new GeometryBag(nullptr);
        bag->putref_SpatialReference(reference);
        return framework::HandOutNew(bag, out);
      },
      GeometryFailure);
}

HRESULT GeometryBag::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IGeometry || riid == IID_IGeometryBag)
    return AnswerInterface(static_cast<IGeometryBag*>(this), object);
  if (riid == IID_IGeometryCollection)
    return AnswerInterface(static_cast<IGeometryCollection*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT GeometryBag::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_GeometryBag;
  return S_OK;
}

HRESULT GeometryBag::get_GeometryType(ovixGeometryType* type) {
  if (!type) return E_POINTER;
  *type = ovixGeometryBag;
  return S_OK;
}

HRESULT GeometryBag::get_Dimension(LONG* dimension) {
  if (!dimension) return E_POINTER;
  LONG highest = 0;
  for (const ComPtr<IGeometry>& g : members_) {
    LONG d = 0;
    if (SUCCEEDED(g->get_Dimension(&d))) highest = std::max(highest, d);
  }
  *dimension = highest;
  return S_OK;
}

HRESULT GeometryBag::get_SpatialReference(ISpatialReference** reference) {
  if (!reference) return E_POINTER;
  return reference_.CopyTo(reference);
}

HRESULT GeometryBag::putref_SpatialReference(ISpatialReference* reference) {
  reference_ = ComPtr<ISpatialReference>(reference);
  return S_OK;
}

HRESULT GeometryBag::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  *empty = VB(members_.empty());
  return S_OK;
}

HRESULT GeometryBag::SetEmpty() {
  members_.clear();
  return S_OK;
}

Geometry GeometryBag::Extent() {
  Geometry env(Kind::Envelope);
  Box box;
  for (const ComPtr<IGeometry>& g : members_) box.add(GeometryValueOf(g.get()).box());
  env.setEnvelopeBox(box);
  return env;
}

HRESULT GeometryBag::QueryEnvelope(IEnvelope* envelope) {
  return Guarded(
      [&] {
        ComPtr<IGeometryEngineAccess> access = QueryAs<IGeometryEngineAccess>(envelope);
        if (!access) return envelope ? E_INVALIDARG : E_POINTER;
        access->Engine() = Extent();
        access->Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryBag::get_Envelope(IEnvelope** envelope) {
  return Guarded(
      [&] {
        if (!envelope) return E_POINTER;
        *envelope = nullptr;
        ComPtr<IGeometry> made;
        HRESULT hr = NewGeometry(Extent(), reference_.get(), false, made.put());
        if (FAILED(hr)) return hr;
        return made->QueryInterface(IID_IEnvelope, reinterpret_cast<void**>(envelope));
      },
      GeometryFailure);
}

HRESULT GeometryBag::Project(ISpatialReference* reference) {
  for (const ComPtr<IGeometry>& g : members_) {
    HRESULT hr = g->Project(reference);
    if (FAILED(hr)) return hr;
  }
  reference_ = ComPtr<ISpatialReference>(reference);
  return S_OK;
}

HRESULT GeometryBag::SnapToSpatialReference() {
  for (const ComPtr<IGeometry>& g : members_) {
    HRESULT hr = g->SnapToSpatialReference();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT GeometryBag::get_GeometryCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(members_.size());
  return S_OK;
}

HRESULT GeometryBag::get_Geometry(LONG index, IGeometry** geometry) {
  if (!geometry) return E_POINTER;
  *geometry = nullptr;
  if (index < 0 || static_cast<size_t>(index) >= members_.size()) return E_INVALIDARG;
  return members_[static_cast<size_t>(index)].CopyTo(geometry);
}

HRESULT GeometryBag::AddGeometry(IGeometry* geometry) {
  return Guarded(
      [&] {
        if (!geometry) return E_POINTER;
        members_.emplace_back(geometry);
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryBag::RemoveGeometries(LONG index, LONG count) {
  if (index < 0 || count < 0 ||
      static_cast<size_t>(index) + static_cast<size_t>(count) > members_.size())
    return E_INVALIDARG;
  members_.erase(members_.begin() + index, members_.begin() + index + count);
  return S_OK;
}

}  // namespace ovix::geometry
