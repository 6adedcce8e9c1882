#include "name_test_support.h"

#include <interfaces/geodatabase/workspace_factory.h>
#include <test_support/registry_values.h>
#include <zyqcore/memory_stream.h>

#include <framework/component_table.h>

namespace recordkit {

void NameTest::SetUp() {
  registry_ = std::make_unique<test_support::TempRegistry>();
  for (const char* library : {"ovix_xml", "ovix_objects"}) {
    ASSERT_EQ(test_support::CallLibraryEntry(library, "ovixDllRegisterServer"), S_OK) << library;
  }
  classes_ = std::make_unique<test_support::ProcessComponentTable>(g_components);
  ASSERT_EQ(classes_->registered(), S_OK);
  workspaces_ = std::make_unique<test_support::RecordingWorkspaces>();
}

void NameTest::TearDown() {
  EXPECT_EQ(workspaces_->LiveObjects(), 0) << "a workspace or dataset was not released";
  workspaces_.reset();
  classes_.reset();
  CoFreeUnusedLibraries();
  registry_.reset();
}

ComPtr<IWorkspaceName> NameTest::NewWorkspaceName(bool database, const wchar_t* path,
                                                  IPropertySet* properties) {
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
