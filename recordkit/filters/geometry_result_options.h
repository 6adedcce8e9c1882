// GeometryResultOptions: how the geometries of query results are to be densified and generalized.
// A plain value object of five values that its readers apply; it persists as a stream and as XML.
#pragma once
#include <interfaces/geodatabase/geometry_result_options.h>
#include <interfaces/geodatabase/version_support.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/stream.h>

#include <framework/unknown.h>

namespace recordkit {

class GeometryResultOptions final : public framework::Unknown,
                                    public IGeometryResultOptions,
                                    public IXMLSerialize,
                                    public IPersistStream,
                                    public IXMLVersionSupport,
                                    public IDocumentVersionSupportGEN {
 public:
  explicit GeometryResultOptions(IUnknown* outer) : framework::Unknown(outer) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"GeometryResultOptions"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_DensifyGeometries(VARIANT_BOOL* densify) override;
  HRESULT put_DensifyGeometries(VARIANT_BOOL densify) override;
  HRESULT get_MaximumSegmentLength(DOUBLE* length) override;
  HRESULT put_MaximumSegmentLength(DOUBLE length) override;
  HRESULT get_MaximumDeviation(DOUBLE* deviation) override;
  HRESULT put_MaximumDeviation(DOUBLE deviation) override;
  HRESULT get_GeneralizeGeometries(VARIANT_BOOL* generalize) override;
  HRESULT put_GeneralizeGeometries(VARIANT_BOOL generalize) override;
  HRESULT get_MaximumAllowableOffset(DOUBLE* offset) override;
  HRESULT put_MaximumAllowableOffset(DOUBLE offset) override;

  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  HRESULT get_MinNamespaceSupported(BSTR* ns) override;

  HRESULT IsSupportedAtVersion(ovixTarvolaVersion release, VARIANT_BOOL* supported) override;
  HRESULT ConvertToSupportedObject(ovixTarvolaVersion release, VARIANT* substitute) override;

 private:
  void SetInitialValues();

  VARIANT_BOOL densifyGeometries_ = VARIANT_FALSE;
  double maximumSegmentLength_ = -1.0;
  double maximumDeviation_ = 0.0;
  VARIANT_BOOL generalizeGeometries_ = VARIANT_FALSE;
  double maximumAllowableOffset_ = 0.0;
  bool dirty_ = false;
};

}  // namespace recordkit
