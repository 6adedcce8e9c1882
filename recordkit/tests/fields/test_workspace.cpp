#include "test_workspace.h"

#include <platform/bstring.h>

#include <cwctype>

#include <framework/enum_bstr.h>

namespace {

// The name object of the double: only its factory ProgID is read.
class TestWorkspaceName final : public IName, public IWorkspaceName {
 public:
  explicit TestWorkspaceName(std::wstring progId) : progId_(std::move(progId)) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IName) *object = static_cast<IName*>(this);
    if (riid == IID_IWorkspaceName) *object = static_cast<IWorkspaceName*>(this);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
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
  std::wstring progId_;
  std::atomic<ULONG> refs_{1};
};

// A supported property holding one value.
class TestProperty final : public IWorkspaceProperty {
 public:
  explicit TestProperty(LONG value) : value_(value) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IWorkspaceProperty) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT get_PropertyValue(VARIANT* value) override {
    VariantInit(value);
    value->vt = VT_I4;
    value->lVal = value_;
    return S_OK;
  }
  HRESULT put_PropertyValue(VARIANT) override { return E_NOTIMPL; }
  HRESULT get_IsReadOnly(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_IsReadOnly(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT get_IsSupported(VARIANT_BOOL* supported) override {
    *supported = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT put_IsSupported(VARIANT_BOOL) override { return E_NOTIMPL; }

 private:
  LONG value_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace

ComPtr<IWorkspace> TestWorkspace::Create(const WorkspaceSetup& setup) {
  return ComPtr<IWorkspace>::Adopt(new TestWorkspace(setup));
}

HRESULT TestWorkspace::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid == IID_IUnknown || riid == IID_IWorkspace) *object = static_cast<IWorkspace*>(this);
  if (riid == IID_IDataset) *object = static_cast<IDataset*>(this);
  if (riid == IID_IWorkspaceProperties) *object = static_cast<IWorkspaceProperties*>(this);
  if (setup_.hasSyntax && riid == IID_ISQLSyntax) *object = static_cast<ISQLSyntax*>(this);
  if (setup_.hasSyntax && riid == IID_ISQLSyntaxImpl) *object = static_cast<ISQLSyntaxImpl*>(this);
  if (!*object) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG TestWorkspace::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT TestWorkspace::get_Type(ovixWorkspaceType* type) {
  *type = setup_.type;
  return S_OK;
}

HRESULT TestWorkspace::get_FullName(IName** name) {
  *name = new TestWorkspaceName(setup_.factoryProgId);
  return S_OK;
}

HRESULT TestWorkspace::get_Property(ovixWorkspacePropertyGroupType group, LONG property, IWorkspaceProperty** value) {
  *value = nullptr;
  if (group == ovixDatabasePropertyGroup && property == ovixDatabasePropMaxFieldNameLength &&
      setup_.maxNameLength >= 0) {
    *value = new TestProperty(setup_.maxNameLength);
  }
  return S_OK;
}

HRESULT TestWorkspace::GetKeywords(IEnumBSTR** keywords) {
  ComPtr<EnumBSTR> words = ComPtr<EnumBSTR>::Adopt(new EnumBSTR());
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
