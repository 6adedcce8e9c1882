#include "test_workspace.h"

#include <platform/bstring.h>
#include <test_support/fixed_workspace_property.h>

#include <cwctype>

#include <framework/enum_bstr.h>

namespace recordkit {

namespace {

// The name object of the double: only its factory ProgID is read.
class TestWorkspaceName final : public test_support::DoubleUnknown<IName, IWorkspaceName> {
 public:
  explicit TestWorkspaceName(std::wstring progId) : progId_(std::move(progId)) {}
  HRESULT get_NameString(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_NameString(BSTR) override { return E_NOTIMPL; }
  HRESULT Open(IUnknown**) override { return E_NOTIMPL; }
  HRESULT get_PathName(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_PathName(BSTR) override { return E_NOTIMPL; }
  HRESULT get_WorkspaceFactoryProgID(BSTR* progId) override {
    *progId = SysAllocString(progId_.c_str());
    return S_OK;
  }
  HRESULT put_WorkspaceFactoryProgID(BSTR) override { return E_NOTIMPL; }
  HRESULT get_BrowseName(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_BrowseName(BSTR) override { return E_NOTIMPL; }
  HRESULT get_WorkspaceFactory(IWorkspaceFactory**) override { return E_NOTIMPL; }
  HRESULT put_ConnectionProperties(IPropertySet*) override { return E_NOTIMPL; }
  HRESULT get_ConnectionProperties(IPropertySet**) override { return E_NOTIMPL; }
  HRESULT get_Type(ovixWorkspaceType*) override { return E_NOTIMPL; }
  HRESULT get_Category(BSTR*) override { return E_NOTIMPL; }

 private:
  ~TestWorkspaceName() override = default;
  void* Offered(REFIID riid) override {
    return test_support::InterfaceOf<IName, IWorkspaceName>(this, riid);
  }

  std::wstring progId_;
};

}  // namespace

ComPtr<IWorkspace> TestWorkspace::Create(const WorkspaceSetup& setup) {
  return ComPtr<IWorkspace>::Adopt(new TestWorkspace(setup));
}

void* TestWorkspace::Offered(REFIID riid) {
  if (!setup_.hasSyntax && (riid == IID_ISQLSyntax || riid == IID_ISQLSyntaxImpl)) return nullptr;
  return test_support::InterfaceOf<IWorkspace, IDataset, IWorkspaceProperties, ISQLSyntax,
                                   ISQLSyntaxImpl>(this, riid);
}

HRESULT TestWorkspace::get_Type(ovixWorkspaceType* type) {
  *type = setup_.type;
  return S_OK;
}

HRESULT TestWorkspace::get_FullName(IName** name) {
  *name = new TestWorkspaceName(setup_.factoryProgId);
  return S_OK;
}

HRESULT TestWorkspace::get_Property(ovixWorkspacePropertyGroupType group, LONG property,
                                    IWorkspaceProperty** value) {
  *value = nullptr;
  if (group == ovixDatabasePropertyGroup && property == ovixDatabasePropMaxFieldNameLength &&
      setup_.maxNameLength >= 0) {
    *value = test_support::FixedWorkspaceProperty::Integer(setup_.maxNameLength);
  }
  return S_OK;
}

HRESULT TestWorkspace::GetKeywords(IEnumBSTR** keywords) {
  ComPtr<framework::EnumBSTR> words = ComPtr<framework::EnumBSTR>::Adopt(new framework::EnumBSTR());
  for (const std::wstring& word : setup_.keywords) words->Add(BString(word.c_str()));
  *keywords = words.detach();
  return S_OK;
}

HRESULT TestWorkspace::GetInvalidCharacters(BSTR* characters) {
  *characters = SysAllocString(setup_.invalidChars.c_str());
  return S_OK;
}

HRESULT TestWorkspace::GetInvalidStartingCharacters(BSTR* characters) {
  *characters = SysAllocString(setup_.invalidStartingChars.c_str());
  return S_OK;
}

HRESULT TestWorkspace::GetQueryFieldName(BSTR name, BSTR* queryName) {
  std::wstring upper = name ? name : L"";
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  *queryName = SysAllocString(upper.c_str());
  return S_OK;
}

}  // namespace recordkit
