// A workspace double that reports a geodatabase release through IGeodatabaseRelease (or does not
// answer it), for the release gates and the code that asks them. Any of the three getters can be
// made to fail. Its IWorkspace answers come from WorkspaceBasics, which other workspace doubles
// share.
#pragma once
#include <interfaces/geodatabase/workspace_release.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/com_ptr.h>
#include <test_support/double_unknown.h>
#include <test_support/out_value.h>

namespace test_support {

// What workspace doubles answer of IWorkspace: their type and that they are no folder; the rest is
// refused.
class WorkspaceBasics : public IWorkspace {
 public:
  ovixWorkspaceType type = ovixLocalDatabaseWorkspace;

  HRESULT get_ConnectionProperties(IPropertySet** properties) override {
    return Refuse(properties);
  }
  HRESULT get_WorkspaceFactory(IWorkspaceFactory** factory) override { return Refuse(factory); }
  HRESULT get_PathName(BSTR* path) override { return Refuse(path); }
  HRESULT get_Type(ovixWorkspaceType* result) override { return OutValue(result, type); }
  HRESULT IsDirectory(VARIANT_BOOL* directory) override { return OutFlag(directory, false); }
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

class ReleaseWorkspace final : public DoubleUnknown<WorkspaceBasics, IGeodatabaseRelease> {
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

  // IGeodatabaseRelease
  HRESULT get_MajorVersion(LONG* value) override { return Answer(0, major, value); }
  HRESULT get_MinorVersion(LONG* value) override { return Answer(1, minor, value); }
  HRESULT get_BugfixVersion(LONG* value) override { return Answer(2, bugfix, value); }

 private:
  ReleaseWorkspace(LONG major, LONG minor, LONG bugfix)
      : major(major), minor(minor), bugfix(bugfix) {}
  ~ReleaseWorkspace() override = default;
  void* Offered(REFIID riid) override {
    if (riid == IID_IGeodatabaseRelease && !answersRelease) return nullptr;
    return InterfaceOf<IWorkspace, IGeodatabaseRelease>(this, riid);
  }

  HRESULT Answer(int getter, LONG number, LONG* value) {
    if (!value) return E_POINTER;
    if (getter == failingGetter) return failure;
    *value = number;
    return S_OK;
  }
};

}  // namespace test_support
