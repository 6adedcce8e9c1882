// A workspace double for the name checker: its kind, its longest field name, its SQL syntax
// (reserved words and invalid characters, when it offers one) and the factory ProgID of its name.
#pragma once
#include <test_support/double_unknown.h>
#include <test_support/table_operations.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/names.h>
#include <interfaces/geodatabase/sql_syntax.h>
#include <interfaces/geodatabase/workspace_properties.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/com_ptr.h>

#include <string>
#include <vector>

namespace recordkit {

struct WorkspaceSetup {
  ovixWorkspaceType type = ovixRemoteDatabaseWorkspace;
  LONG maxNameLength = -1;  // -1: the workspace reports no limit
  bool hasSyntax = false;
  std::vector<std::wstring> keywords;
  std::wstring invalidChars, invalidStartingChars;
  std::wstring factoryProgId = L"ovix.TestWorkspaceFactory";
};

class TestWorkspace final
    : public test_support::DoubleUnknown<IWorkspace, IDataset, IWorkspaceProperties, ISQLSyntax,
                                         ISQLSyntaxImpl> {
 public:
  static ComPtr<IWorkspace> Create(const WorkspaceSetup& setup);

  HRESULT get_ConnectionProperties(IPropertySet**) override { return E_NOTIMPL; }
  HRESULT get_WorkspaceFactory(IWorkspaceFactory**) override { return E_NOTIMPL; }
  HRESULT get_PathName(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Type(ovixWorkspaceType* type) override;
  HRESULT IsDirectory(VARIANT_BOOL*) override { return E_NOTIMPL; }
  // Declared without override so that the double builds before and after IWorkspace gains it.
  HRESULT ExecuteSQL(BSTR) { return E_NOTIMPL; }

  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_FullName(IName** name) override;
  HRESULT get_Type(ovixDatasetType*) override { return E_NOTIMPL; }
  HRESULT get_Workspace(IWorkspace**) override { return E_NOTIMPL; }
  OVIX_TEST_DATASET_UPKEEP_REFUSED

  HRESULT get_Property(ovixWorkspacePropertyGroupType group, LONG property,
                       IWorkspaceProperty** value) override;

  HRESULT ParseColumnName(BSTR, BSTR*, BSTR*, BSTR*, BSTR*) override { return E_NOTIMPL; }
  HRESULT GetKeywords(IEnumBSTR** keywords) override;
  HRESULT GetInvalidCharacters(BSTR* characters) override;
  HRESULT GetInvalidStartingCharacters(BSTR* characters) override;
  HRESULT GetFunctionName(LONG, BSTR* name) override {
    if (name) *name = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetSpecialCharacter(LONG, BSTR* text) override {
    if (text) *text = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetStringComparisonCase(VARIANT_BOOL*) override { return E_NOTIMPL; }

  // Query names are the names in upper case.
  HRESULT GetQueryFieldName(BSTR name, BSTR* queryName) override;

 private:
  explicit TestWorkspace(const WorkspaceSetup& setup) : setup_(setup) {}
  ~TestWorkspace() override = default;
  // The SQL syntax is offered only when the setup has one.
  void* Offered(REFIID riid) override;
  WorkspaceSetup setup_;
};

}  // namespace recordkit
