// FdbFeatureClassName: the name of a feature class (dataset type 5). Besides the dataset name it
// carries the shape and feature types, the shape field name, the object class ID and model name it
// learns once for its life, file status values, and the names of the datasets
// that control the class: its feature dataset, its topology and further controllers. It opens the
// class from its feature dataset when it has one, else from the workspace, and persists itself.
// An outer object may aggregate it; the type and the name object passed to the workspace are then
// the outer object's.
#pragma once
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/metadata.h>
#include <interfaces/geodatabase/names.h>
#include <interfaces/objects/set.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>
#include <recordkitlib/fdb_dataset_name.h>
#include <zyqcore/string.h>

#include <framework/unknown.h>

#include "nameobjects/dataset_name_services.h"
#include "nameobjects/name_support.h"
#include "nameobjects/object_class_name_services.h"

namespace recordkit {

class FdbFeatureClassName final : public framework::Unknown,
                                  public recordkitlib::FdbDatasetNameBase<IDatasetName2>,
                                  public names::ObjectClassNameServices<FdbFeatureClassName>,
                                  public IFeatureClassName,
                                  public ITopologyClassName,
                                  public IPersistStream,
                                  public names::PrivilegeServices<FdbFeatureClassName>,
                                  public IMetadata,
                                  public IMetadataEdit,
                                  public INativeTypeInfo {
 public:
  explicit FdbFeatureClassName(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FdbFeatureClassName"; }
  HRESULT GetCLSID(CLSID* clsid) override { return GetClassID(clsid); }

  // IName, IDatasetName2: the base's, but for these.
  HRESULT Open(IUnknown** featureClass) override;
  HRESULT get_Type(ovixDatasetType* type) override;
  // Drops the feature dataset name.
  HRESULT putref_WorkspaceName(IWorkspaceName* name) override;
  HRESULT get_ControllerNames(ovixDatasetType type, IEnumDatasetName** names) override;
  HRESULT putref_ControllerName(IDatasetName* name) override;

  // IFeatureClassName
  HRESULT get_ShapeType(ovixGeometryType* type) override;
  HRESULT put_ShapeType(ovixGeometryType type) override;
  HRESULT get_FeatureType(ovixFeatureType* type) override;
  HRESULT put_FeatureType(ovixFeatureType type) override;
  HRESULT get_FeatureDatasetName(IDatasetName** name) override {
    return featureDatasetName_.CopyTo(name);
  }
  // Takes the feature dataset's workspace name as its own; null drops both.
  HRESULT putref_FeatureDatasetName(IDatasetName* name) override;
  HRESULT get_ShapeFieldName(BSTR* name) override { return names::CopyOut(shapeFieldName_, name); }
  HRESULT put_ShapeFieldName(BSTR name) override { return names::Assign(&shapeFieldName_, name); }

  // ITopologyClassName
  HRESULT get_TopologyName(ITopologyName** name) override { return topologyName_.CopyTo(name); }
  HRESULT putref_TopologyName(ITopologyName* name) override;

  // IPersistStream. Form: version 2, the name, name string, category and shape field name, the
  // shape and feature types, a 16-bit flag and the feature dataset name (flag 1) or the workspace
  // name (flag 0) as an embedded object, then a 16-bit flag and the topology name when it is 1.
  // Version 1 ends before the topology part.
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return S_OK; }

  // IMetadata, IMetadataEdit, INativeTypeInfo: passed to the workspace, which is asked for its
  // service before the name that it keeps the class under is made. A workspace without the
  // metadata or native-type service answers S_FALSE and null; one without a service to change or
  // check metadata, E_NOINTERFACE.
  HRESULT get_Metadata(IPropertySet** metadata) override;
  HRESULT put_Metadata(IPropertySet* metadata) override;
  HRESULT Synchronize(ovixMetadataSyncAction action, LONG value) override;
  HRESULT get_CanEditMetadata(VARIANT_BOOL* can) override;
  HRESULT get_NativeType(INativeType** nativeType) override;

  // What the object-class and privilege services ask of the name: the workspace, through the
  // feature dataset name's workspace name when one is held; the controlling object's name object;
  // the class's own name.
  HRESULT OpenWorkspace(ComPtr<IUnknown>* workspace);
  ComPtr<IDatasetName> ServiceName() { return QueryAs<IDatasetName>(ControllingUnknown()); }
  BString ClassKey() const { return BString(name_); }

 private:
  // The type and name under which the workspace keeps the class ("dataset:class" in a folder of
  // files when the class lives in a feature dataset); E_FAIL when they cannot be made.
  HRESULT MetadataKey(IUnknown* workspace, ovixDatasetType* type, BSTR* name);
  // Opens the workspace and asks it for a service and for the one that takes the name object
  // (`withNeither` when it has neither), makes the metadata key and hands all to `use`.
  template <class Service, class ByName, class Use>
  HRESULT AskWorkspace(HRESULT withNeither, Use use);

  String shapeFieldName_;
  ovixGeometryType shapeType_ = ovixGeometryNull;
  ovixFeatureType featureType_ = ovixFeatureTypeSimple;
  ComPtr<ITopologyName> topologyName_;
  ComPtr<IDatasetName> featureDatasetName_;
  ComPtr<ISet> controllers_;
  names::TypeGatedInterface privileges_{ovixRemoteDatabaseWorkspace};
};

}  // namespace recordkit
