#include "spatial_reference_object.h"

#include <cmath>

#include "xml_elements.h"

namespace ovix::geometry {
namespace {

template <class T>
HRESULT Out(T* out, T value) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

}  // namespace

BSTR WideOf(const std::string& text) {
  std::wstring wide = WidenLatin1(text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

SpatialReferenceObject::SpatialReferenceObject(IUnknown* outer) : framework::Unknown(outer) {
  ApplyDefaults(value_);
}

void SpatialReferenceObject::ApplyDefaults(SpatialReference& v) {
  v.constructFromHorizon();
  v.setDefaultXYResolution();
  v.setDefaultZResolution();
  v.setDefaultMResolution();
  v.setDefaultXYTolerance();
  v.setDefaultZTolerance();
  v.setDefaultMTolerance();
}

HRESULT SpatialReferenceObject::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  CoordSysKind kind = value_.kind();
  if (riid == IID_ISpatialReference) return AnswerInterface(AsReference(), object);
  if (riid == IID_IGeographicCoordinateSystem && kind == CoordSysKind::Geographic)
    return AnswerInterface(static_cast<IGeographicCoordinateSystem*>(this), object);
  if ((riid == IID_IProjectedCoordinateSystem || riid == IID_IProjectedCoordinateSystem5) &&
      kind == CoordSysKind::Projected)
    return AnswerInterface(static_cast<IProjectedCoordinateSystem5*>(this), object);
  if (riid == IID_IUnknownCoordinateSystem && kind == CoordSysKind::Unknown)
    return AnswerInterface(static_cast<IUnknownCoordinateSystem*>(this), object);
  if (riid == IID_ISpatialReferenceResolution)
    return AnswerInterface(static_cast<ISpatialReferenceResolution*>(this), object);
  if (riid == IID_ISpatialReferenceTolerance)
    return AnswerInterface(static_cast<ISpatialReferenceTolerance*>(this), object);
  if (riid == IID_IControlPrecision || riid == IID_IControlPrecision2)
    return AnswerInterface(static_cast<IControlPrecision2*>(this), object);
  if (riid == IID_ICompareCoordinateSystems)
    return AnswerInterface(static_cast<ICompareCoordinateSystems*>(this), object);
  if (riid == IID_IClone) return AnswerInterface(static_cast<IClone*>(this), object);
  if (riid == IID_IPersist || riid == IID_IPersistStream)
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  if (riid == IID_ISpatialReferenceEngineAccess)
    return AnswerInterface(static_cast<ISpatialReferenceEngineAccess*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

template <class F>
HRESULT SpatialReferenceObject::Change(F f) {
  return Guarded(
      [&] {
        f();
        dirty_ = true;
        return S_OK;
      },
      GeometryFailure);
}

HRESULT SpatialReferenceObject::get_Name(BSTR* name) {
  if (!name) return E_POINTER;
  *name = WideOf(value_.name());
  return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT SpatialReferenceObject::get_FactoryCode(LONG* code) {
  return Out<LONG>(code, value_.factoryCode());
}

HRESULT SpatialReferenceObject::ExportToText(BSTR* text) {
  if (!text) return E_POINTER;
  *text = WideOf(value_.text());
  return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT SpatialReferenceObject::HasXYPrecision(VARIANT_BOOL* has) {
  return Out(has, VB(value_.xy().set));
}
HRESULT SpatialReferenceObject::HasZPrecision(VARIANT_BOOL* has) {
  return Out(has, VB(value_.z().set));
}
HRESULT SpatialReferenceObject::HasMPrecision(VARIANT_BOOL* has) {
  return Out(has, VB(value_.m().set));
}

HRESULT SpatialReferenceObject::GetDomain(double* xmin, double* xmax, double* ymin, double* ymax) {
  if (!xmin || !xmax || !ymin || !ymax) return E_POINTER;
  if (!value_.xy().set) return E_FAIL;
  Box d = value_.domain();
  *xmin = d.xmin;
  *xmax = d.xmax;
  *ymin = d.ymin;
  *ymax = d.ymax;
  return S_OK;
}

HRESULT SpatialReferenceObject::SetDomain(double xmin, double xmax, double ymin, double ymax) {
  return Change([&] { value_.setDomain(xmin, xmax, ymin, ymax); });
}

HRESULT SpatialReferenceObject::GetFalseOriginAndUnits(double* falseX, double* falseY,
                                                       double* xyUnits) {
  if (!falseX || !falseY || !xyUnits) return E_POINTER;
  if (!value_.xy().set) return E_FAIL;
  *falseX = value_.xy().origin;
  *falseY = value_.falseY();
  *xyUnits = value_.xy().units;
  return S_OK;
}

HRESULT SpatialReferenceObject::SetFalseOriginAndUnits(double falseX, double falseY,
                                                       double xyUnits) {
  return Change([&] { value_.setFalseOriginAndUnits(falseX, falseY, xyUnits); });
}

HRESULT SpatialReferenceObject::GetZDomain(double* zmin, double* zmax) {
  if (!zmin || !zmax) return E_POINTER;
  if (!value_.z().set) return E_FAIL;
  *zmin = value_.zDomain().min;
  *zmax = value_.zDomain().max;
  return S_OK;
}

HRESULT SpatialReferenceObject::SetZDomain(double zmin, double zmax) {
  return Change([&] { value_.setZDomain(zmin, zmax); });
}

HRESULT SpatialReferenceObject::GetZFalseOriginAndUnits(double* falseZ, double* zUnits) {
  if (!falseZ || !zUnits) return E_POINTER;
  if (!value_.z().set) return E_FAIL;
  *falseZ = value_.z().origin;
  *zUnits = value_.z().units;
  return S_OK;
}

HRESULT SpatialReferenceObject::SetZFalseOriginAndUnits(double falseZ, double zUnits) {
  return Change([&] { value_.setZFalseOriginAndUnits(falseZ, zUnits); });
}

HRESULT SpatialReferenceObject::GetMDomain(double* mmin, double* mmax) {
  if (!mmin || !mmax) return E_POINTER;
  if (!value_.m().set) return E_FAIL;
  *mmin = value_.mDomain().min;
  *mmax = value_.mDomain().max;
  return S_OK;
}

HRESULT SpatialReferenceObject::SetMDomain(double mmin, double mmax) {
  return Change([&] { value_.setMDomain(mmin, mmax); });
}

HRESULT SpatialReferenceObject::GetMFalseOriginAndUnits(double* falseM, double* mUnits) {
  if (!falseM || !mUnits) return E_POINTER;
  if (!value_.m().set) return E_FAIL;
  *falseM = value_.m().origin;
  *mUnits = value_.m().units;
  return S_OK;
}

HRESULT SpatialReferenceObject::SetMFalseOriginAndUnits(double falseM, double mUnits) {
  return Change([&] { value_.setMFalseOriginAndUnits(falseM, mUnits); });
}

HRESULT SpatialReferenceObject::IsPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  return Guarded(
      [&] {
        if (!equal) return E_POINTER;
        if (!other) return E_POINTER;
        *equal = VB(value_.isPrecisionEqual(*SpatialReferenceValueOf(other)));
        return S_OK;
      },
      GeometryFailure);
}

HRESULT SpatialReferenceObject::get_RadiansPerUnit(double* radians) {
  return Out(radians, value_.unitFactor());
}
HRESULT SpatialReferenceObject::get_MetersPerUnit(double* meters) {
  return Out(meters, value_.unitFactor());
}
HRESULT SpatialReferenceObject::GetHorizon(double* xmin, double* ymin, double* xmax, double* ymax) {
  if (!xmin || !ymin || !xmax || !ymax) return E_POINTER;
  const Box horizon = value_.horizon();
  *xmin = horizon.xmin;
  *ymin = horizon.ymin;
  *xmax = horizon.xmax;
  *ymax = horizon.ymax;
  return S_OK;
}

HRESULT SpatialReferenceObject::ConstructFromHorizon() {
  return Change([&] { value_.constructFromHorizon(); });
}
HRESULT SpatialReferenceObject::SetDefaultXYResolution() {
  return Change([&] { value_.setDefaultXYResolution(); });
}
HRESULT SpatialReferenceObject::SetDefaultZResolution() {
  return Change([&] { value_.setDefaultZResolution(); });
}
HRESULT SpatialReferenceObject::SetDefaultMResolution() {
  return Change([&] { value_.setDefaultMResolution(); });
}

HRESULT SpatialReferenceObject::get_XYResolution(VARIANT_BOOL standardUnits, double* resolution) {
  if (!resolution) return E_POINTER;
  if (!value_.xy().set) return E_FAIL;
  *resolution = value_.xyResolution() * (standardUnits ? value_.unitFactor() : 1);
  return S_OK;
}

HRESULT SpatialReferenceObject::put_XYResolution(VARIANT_BOOL standardUnits, double resolution) {
  return Change([&] {
    value_.setXYResolution(standardUnits ? resolution / value_.unitFactor() : resolution);
  });
}

HRESULT SpatialReferenceObject::get_ZResolution(VARIANT_BOOL, double* resolution) {
  if (!resolution) return E_POINTER;
  if (!value_.z().set) return E_FAIL;
  *resolution = value_.zResolution();
  return S_OK;
}

HRESULT SpatialReferenceObject::put_ZResolution(VARIANT_BOOL, double resolution) {
  return Change([&] { value_.setZResolution(resolution); });
}

HRESULT SpatialReferenceObject::get_MResolution(double* resolution) {
  if (!resolution) return E_POINTER;
  if (!value_.m().set) return E_FAIL;
  *resolution = value_.mResolution();
  return S_OK;
}

HRESULT SpatialReferenceObject::put_MResolution(double resolution) {
  return Change([&] { value_.setMResolution(resolution); });
}

HRESULT SpatialReferenceObject::SetDefaultXYTolerance() {
  return Change([&] { value_.setDefaultXYTolerance(); });
}
HRESULT SpatialReferenceObject::SetDefaultZTolerance() {
  return Change([&] { value_.setDefaultZTolerance(); });
}
HRESULT SpatialReferenceObject::SetDefaultMTolerance() {
  return Change([&] { value_.setDefaultMTolerance(); });
}
HRESULT SpatialReferenceObject::get_XYTolerance(double* t) { return Out(t, value_.xyTolerance()); }
HRESULT SpatialReferenceObject::get_ZTolerance(double* t) { return Out(t, value_.zTolerance()); }
HRESULT SpatialReferenceObject::get_MTolerance(double* t) { return Out(t, value_.mTolerance()); }
HRESULT SpatialReferenceObject::put_XYTolerance(double t) {
  return Change([&] { value_.setXYTolerance(t); });
}
HRESULT SpatialReferenceObject::put_ZTolerance(double t) {
  return Change([&] { value_.setZTolerance(t); });
}
HRESULT SpatialReferenceObject::put_MTolerance(double t) {
  return Change([&] { value_.setMTolerance(t); });
}

HRESULT SpatialReferenceObject::get_XYToleranceValid(ovixSRToleranceEnum* state) {
  if (!state) return E_POINTER;
  double t = value_.xyTolerance();
  if (std::isnan(t)) {
    *state = ovixSRToleranceIsNaN;
  } else if (!value_.xyToleranceValid()) {
    *state = ovixSRToleranceIsTooSmall;
  } else if (value_.xy().set &&
             t > std::max(value_.domain().width(), value_.domain().height()) / 10) {
    *state = ovixSRToleranceIsTooLarge;
  } else {
    *state = ovixSRToleranceOK;
  }
  return S_OK;
}

HRESULT SpatialReferenceObject::get_IsPrecisionControlled(VARIANT_BOOL* controlled) {
  return Out(controlled, VARIANT_TRUE);
}

HRESULT SpatialReferenceObject::get_IsHighPrecision(VARIANT_BOOL* high) {
  return Out(high, VB(value_.highPrecision()));
}

HRESULT SpatialReferenceObject::put_IsHighPrecision(VARIANT_BOOL high) {
  value_.setHighPrecision(high != VARIANT_FALSE);
  dirty_ = true;
  return S_OK;
}

HRESULT SpatialReferenceObject::CompareCoordinateSystems(ISpatialReference* other, VARIANT_BOOL,
                                                         VARIANT_BOOL* same) {
  return Guarded(
      [&] {
        if (!same) return E_POINTER;
        if (!other) return E_INVALIDARG;
        *same = VB(value_.isEqual(*SpatialReferenceValueOf(other)));
        return S_OK;
      },
      GeometryFailure);
}

HRESULT SpatialReferenceObject::Clone(IClone** clone) {
  return Guarded(
      [&] {
        if (!clone) return E_POINTER;
        *clone = nullptr;
        ComPtr<ISpatialReference> made;
        HRESULT hr = NewSpatialReference(value_, made.put());
        if (FAILED(hr)) return hr;
        return made->QueryInterface(IID_IClone, reinterpret_cast<void**>(clone));
      },
      GeometryFailure);
}

HRESULT SpatialReferenceObject::Assign(IClone* source) {
  return Guarded(
      [&] {
        if (!source) return E_POINTER;
        ComPtr<ISpatialReferenceEngineAccess> access =
            QueryAs<ISpatialReferenceEngineAccess>(source);
        if (!access) return E_INVALIDARG;
        value_ = access->Engine();
        dirty_ = true;
        return S_OK;
      },
      GeometryFailure);
}

HRESULT SpatialReferenceObject::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  return Guarded(
      [&] {
        if (!equal) return E_POINTER;
        *equal = VARIANT_FALSE;
        if (!other) return E_POINTER;
        ComPtr<ISpatialReferenceEngineAccess> access =
            QueryAs<ISpatialReferenceEngineAccess>(other);
        if (access) *equal = VB(value_.isEqual(access->Engine()));
        return S_OK;
      },
      GeometryFailure);
}

HRESULT SpatialReferenceObject::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  return SameObject(static_cast<IClone*>(this), other, identical);
}

HRESULT SpatialReferenceObject::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  switch (value_.kind()) {
    case CoordSysKind::Geographic: *clsid = CLSID_GeographicCoordinateSystem; break;
    case CoordSysKind::Projected: *clsid = CLSID_ProjectedCoordinateSystem; break;
    case CoordSysKind::Unknown: *clsid = CLSID_UnknownCoordinateSystem; break;
  }
  return S_OK;
}

HRESULT SpatialReferenceObject::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT SpatialReferenceObject::Save(IStream* stream, BOOL clearDirty) {
  return Guarded(
      [&] {
        if (!stream) return E_POINTER;
        HRESULT hr = WriteBlock(stream, value_.save());
        if (SUCCEEDED(hr) && clearDirty) dirty_ = false;
        return hr;
      },
      GeometryFailure);
}

HRESULT SpatialReferenceObject::Load(IStream* stream) {
  return Guarded(
      [&] {
        if (!stream) return E_POINTER;
        std::vector<uint8_t> block;
        HRESULT hr = ReadBlock(stream, &block);
        if (FAILED(hr)) return hr;
        size_t used = 0;
        SpatialReference loaded = SpatialReference::Load(block.data(), block.size(), &used);
        if (used != block.size()) return kInvalidData;
        value_ = loaded;
        dirty_ = false;
        return S_OK;
      },
      GeometryFailure);
}

HRESULT SpatialReferenceObject::GetSizeMax(ULARGE_INTEGER* size) {
  return Guarded(
      [&] {
        if (!size) return E_POINTER;
        size->QuadPart = 4 + value_.save().size();
        return S_OK;
      },
      GeometryFailure);
}

}  // namespace ovix::geometry

namespace ovix::geometry {

HRESULT NewSpatialReference(const SpatialReference& value, ISpatialReference** out) {
  return Guarded(
      [&] {
        if (!out) return E_POINTER;
        *out = nullptr;
        auto* object = new SpatialReferenceObject(nullptr);
        object->SetValue(value);
        return framework::HandOutNew(object, out);
      },
      GeometryFailure);
}

}  // namespace ovix::geometry
