// Just enough of a field and a field set for the row layout, with any type code (also those a
// field object refuses, such as a sort record's hash): names are not asked for. The field set
// is owned by whoever makes it and ignores reference counts; its fields count theirs.
#pragma once
#include <vector>

#include <interfaces/geodatabase/fields.h>
#include <platform/oleauto.h>

namespace folderstore {

class LayoutField final : public IField2 {
 public:
  LayoutField(ovixFieldType type, bool nullable, LONG length)
      : type_(type), nullable_(nullable), length_(length) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IField || iid == IID_IField2) {
      *out = static_cast<IField2*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT get_Name(BSTR* name) override {
    *name = SysAllocString(L"f");
    return S_OK;
  }
  HRESULT get_AliasName(BSTR* name) override { return get_Name(name); }
  HRESULT get_Type(ovixFieldType* type) override {
    *type = type_;
    return S_OK;
  }
  HRESULT get_Domain(IDomain**) override { return E_NOTIMPL; }
  HRESULT get_DefaultValue(VARIANT*) override { return E_NOTIMPL; }
  HRESULT get_Length(LONG* length) override {
    *length = length_;
    return S_OK;
  }
  HRESULT get_Precision(LONG*) override { return E_NOTIMPL; }
  HRESULT get_Scale(LONG*) override { return E_NOTIMPL; }
  HRESULT get_IsNullable(VARIANT_BOOL* nullable) override {
    *nullable = nullable_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_GeometryDef(IGeometryDef**) override { return E_NOTIMPL; }
  HRESULT get_VarType(LONG*) override { return E_NOTIMPL; }
  HRESULT get_DomainFixed(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_Required(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_Editable(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT CheckValue(VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_RasterDef(IRasterDef**) override { return E_NOTIMPL; }

 private:
  ovixFieldType type_;
  bool nullable_;
  LONG length_;
  ULONG references_ = 1;
};

class LayoutFields final : public IFields2 {
 public:
  void Add(ovixFieldType type, bool nullable, LONG length = 0) {
    fields_.push_back(new LayoutField(type, nullable, length));
  }
  ~LayoutFields() {
    for (LayoutField* f : fields_) f->Release();
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IFields || iid == IID_IFields2) {
      *out = static_cast<IFields2*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }  // lives as long as its owner keeps it
  ULONG Release() override { return 1; }
  HRESULT get_FieldCount(LONG* count) override {
    *count = static_cast<LONG>(fields_.size());
    return S_OK;
  }
  HRESULT get_Field(LONG index, IField** field) override {
    if (index < 0 || index >= static_cast<LONG>(fields_.size())) return E_INVALIDARG;
    *field = fields_[static_cast<size_t>(index)];
    (*field)->AddRef();
    return S_OK;
  }
  HRESULT FindField(BSTR, LONG* index) override {
    *index = -1;
    return S_FALSE;
  }
  HRESULT FindFieldByAliasName(BSTR, LONG* index) override { return FindField(nullptr, index); }
  HRESULT FindFieldIgnoreQualification(ISQLSyntax*, BSTR, LONG* index) override {
    return FindField(nullptr, index);
  }

 private:
  std::vector<LayoutField*> fields_;
};

}  // namespace folderstore
