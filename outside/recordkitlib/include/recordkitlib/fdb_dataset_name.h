// FdbDatasetName: the base of dataset names that keep a name, a name string, a category and the
// workspace name through which the dataset is reached, and persist them. The derived class supplies
// IUnknown, Open, get_Type and GetClassID.
#pragma once
#include <interfaces/geodatabase/names.h>
#include <platform/api.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>
#include <zyqcore/string.h>

class OVIX_EXPORT FdbDatasetName : public IName, public IDatasetName, public IPersistStream {
 public:
  // IName
  HRESULT get_NameString(BSTR* text) override;
  HRESULT put_NameString(BSTR text) override;

  // IDatasetName
  HRESULT get_Name(BSTR* name) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT get_Category(BSTR* category) override;
  HRESULT put_Category(BSTR category) override;
  HRESULT get_WorkspaceName(IWorkspaceName** name) override;
  HRESULT putref_WorkspaceName(IWorkspaceName* name) override;
  // A plain dataset has no subsets: S_OK and null.
  HRESULT get_SubsetNames(IEnumDatasetName** names) override;

  // IPersistStream. Form: version 1, the name, the name string and the category as string records,
  // and the workspace name as an embedded object with its class identifier.
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return S_OK; }

 protected:
  FdbDatasetName();
  virtual ~FdbDatasetName();
  FdbDatasetName(const FdbDatasetName&) = delete;
  FdbDatasetName& operator=(const FdbDatasetName&) = delete;

  // Runs whenever the workspace name is replaced (also by Load), so that a derived class can drop
  // what it learnt from the old workspace.
  virtual void WorkspaceNameChanged() {}

  const String& Name() const { return name_; }
  IWorkspaceName* WorkspaceNameHeld() const { return workspaceName_.get(); }

 private:
  String name_;
  String nameString_;
  String category_;
  ComPtr<IWorkspaceName> workspaceName_;
};
