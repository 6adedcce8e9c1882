// GeometryDef: the geometry definition of a shape column (shape kind, Z and M, average points per
// shape, spatial reference and the cell sizes of its spatial-index grid levels).
#pragma once
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/system/clone.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>

#include <vector>

#include <framework/unknown.h>

namespace recordkit {

class GeometryDef final : public framework::Unknown,
                          public IGeometryDefEdit,
                          public IGeometryDefImpl,
                          public IClone,
                          public IPersistStream,
                          public IXMLSerialize {
 public:
  explicit GeometryDef(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"GeometryDef"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_AvgNumPoints(LONG* count) override;
  HRESULT get_GeometryType(ovixGeometryType* type) override;
  HRESULT get_GridSize(LONG index, DOUBLE* size) override;
  HRESULT get_GridCount(LONG* count) override;
  HRESULT get_SpatialReference(ISpatialReference** reference) override;
  HRESULT get_HasZ(VARIANT_BOOL* hasZ) override;
  HRESULT get_HasM(VARIANT_BOOL* hasM) override;
  HRESULT put_AvgNumPoints(LONG count) override;
  HRESULT put_GeometryType(ovixGeometryType type) override;
  HRESULT put_GridSize(LONG index, DOUBLE size) override;
  HRESULT put_GridCount(LONG count) override;
  HRESULT putref_SpatialReference(ISpatialReference* reference) override;
  HRESULT put_HasZ(VARIANT_BOOL hasZ) override;
  HRESULT put_HasM(VARIANT_BOOL hasM) override;

  HRESULT get_HasGrids(VARIANT_BOOL* hasGrids) override;
  HRESULT put_HasGrids(VARIANT_BOOL hasGrids) override;

  HRESULT Clone(IClone** clone) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  // Copies the definition from source to target as Clone and Assign do; `hasGrids` is the
  // HasGrids of the object that runs the copy.
  static HRESULT CopyGeometryDef(IGeometryDef* source, IGeometryDef* target, VARIANT_BOOL hasGrids);
  static HRESULT IsEqualGeometryDef(IGeometryDef* a, IGeometryDef* b, VARIANT_BOOL* equal);

 private:
  HRESULT LoadContent(IStream* stream);

  LONG avgNumPoints_ = 0;
  std::vector<double> gridSizes_;
  ovixGeometryType geometryType_ = ovixGeometryNull;
  ComPtr<ISpatialReference> spatialReference_;
  VARIANT_BOOL hasZ_ = VARIANT_FALSE;
  VARIANT_BOOL hasM_ = VARIANT_FALSE;
  VARIANT_BOOL hasGrids_ = VARIANT_TRUE;
  bool dirty_ = false;
};

}  // namespace recordkit
