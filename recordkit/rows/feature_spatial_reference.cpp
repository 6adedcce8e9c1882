// Shapes in their class's spatial reference: projected when theirs differs, snapped to the class's
// grid, given the shape field's M awareness; the checks that tell whether a geometry or a set is in
// it already; the geometry-update protocol of set operations; and the class's geometry checks.
#include <geostore/geomodel_util.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geodatabase/workspace_release.h>
#include <interfaces/geodatabase/workspaces.h>
#include <interfaces/system/clone.h>
#include <recordkitlib/recordkit_util.h>

#include "rows/feature.h"
#include "rows/optional_query.h"

namespace recordkit {

namespace {

// The same object: both absent, the same pointer, or the same identity.
bool SameObject(IUnknown* a, IUnknown* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  ComPtr<IUnknown> ia, ib;
  a->QueryInterface(IID_IUnknown, ia.put_void());
  b->QueryInterface(IID_IUnknown, ib.put_void());
  return ia && ia.get() == ib.get();
}

bool HasXYPrecision(ISpatialReference* reference) {
  VARIANT_BOOL has = VARIANT_FALSE;
  return reference && SUCCEEDED(reference->HasXYPrecision(&has)) && has;
}

// Projects the geometry into the reference unless it is there already, then snaps it when the
// reference has an XY precision. `snapFailure` replaces the snap's own code when not S_OK.
HRESULT MoveInto(IGeometry* geometry, ISpatialReference* reference, HRESULT snapFailure) {
  ComPtr<ISpatialReference> own;
  geometry->get_SpatialReference(own.put());
  HRESULT hr = S_OK;
  if (!SameObject(own.get(), reference) && FAILED(hr = geometry->Project(reference))) return hr;
  if (HasXYPrecision(reference) && FAILED(hr = geometry->SnapToSpatialReference())) {
    return snapFailure == S_OK
               ? hr
               : recordkitlib::RecordkitUtil::ChainError(snapFailure, IID_IFeatureEditImpl);
  }
  return S_OK;
}

}  // namespace

HRESULT Feature::SetSpatialReferenceGeometry(IGeometry* geometry) {
  if (!geometry || !table_) return S_OK;
  ComPtr<ISpatialReference> reference;
  HRESULT hr = ClassSpatialReference(&reference);
  if (FAILED(hr)) return hr;
  // A class without a spatial reference leaves its shapes as they are.
  if (!reference) return S_OK;
  if (FAILED(hr = MoveInto(geometry, reference.get(), S_OK))) return hr;
  if (!HasXYPrecision(reference.get())) return S_OK;
  return CheckZPolylineRelease(geometry);
}

HRESULT Feature::CheckZPolylineRelease(IGeometry* geometry) {
  ovixGeometryType type = ovixGeometryNull;
  VARIANT_BOOL zAware = VARIANT_FALSE;
  ComPtr<IZAware> awareness = QueryOptional<IZAware>(geometry);
  if (FAILED(geometry->get_GeometryType(&type)) || type != ovixGeometryPolyline || !awareness ||
      FAILED(awareness->get_ZAware(&zAware)) || !zAware) {
    return S_OK;
  }
  // The release counts as new enough unless a geodatabase workspace outside the file system
  // reports an older one.
  VARIANT_BOOL newEnough = VARIANT_TRUE;
  if (ComPtr<IDataset> dataset = TableAs<IDataset>()) {
    ComPtr<IWorkspace> workspace;
    HRESULT hr = dataset->get_Workspace(workspace.put());
    if (FAILED(hr)) return hr;
    ovixWorkspaceType workspaceType = ovixFileSystemWorkspace;
    if (workspace && SUCCEEDED(workspace->get_Type(&workspaceType)) &&
        workspaceType != ovixFileSystemWorkspace &&
        QueryOptional<IGeodatabaseRelease>(workspace.get())) {
      if (FAILED(hr = geostore::GeomodelUtil::IsAtOrAboveRelease(workspace.get(), 2, 4, -1,
                                                                 &newEnough)))
        return hr;
    }
  }
  if (newEnough) return S_OK;
  VARIANT_BOOL vertical = VARIANT_FALSE;
  ComPtr<IZ> z = QueryOptional<IZ>(geometry);
  if (z && SUCCEEDED(z->get_HasVerticalSegments(&vertical)) && vertical) {
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_Z_POLYLINE_NEEDS_NEWER_RELEASE,
                                                   IID_IFeatureEditImpl);
  }
  return S_OK;
}

