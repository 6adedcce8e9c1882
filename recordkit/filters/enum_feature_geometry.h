// EnumFeatureGeometry: hands out, one after the other, the shapes of the features of a feature
// class or a selection set that pass an output filter. It keeps no geometries of its own: it holds
// a search over the source and takes each shape from the next feature of that search.
#pragma once
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/enum_geometry.h>
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/selections.h>
#include <interfaces/system/clone.h>
#include <platform/com_ptr.h>

#include <framework/unknown.h>

namespace recordkit {

class EnumFeatureGeometry final : public framework::Unknown,
                                  public IEnumGeometry,
                                  public IEnumGeometryBind,
                                  public IClone {
 public:
  explicit EnumFeatureGeometry(IUnknown* outer);
  ~EnumFeatureGeometry() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"EnumFeatureGeometry"; }
  HRESULT GetCLSID(CLSID* clsid) override;
  const wchar_t* GetProgID() override { return L"\"ovix.EnumFeatureGeometry\""; }

  // IEnumGeometry
  HRESULT Next(IGeometry** geometry) override;
  HRESULT Reset() override;
  HRESULT get_Count(LONG* count) override;

  // IEnumGeometryBind
  HRESULT BindGeometrySource(IQueryFilter* outputFilter, IUnknown* source) override;
  HRESULT get_GeometrySource(IUnknown** source) override;
  HRESULT get_OutputFilter(IQueryFilter** outputFilter) override;

  // IClone
  HRESULT Clone(IClone** clone) override;
  HRESULT Assign(IClone* other) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

 private:
  // The bound source: the feature class when there is one, else the selection set, else null.
  IUnknown* Source() const;

  ComPtr<IFeatureClass> featureClass_;
  ComPtr<ISelectionSet> selectionSet_;
  ComPtr<IFeatureCursor> cursor_;
  // The binder's own filter object, not a copy.
  ComPtr<IQueryFilter> outputFilter_;
  // Set by Next; Reset opens the search again only when it is set.
  bool started_ = false;
};

}  // namespace recordkit
