// The workspace cache: workspaces found again by their connection properties, held while listed.
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/workspaces.h>

#include "name_test_support.h"

namespace recordkit {

using test_support::NewPropertySet;

namespace {

// A workspace connected as its properties, whose IsConnectedAs can be made to fail.
class CachedWorkspace final : public IWorkspace, public IWorkspaceConnection {
 public:
  explicit CachedWorkspace(ComPtr<IPropertySet> properties, bool failing = false)
      : properties_(std::move(properties)), failing_(failing) {}
  NAME_TEST_COUNTED_UNKNOWN
  HRESULT get_ConnectionProperties(IPropertySet** properties) override {
    return properties_.CopyTo(properties);
  }
  HRESULT get_WorkspaceFactory(IWorkspaceFactory**) override { return E_NOTIMPL; }
  HRESULT get_PathName(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Type(ovixWorkspaceType*) override { return E_NOTIMPL; }
  HRESULT IsDirectory(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT ExecuteSQL(BSTR) override { return E_NOTIMPL; }
  HRESULT put_PathName(BSTR) override { return E_NOTIMPL; }
  HRESULT IsConnectedAs(IPropertySet* properties, VARIANT_BOOL* connected) override {
    if (failing_) return E_UNEXPECTED;
    return properties_->IsEqual(properties, connected);
  }
  ULONG count() const { return count_; }

 private:
  void* Find(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IWorkspace) return static_cast<IWorkspace*>(this);
    if (riid == IID_IWorkspaceConnection) return static_cast<IWorkspaceConnection*>(this);
    return nullptr;
  }
  ComPtr<IPropertySet> properties_;
  bool failing_;
  ULONG count_ = 1;
};

class WorkspaceCacheTest : public NameTest {
 protected:
  ComPtr<CachedWorkspace> Workspace(const wchar_t* server, bool failing = false) {
    return ComPtr<CachedWorkspace>::Adopt(
        new CachedWorkspace(NewPropertySet({{L"SERVER", server}}), failing));
  }
  static IWorkspace* Face(const ComPtr<CachedWorkspace>& workspace) { return workspace.get(); }
};

TEST_F(WorkspaceCacheTest, SearchFindsTheEarliestWorkspaceConnectedAsTheProperties) {
  ComPtr<IWorkspaceCache2> cache = New<IWorkspaceCache2>(CLSID_WorkspaceCache);
  ComPtr<IWorkspace> found;
  EXPECT_EQ(cache->Search(NewPropertySet({{L"SERVER", L"a"}}).get(), found.put()), S_FALSE);
  EXPECT_FALSE(found);

  auto first = Workspace(L"a"), second = Workspace(L"a"), other = Workspace(L"b"),
       broken = Workspace(L"c", true);
  for (auto* workspace : {&first, &other, &broken, &second})
    ASSERT_EQ(cache->Add(Face(*workspace)), S_OK);
  ASSERT_EQ(cache->Add(Face(first)), S_OK);  // listed twice
  LONG count = 0;
  ASSERT_EQ(cache->get_Count(&count), S_OK);
  EXPECT_EQ(count, 5);

  // The entry that fails to answer hides nothing.
  ASSERT_EQ(cache->Search(NewPropertySet({{L"SERVER", L"a"}}).get(), found.put()), S_OK);
  EXPECT_EQ(found.get(), Face(first));
  ASSERT_EQ(cache->Search(NewPropertySet({{L"SERVER", L"b"}}).get(), found.put()), S_OK);
  EXPECT_EQ(found.get(), Face(other));
  EXPECT_EQ(cache->Search(NewPropertySet({{L"SERVER", L"c"}}).get(), found.put()), S_FALSE);

  // Removing the second removes the first entry connected as the same properties.
  ASSERT_EQ(cache->Remove(Face(second)), S_OK);
  ASSERT_EQ(cache->get_Workspace(0, found.put()), S_OK);
  EXPECT_EQ(found.get(), Face(other));
  ASSERT_EQ(cache->get_Count(&count), S_OK);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(cache->get_Workspace(count, found.put()), GDB_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(cache->get_Workspace(-1, found.put()), GDB_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(cache->Remove(Face(Workspace(L"z"))), E_FAIL);
  EXPECT_EQ(cache->Add(nullptr), E_POINTER);
  EXPECT_EQ(cache->Search(nullptr, found.put()), E_POINTER);
}

TEST_F(WorkspaceCacheTest, ListedWorkspacesAreHeldUntilRemovedOrTheCacheGoes) {
  auto workspace = Workspace(L"a");
  {
    ComPtr<IWorkspaceCache2> cache = New<IWorkspaceCache2>(CLSID_WorkspaceCache);
    ASSERT_EQ(cache->Add(Face(workspace)), S_OK);
    EXPECT_GT(workspace->count(), 1u);
    ASSERT_EQ(cache->Remove(Face(workspace)), S_OK);
    EXPECT_EQ(workspace->count(), 1u);
    ASSERT_EQ(cache->Add(Face(workspace)), S_OK);
  }
  EXPECT_EQ(workspace->count(), 1u);
}

}  // namespace

}  // namespace recordkit
