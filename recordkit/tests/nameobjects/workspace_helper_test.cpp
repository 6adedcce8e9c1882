// The workspace helper between a workspace and its extension, and the workspace property value.
#include <interfaces/geodatabase/workspaces.h>

#include "name_test_support.h"

namespace recordkit {

namespace {

// An extension that records what its control interface is asked, and can refuse Init.
class RecordingExtension final : public IWorkspaceExtension, public IWorkspaceExtensionControl {
 public:
  RecordingExtension(bool controllable, HRESULT initResult)
      : controllable_(controllable), initResult_(initResult) {}
  NAME_TEST_COUNTED_UNKNOWN
  HRESULT Init(IWorkspaceHelper* helper) override {
    calls += L"Init ";
    ComPtr<IWorkspace> workspace;
    if (helper) helper->get_Workspace(workspace.put());
    sawWorkspace = workspace.get();
    return initResult_;
  }
  HRESULT Shutdown() override {
    calls += L"Shutdown ";
    return E_FAIL;  // not consulted
  }
  std::wstring calls;
  IWorkspace* sawWorkspace = nullptr;
  ULONG count() const { return count_; }

 private:
  void* Find(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IWorkspaceExtension)
      return static_cast<IWorkspaceExtension*>(this);
    if (riid == IID_IWorkspaceExtensionControl && controllable_)
      return static_cast<IWorkspaceExtensionControl*>(this);
    return nullptr;
  }
  bool controllable_;
  HRESULT initResult_;
  ULONG count_ = 1;
};

class WorkspaceHelperTest : public NameTest {
 protected:
  ComPtr<IWorkspace> OpenedWorkspace() {
    ComPtr<IUnknown> opened;
    EXPECT_EQ(
        QueryAs<IName>(NewWorkspaceName(false, L"", test_support::NewPropertySet({}).get()).get())
            ->Open(opened.put()),
        S_OK);
    return QueryAs<IWorkspace>(opened.get());
  }
};

TEST_F(WorkspaceHelperTest, InitBindsTheExtensionAndShutdownReleasesIt) {
  ComPtr<IWorkspace> workspace = OpenedWorkspace();
  ComPtr<IWorkspaceHelperImpl> helper = New<IWorkspaceHelperImpl>(CLSID_WorkspaceHelper);
  ComPtr<IWorkspaceHelper> face = QueryAs<IWorkspaceHelper>(helper.get());
  auto extension = ComPtr<RecordingExtension>::Adopt(new RecordingExtension(true, S_OK));
  ASSERT_EQ(helper->Init(workspace.get(), extension.get()), S_OK);
  EXPECT_EQ(extension->sawWorkspace, workspace.get());
  ComPtr<IWorkspaceExtension> held;
  ASSERT_EQ(helper->get_Extension(held.put()), S_OK);
  EXPECT_EQ(held.get(), static_cast<IWorkspaceExtension*>(extension.get()));
  held.reset();
  EXPECT_EQ(extension->count(), 2u);

  ASSERT_EQ(helper->Shutdown(), S_OK);
  EXPECT_EQ(extension->calls, L"Init Shutdown ");
  EXPECT_EQ(extension->count(), 1u);
  ComPtr<IWorkspace> none;
  ASSERT_EQ(face->get_Workspace(none.put()), S_OK);
  EXPECT_FALSE(none);
  EXPECT_EQ(helper->Shutdown(), S_OK);
  EXPECT_EQ(extension->calls, L"Init Shutdown ");
}

TEST_F(WorkspaceHelperTest, ExtensionsThatCannotBeBoundAreNotKept) {
  ComPtr<IWorkspace> workspace = OpenedWorkspace();
  struct Case {
    bool controllable;
    HRESULT init;
    HRESULT result;
    bool workspaceKept;
  };
  for (Case c :
       {Case{false, S_OK, E_FAIL, false}, Case{true, E_ACCESSDENIED, E_ACCESSDENIED, true}}) {
    ComPtr<IWorkspaceHelperImpl> helper = New<IWorkspaceHelperImpl>(CLSID_WorkspaceHelper);
    auto extension =
        ComPtr<RecordingExtension>::Adopt(new RecordingExtension(c.controllable, c.init));
    EXPECT_EQ(helper->Init(workspace.get(), extension.get()), c.result);
    ComPtr<IWorkspaceExtension> held;
    ASSERT_EQ(helper->get_Extension(held.put()), S_OK);
    EXPECT_FALSE(held);
    ComPtr<IWorkspace> kept;
    ASSERT_EQ(QueryAs<IWorkspaceHelper>(helper.get())->get_Workspace(kept.put()), S_OK);
    EXPECT_EQ(kept.get() == workspace.get(), c.workspaceKept);
    ASSERT_EQ(helper->Shutdown(), S_OK);
    EXPECT_EQ(extension->calls.find(L"Shutdown"), std::wstring::npos);
  }
  EXPECT_EQ(New<IWorkspaceHelperImpl>(CLSID_WorkspaceHelper)->Init(workspace.get(), nullptr),
            E_FAIL);
}

TEST_F(WorkspaceHelperTest, PropertyHoldsACopyOfItsValue) {
  ComPtr<IWorkspaceProperty> property = New<IWorkspaceProperty>(CLSID_WorkspaceProperty);
  VARIANT value;
  VariantInit(&value);
  ASSERT_EQ(property->get_PropertyValue(&value), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);
  VARIANT_BOOL flag = VARIANT_FALSE;
  ASSERT_EQ(property->get_IsReadOnly(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  ASSERT_EQ(property->get_IsSupported(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);

  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(L"4000");
  ASSERT_EQ(property->put_PropertyValue(text), S_OK);
  VariantClear(&text);
  ASSERT_EQ(property->get_PropertyValue(&value), S_OK);
  ASSERT_EQ(value.vt, VT_BSTR);
  EXPECT_EQ(Text(value.bstrVal), L"4000");
  VariantClear(&value);
  ASSERT_EQ(property->put_IsReadOnly(VARIANT_FALSE), S_OK);
  ASSERT_EQ(property->get_IsReadOnly(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(property->get_PropertyValue(nullptr), E_POINTER);
}

}  // namespace

}  // namespace recordkit
