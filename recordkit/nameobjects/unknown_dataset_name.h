// FdbUnknownDatasetName: the name of a dataset whose kind the system does not know. It carries a
// name, a name string and a workspace name so that the dataset can be listed, answers the category
// "Unknown Dataset", and refuses to be opened or typed.
#pragma once
#include <interfaces/geodatabase/names.h>
#include <platform/com_ptr.h>
#include <zyqcore/string.h>

#include <framework/unknown.h>

#include "nameobjects/name_support.h"

class FdbUnknownDatasetName final : public Unknown, public IName, public IDatasetName {
 public:
  explicit FdbUnknownDatasetName(IUnknown* outer) : Unknown(outer), name_(L""), nameString_(L"") {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FdbUnknownDatasetName"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_NameString(BSTR* text) override;
  HRESULT put_NameString(BSTR text) override;
  // Always 0x80040315, chained as error information; the result stays null.
  HRESULT Open(IUnknown** object) override;

  HRESULT get_Name(BSTR* name) override;
  HRESULT put_Name(BSTR name) override;
  // Always 0x80040315, chained as error information; the type is -1.
  HRESULT get_Type(ovixDatasetType* type) override;
  HRESULT get_Category(BSTR* category) override;
  // The category is fixed; the text given is ignored.
  HRESULT put_Category(BSTR) override { return S_OK; }
  HRESULT get_WorkspaceName(IWorkspaceName** name) override { return workspaceName_.CopyTo(name); }
  HRESULT putref_WorkspaceName(IWorkspaceName* name) override;
  HRESULT get_SubsetNames(IEnumDatasetName** names) override { return names::NoSubsets(names); }

 private:
  String name_;
  String nameString_;
  ComPtr<IWorkspaceName> workspaceName_;
};