HRESULT Feature::SetSpatialReferenceToSpecified(IGeometry* geometry, ISpatialReference* reference) {
  if (!geometry) return E_INVALIDARG;
  return MoveInto(geometry, reference, GDB_E_SNAP_FAILED);
}

HRESULT Feature::SetSpatialReference() {
  if (!shapeValue_) return E_FAIL;
  return SetSpatialReferenceGeometry(CurrentShape().get());
}

HRESULT Feature::SetSpatialReferenceSet(ISet* features) {
  if (!features) return E_POINTER;
  features->Reset();
  for (;;) {
    ComPtr<IUnknown> member;
    if (features->Next(member.put()) != S_OK || !member) break;
    ComPtr<IFeatureEditImpl> edit;
    member->QueryInterface(IID_IFeatureEditImpl, edit.put_void());
    HRESULT hr = edit ? edit->SetSpatialReference() : E_NOINTERFACE;
    if (FAILED(hr)) {
      features->Reset();
      return hr;
    }
  }
  features->Reset();
  return S_OK;
}

HRESULT Feature::VerifySpatialReferenceGeometry(IGeometry* geometry, VARIANT_BOOL* verified) {
  if (!verified) return E_POINTER;
  if (!geometry) {
    *verified = VARIANT_TRUE;
    return S_OK;
  }
  *verified = VARIANT_FALSE;
  ComPtr<ISpatialReference> reference;
  HRESULT hr = ClassSpatialReference(&reference);
  if (FAILED(hr)) return hr;
  ComPtr<ISpatialReference> own;
  geometry->get_SpatialReference(own.put());
  if (!own) {
    // A geometry without a spatial reference is given the class's.
    *verified = VARIANT_TRUE;
    return SetSpatialReferenceGeometry(geometry);
  }
  if (SameObject(own.get(), reference.get())) {
    *verified = VARIANT_TRUE;
    return S_OK;
  }
  ComPtr<IClone> ownClone, classClone;
  ownClone = QueryOptional<IClone>(own);
  if (reference) classClone = QueryOptional<IClone>(reference);
  if (!ownClone || !classClone) return S_OK;
  VARIANT_BOOL equal = VARIANT_FALSE;
  if (FAILED(hr = ownClone->IsEqual(classClone.get(), &equal))) return hr;
  *verified = equal ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT Feature::VerifySpatialReference(VARIANT_BOOL* verified) {
  if (!verified) return E_POINTER;
  if (!shapeValue_) return E_FAIL;
  return VerifySpatialReferenceGeometry(CurrentShape().get(), verified);
}

HRESULT Feature::VerifySpatialReferenceSet(ISet* features, VARIANT_BOOL* verified) {
  if (!verified) return E_POINTER;
  *verified = VARIANT_TRUE;
  if (!features) return S_OK;
  features->Reset();
  for (;;) {
    ComPtr<IUnknown> member;
    if (features->Next(member.put()) != S_OK || !member) break;
    ComPtr<IFeatureEditImpl> edit;
    member->QueryInterface(IID_IFeatureEditImpl, edit.put_void());
    if (!edit) return E_NOINTERFACE;
    HRESULT hr = edit->VerifySpatialReference(verified);
    if (FAILED(hr)) return hr;
    if (!*verified) break;
  }
  features->Reset();
  return S_OK;
}

HRESULT Feature::InitGeometryUpdate(ISet* features, VARIANT_BOOL* created) {
  VARIANT_BOOL verified = VARIANT_FALSE;
  HRESULT hr = VerifySpatialReferenceSet(features, &verified);
  if (FAILED(hr)) return hr;
  if (!verified)
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_NOT_IN_CLASS_SPATIAL_REFERENCE,
                                                   IID_IFeature);
  return CreateNotificationContext(features, created);
}

