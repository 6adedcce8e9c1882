#include "name_test_support.h"

#include <interfaces/geodatabase/workspace_factory.h>
#include <test_support/registry_values.h>
#include <zyqcore/memory_stream.h>

#include <framework/class_factory.h>

#include "collections/recordkit_collections.h"
#include "errors/fdo_error_manager.h"
#include "errors/geodatabase_error.h"
#include "nameobjects/aggregate_enumerators.h"
#include "nameobjects/container_enumerators.h"
#include "nameobjects/dataset_type_enum.h"
#include "nameobjects/feature_class_name.h"
#include "nameobjects/feature_dataset_name.h"
#include "nameobjects/geometric_network_name.h"
#include "nameobjects/schema_lock_info.h"
#include "nameobjects/table_name.h"
#include "nameobjects/unknown_dataset_name.h"
#include "nameobjects/workspace_cache.h"
#include "nameobjects/workspace_field_info.h"
#include "nameobjects/workspace_helper.h"
#include "nameobjects/workspace_item_info.h"
#include "nameobjects/workspace_item_to_name_map.h"
#include "nameobjects/workspace_property.h"
#include "nameobjects/workspace_name.h"

namespace recordkit {

namespace {

template <class T>
ComPtr<IUnknown> FactoryOf() {
  return ComPtr<IUnknown>::Adopt(new ClassFactory<T>());
}

}  // namespace

void NameTest::SetUp() {
  registry_ = std::make_unique<test_support::TempRegistry>();
  for (const char* library : {"ovix_xml", "ovix_objects"}) {
    ASSERT_EQ(test_support::CallLibraryEntry(library, "ovixDllRegisterServer"), S_OK) << library;
  }
  struct Entry {
    const CLSID* clsid;
    ComPtr<IUnknown> factory;
  };
  for (const Entry& entry : {Entry{&CLSID_WorkspaceName, FactoryOf<WorkspaceName>()},
                             Entry{&CLSID_TableName, FactoryOf<FdbTableName>()},
                             Entry{&CLSID_ObjectClassName, FactoryOf<FdbTableName>()},
                             Entry{&CLSID_UnknownDatasetName, FactoryOf<FdbUnknownDatasetName>()},
                             Entry{&CLSID_FeatureDatasetName, FactoryOf<FdbFeatureDatasetName>()},
                             Entry{&CLSID_FeatureClassName, FactoryOf<FdbFeatureClassName>()},
                             Entry{&CLSID_GeometricNetworkName, FactoryOf<FdbGeometricNetworkName>()},
                             Entry{&CLSID_AggregateDatasetEnumImpl, FactoryOf<AggregateDatasetEnumImpl>()},
                             Entry{&CLSID_AggregateDatasetNameEnumImpl, FactoryOf<AggregateDatasetNameEnumImpl>()},
                             Entry{&CLSID_EnumDatasetType, FactoryOf<DatasetTypeEnum>()},
                             Entry{&CLSID_SchemaLockEnumImpl, FactoryOf<SchemaLockEnumImpl>()},
                             Entry{&CLSID_WorkspaceCache, FactoryOf<WorkspaceCache>()},
                             Entry{&CLSID_WorkspaceHelper, FactoryOf<WorkspaceHelper>()},
                             Entry{&CLSID_WorkspaceProperty, FactoryOf<WorkspaceProperty>()},
                             Entry{&CLSID_WorkspaceFieldInfo, FactoryOf<WorkspaceFieldInfo>()},
                             Entry{&CLSID_WorkspaceFieldInfos, FactoryOf<WorkspaceFieldInfos>()},
                             Entry{&CLSID_WorkspaceItemInfo, FactoryOf<WorkspaceItemInfo>()},
                             Entry{&CLSID_WorkspaceItemToNameMap, FactoryOf<WorkspaceItemToNameMap>()},
                             Entry{&CLSID_FeatureClassContainerEnumImpl, FactoryOf<FeatureClassContainerEnumImpl>()},
                             Entry{&CLSID_ObjectClassContainerEnumImpl, FactoryOf<ObjectClassContainerEnumImpl>()},
                             Entry{&CLSID_FdoErrorManager, FactoryOf<FdoErrorManager>()},
                             Entry{&CLSID_GeoDatabaseError, FactoryOf<GeoDatabaseError>()}}) {
    classes_.push_back(std::make_unique<test_support::ProcessClass>(*entry.clsid, entry.factory.get()));
  }
  workspaces_ = std::make_unique<test_support::RecordingWorkspaces>();
}

void NameTest::TearDown() {
  EXPECT_EQ(workspaces_->LiveObjects(), 0) << "a workspace or dataset was not released";
  workspaces_.reset();
  classes_.clear();
  CoFreeUnusedLibraries();
  registry_.reset();
}

ComPtr<IWorkspaceName> NameTest::NewWorkspaceName(bool database, const wchar_t* path, IPropertySet* properties) {
  ComPtr<IWorkspaceNameImpl> impl = New<IWorkspaceNameImpl>(CLSID_WorkspaceName);
  ComPtr<IWorkspaceFactory> factory = test_support::RecordingWorkspaces::NewFactory(database);
  EXPECT_EQ(impl->Init(BString(path), properties, factory.get()), S_OK);
  return QueryAs<IWorkspaceName>(impl.get());
}

std::string NameTest::Saved(IUnknown* object, HRESULT* result) {
  ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(object);
  ComPtr<IStream> stream;
  EXPECT_EQ(CreateMemoryStream(stream.put()), S_OK);
  HRESULT hr = persist ? persist->Save(stream.get(), TRUE) : E_NOINTERFACE;
  if (result) {
    *result = hr;
  } else {
    EXPECT_EQ(hr, S_OK);
  }
  return test_support::StreamContents(stream.get());
}

}  // namespace recordkit
