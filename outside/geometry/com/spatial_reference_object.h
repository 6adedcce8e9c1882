// The component class of spatial references: one class for unknown, geographic and projected
// coordinate systems, answering the interface of the kind it holds. A new reference has its XY
// false origin at the corner of its horizon and the default resolutions and tolerances.
#pragma once
#include <framework/unknown.h>
#include <interfaces/system/clone.h>
#include <interfaces/xml/xml_serialize.h>

#include "com_support.h"

namespace ovix::geometry {

// A new BSTR of an engine text: ASCII, apart from names, which are read as Latin-1 rather than
// dropped; null when out of memory.
BSTR WideOf(const std::string& text);

class SpatialReferenceObject : public framework::Unknown,
                               public IGeographicCoordinateSystem,
                               public IProjectedCoordinateSystem5,
                               public IUnknownCoordinateSystem,
                               public ISpatialReferenceResolution,
                               public ISpatialReferenceTolerance,
                               public IControlPrecision2,
                               public ICompareCoordinateSystems,
                               public IClone,
                               public IPersistStream,
                               public IXMLSerialize,
                               public ISpatialReferenceEngineAccess {
 public:
  explicit SpatialReferenceObject(IUnknown* outer);
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"SpatialReference"; }
  HRESULT GetCLSID(CLSID* clsid) override { return GetClassID(clsid); }

  SpatialReference& Engine() override { return value_; }
  // Gives the reference a value and the defaults it lacks.
  void SetValue(const SpatialReference& value) { value_ = value; }
  static void ApplyDefaults(SpatialReference& value);

  // ISpatialReference
  HRESULT get_Name(BSTR* name) override;
  HRESULT get_FactoryCode(LONG* code) override;
  HRESULT ExportToText(BSTR* text) override;
  HRESULT HasXYPrecision(VARIANT_BOOL* has) override;
  HRESULT HasZPrecision(VARIANT_BOOL* has) override;
  HRESULT HasMPrecision(VARIANT_BOOL* has) override;
  HRESULT GetDomain(double* xmin, double* xmax, double* ymin, double* ymax) override;
  HRESULT SetDomain(double xmin, double xmax, double ymin, double ymax) override;
  HRESULT GetFalseOriginAndUnits(double* falseX, double* falseY, double* xyUnits) override;
  HRESULT SetFalseOriginAndUnits(double falseX, double falseY, double xyUnits) override;
  HRESULT GetZDomain(double* zmin, double* zmax) override;
  HRESULT SetZDomain(double zmin, double zmax) override;
  HRESULT GetZFalseOriginAndUnits(double* falseZ, double* zUnits) override;
  HRESULT SetZFalseOriginAndUnits(double falseZ, double zUnits) override;
  HRESULT GetMDomain(double* mmin, double* mmax) override;
  HRESULT SetMDomain(double mmin, double mmax) override;
  HRESULT GetMFalseOriginAndUnits(double* falseM, double* mUnits) override;
  HRESULT SetMFalseOriginAndUnits(double falseM, double mUnits) override;
  HRESULT IsPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) override;
  HRESULT get_RadiansPerUnit(double* radians) override;
  HRESULT get_MetersPerUnit(double* meters) override;
  HRESULT GetHorizon(double* xmin, double* ymin, double* xmax, double* ymax) override;

  // ISpatialReferenceResolution
  HRESULT ConstructFromHorizon() override;
  HRESULT SetDefaultXYResolution() override;
  HRESULT SetDefaultZResolution() override;
  HRESULT SetDefaultMResolution() override;
  HRESULT get_XYResolution(VARIANT_BOOL standardUnits, double* resolution) override;
  HRESULT put_XYResolution(VARIANT_BOOL standardUnits, double resolution) override;
  HRESULT get_ZResolution(VARIANT_BOOL standardUnits, double* resolution) override;
  HRESULT put_ZResolution(VARIANT_BOOL standardUnits, double resolution) override;
  HRESULT get_MResolution(double* resolution) override;
  HRESULT put_MResolution(double resolution) override;

  // ISpatialReferenceTolerance
  HRESULT SetDefaultXYTolerance() override;
  HRESULT SetDefaultZTolerance() override;
  HRESULT SetDefaultMTolerance() override;
  HRESULT get_XYTolerance(double* tolerance) override;
  HRESULT put_XYTolerance(double tolerance) override;
  HRESULT get_ZTolerance(double* tolerance) override;
  HRESULT put_ZTolerance(double tolerance) override;
  HRESULT get_MTolerance(double* tolerance) override;
  HRESULT put_MTolerance(double tolerance) override;
  HRESULT get_XYToleranceValid(ovixSRToleranceEnum* state) override;

  // IControlPrecision, IControlPrecision2
  HRESULT get_IsPrecisionControlled(VARIANT_BOOL* controlled) override;
  HRESULT get_IsHighPrecision(VARIANT_BOOL* high) override;
  HRESULT put_IsHighPrecision(VARIANT_BOOL high) override;

  // ICompareCoordinateSystems
  HRESULT CompareCoordinateSystems(ISpatialReference* other, VARIANT_BOOL includeVertical,
                                   VARIANT_BOOL* same) override;

  // IClone, IPersistStream
  HRESULT Clone(IClone** clone) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  // IXMLSerialize
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

 private:
  ISpatialReference* AsReference() { return static_cast<IGeographicCoordinateSystem*>(this); }
  template <class F>
  HRESULT Change(F f);

  SpatialReference value_;
  bool dirty_ = false;
};

}  // namespace ovix::geometry