HRESULT Feature::InitGeometryUpdateSetSpatialReference(ISet* features, VARIANT_BOOL* created) {
  return CreateNotificationContext(features, created);
}

HRESULT Feature::AbortGeometryUpdate(VARIANT_BOOL created) {
  if (!created) return S_OK;
  return FAILED(ClearNotificationContext()) ? E_FAIL : S_OK;
}

HRESULT Feature::AdjustMAwarenessAndSnap(IGeometry* geometry) {
  if (!geometry) return S_OK;
  VARIANT_BOOL hasM = VARIANT_FALSE;
  if (ComPtr<IGeometryDef> definition = ShapeGeometryDef()) definition->get_HasM(&hasM);
  ComPtr<IMAware> mAware;
  mAware = QueryOptional<IMAware>(geometry);
  if (mAware) mAware->put_MAware(hasM ? VARIANT_TRUE : VARIANT_FALSE);
  if (!hasM) return S_OK;
  ComPtr<ISpatialReference> reference;
  geometry->get_SpatialReference(reference.put());
  if (!reference) return S_OK;
  ComPtr<IControlPrecision> control;
  VARIANT_BOOL controlled = VARIANT_TRUE;
  control = QueryOptional<IControlPrecision>(reference);
  if (control) control->get_IsPrecisionControlled(&controlled);
  VARIANT_BOOL hasMPrecision = VARIANT_FALSE;
  ComPtr<IMSnap> snap;
  snap = QueryOptional<IMSnap>(geometry);
  if (controlled && SUCCEEDED(reference->HasMPrecision(&hasMPrecision)) && hasMPrecision && snap) {
    return snap->SnapMsToSpatialReference();
  }
  return S_OK;
}

HRESULT Feature::IsValidGeometry(IGeometry* geometry) {
  ovixGeometryType type = ovixGeometryNull;
  HRESULT hr = geometry->get_GeometryType(&type);
  if (FAILED(hr)) return hr;
  ComPtr<IGeometryDef> definition = ShapeGeometryDef();
  // The class's shape type is its shape field's geometry type.
  ovixGeometryType classType = type;
  if (table_ && definition) definition->get_GeometryType(&classType);
  if (type != classType) {
    if (type != ovixGeometryPoint) return GDB_E_WRONG_GEOMETRY_TYPE;
    ComPtr<IClass> tableClass = TableAs<IClass>();
    ComPtr<IUnknown> extension;
    ComPtr<IFeatureClassCreation> creation;
    VARIANT_BOOL accepts = VARIANT_FALSE;
    if (!tableClass || FAILED(tableClass->get_Extension(extension.put())) || !extension ||
        FAILED(extension->QueryInterface(IID_IFeatureClassCreation, creation.put_void())) ||
        !creation || FAILED(creation->get_AcceptsPointShapes(&accepts)) || !accepts) {
      return GDB_E_WRONG_GEOMETRY_TYPE;
    }
  }
  VARIANT_BOOL zAware = VARIANT_FALSE;
  VARIANT_BOOL hasZ = VARIANT_FALSE;
  ComPtr<IZAware> z;
  z = QueryOptional<IZAware>(geometry);
  if (z) z->get_ZAware(&zAware);
  if (definition) definition->get_HasZ(&hasZ);
  if (zAware && !hasZ) return GDB_E_Z_NOT_EXPECTED;
  if (!zAware && hasZ) return GDB_E_Z_MISSING;
  if (zAware) {
    VARIANT_BOOL simple = VARIANT_FALSE;
    if (FAILED(hr = z->get_ZSimple(&simple))) return hr;
    return simple ? S_OK : GDB_E_Z_NOT_SIMPLE;
  }
  return S_OK;
}

}  // namespace recordkit
