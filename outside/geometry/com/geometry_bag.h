// A bag of geometries: the members themselves (not copies), in the order added, with the bag's
// spatial reference. Cutting a polygon hands its pieces out in one.
#pragma once
#include <framework/unknown.h>
#include <interfaces/xml/xml_serialize.h>

#include <vector>

#include "com_support.h"

namespace ovix::geometry {

class GeometryBag : public framework::Unknown,
                    public IGeometryBag,
                    public IGeometryCollection,
                    public IXMLSerialize {
 public:
  explicit GeometryBag(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"GeometryBag"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_GeometryType(ovixGeometryType* type) override;
  HRESULT get_Dimension(LONG* dimension) override;
  HRESULT get_SpatialReference(ISpatialReference** reference) override;
  HRESULT putref_SpatialReference(ISpatialReference* reference) override;
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
  HRESULT SetEmpty() override;
  HRESULT QueryEnvelope(IEnvelope* envelope) override;
  HRESULT get_Envelope(IEnvelope** envelope) override;
  HRESULT Project(ISpatialReference* reference) override;
  HRESULT SnapToSpatialReference() override;

  HRESULT get_GeometryCount(LONG* count) override;
  HRESULT get_Geometry(LONG index, IGeometry** geometry) override;
  HRESULT AddGeometry(IGeometry* geometry) override;
  HRESULT RemoveGeometries(LONG index, LONG count) override;

  // IXMLSerialize
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

 private:
  Geometry Extent();

  std::vector<ComPtr<IGeometry>> members_;
  ComPtr<ISpatialReference> reference_;
};

HRESULT NewGeometryBag(ISpatialReference* reference, IGeometryCollection** out);

}  // namespace ovix::geometry
