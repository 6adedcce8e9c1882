// A workspace double that reports a geodatabase release through IGeodatabaseRelease (or does not
// answer it), for the release gates and the code that asks them. Any of the three getters can be
// made to fail. Its IWorkspace answers come from WorkspaceBasics, which other workspace doubles
// share.
#pragma once
#include <interfaces/geodatabase/workspace_release.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/com_ptr.h>

#include <atomic>

namespace test_support {

// What workspace doubles answer of IWorkspace: their type and that they are no folder; the rest is
// refused.
class WorkspaceBasics : public IWorkspace {
 public:
  ovixWorkspaceType type = ovixLocalDatabaseWorkspace;

  HRESULT get_ConnectionProperties(IPropertySet** properties) override { return Refuse(properties); }
  HRESULT get_WorkspaceFactory(IWorkspaceFactory** factory) override { return Refuse(factory); }
  HRESULT get_PathName(BSTR* path) override { return Refuse(path); }
  HRESULT get_Type(ovixWorkspaceType* result) override {
    if (!result) return E_POINTER;
    *result = type;
    return S_OK;
  }
  HRESULT IsDirectory(VARIANT_BOOL* directory) override {
    if (!directory) return E_POINTER;
    *directory = VARIANT_FALSE;
    return S_OK;
  }
  HRESULT ExecuteSQL(BSTR) override { return E_NOTIMPL; }

 protected:
  ~WorkspaceBasics() = default;

 private:
  template <class T>
  static HRESULT Refuse(T** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
};

class ReleaseWorkspace final : public WorkspaceBasics, public IGeodatabaseRelease {
 public:
  // A new workspace with one reference, held by the returned pointer.
  static ComPtr<ReleaseWorkspace> Create(LONG major, LONG minor, LONG bugfix) {
    return ComPtr<ReleaseWorkspace>::Adopt(new ReleaseWorkspace(major, minor, bugfix));
  }

  LONG major;
  LONG minor;
  LONG bugfix;
  bool answersRelease = true;
  // The getter that fails (0 major, 1 minor, 2 bugfix, -1 none) and its code.
  int failingGetter = -1;
  HRESULT failure = E_FAIL;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IWorkspace) *object = static_cast<IWorkspace*>(this);
    else if (riid == IID_IGeodatabaseRelease && answersRelease) *object = static_cast<IGeodatabaseRelease*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IGeodatabaseRelease
  HRESULT get_MajorVersion(LONG* value) override { return Answer(0, major, value); }
  HRESULT get_MinorVersion(LONG* value) override { return Answer(1, minor, value); }
  HRESULT get_BugfixVersion(LONG* value) override { return Answer(2, bugfix, value); }

 private:
  ReleaseWorkspace(LONG major, LONG minor, LONG bugfix) : major(major), minor(minor), bugfix(bugfix) {}
  ~ReleaseWorkspace() = default;

  HRESULT Answer(int getter, LONG number, LONG* value) {
    if (!value) return E_POINTER;
    if (getter == failingGetter) return failure;
    *value = number;
    return S_OK;
  }

  std::atomic<ULONG> refs_{1};
};

}  // namespace test_support
