// FdbDatasetNameBase: what every dataset name keeps alike (a name, a name string, a category and
// the workspace name through which the dataset is reached) with their accessors, and the leading
// part of their persisted form: a version word and the three texts as string records. The dataset
// interface (IDatasetName or one derived from it) is the template argument.
//
// FdbDatasetName: the base of dataset names that persist nothing more than these and the workspace
// name. The derived class supplies IUnknown, Open, get_Type and GetClassID.
#pragma once
#include <interfaces/geodatabase/names.h>
#include <platform/api.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>
#include <zyqcore/string.h>

namespace recordkitlib {

// A new BSTR copy of the text for an out-parameter; E_POINTER for a null one.
OVIX_EXPORT HRESULT FdbNameCopyOut(const String& text, BSTR* out);
// Stores a BSTR's text (null is the empty text) in a string field; E_OUTOFMEMORY when it cannot.
OVIX_EXPORT HRESULT FdbNameAssign(String* field, BSTR text);
// Writes the version word and the texts as string records, stopping at the first failure.
OVIX_EXPORT HRESULT FdbNameSaveTexts(IStream* stream, SHORT version, const String* const* texts,
                                     int32_t count);
// Reads the version word, refusing one newer than `newest` with E_FAIL, then the texts.
OVIX_EXPORT HRESULT FdbNameLoadTexts(IStream* stream, SHORT newest, SHORT* version,
                                     String* const* texts, int32_t count);

template <class DatasetInterface>
class FdbDatasetNameBase : public IName, public DatasetInterface {
 public:
  // IName
  HRESULT get_NameString(BSTR* text) override { return FdbNameCopyOut(nameString_, text); }
  HRESULT put_NameString(BSTR text) override {
    if (!text) return E_POINTER;
    return FdbNameAssign(&nameString_, text);
  }

  // IDatasetName
  HRESULT get_Name(BSTR* name) override { return FdbNameCopyOut(name_, name); }
  HRESULT put_Name(BSTR name) override { return FdbNameAssign(&name_, name); }
  HRESULT get_Category(BSTR* category) override { return FdbNameCopyOut(category_, category); }
  HRESULT put_Category(BSTR category) override { return FdbNameAssign(&category_, category); }
  HRESULT get_WorkspaceName(IWorkspaceName** name) override { return workspaceName_.CopyTo(name); }
  HRESULT putref_WorkspaceName(IWorkspaceName* name) override {
    if (name != workspaceName_.get()) workspaceName_ = ComPtr<IWorkspaceName>(name);
    return S_OK;
  }
  // A plain dataset has no subsets: S_OK and null.
  HRESULT get_SubsetNames(IEnumDatasetName** names) override {
    if (!names) return E_POINTER;
    *names = nullptr;
    return S_OK;
  }

 protected:
  FdbDatasetNameBase() : name_(L""), nameString_(L""), category_(L"") {}
  virtual ~FdbDatasetNameBase() = default;
  FdbDatasetNameBase(const FdbDatasetNameBase&) = delete;
  FdbDatasetNameBase& operator=(const FdbDatasetNameBase&) = delete;

  // The version word, then the name, the name string and the category.
  HRESULT SaveTexts(IStream* stream, SHORT version) const {
    const String* texts[] = {&name_, &nameString_, &category_};
    return FdbNameSaveTexts(stream, version, texts, 3);
  }
  // Reads what SaveTexts writes; a version newer than `newest` is refused with E_FAIL.
  HRESULT LoadTexts(IStream* stream, SHORT newest, SHORT* version) {
    String* texts[] = {&name_, &nameString_, &category_};
    return FdbNameLoadTexts(stream, newest, version, texts, 3);
  }

  String name_;
  String nameString_;
  String category_;
  ComPtr<IWorkspaceName> workspaceName_;
};

class OVIX_EXPORT FdbDatasetName : public FdbDatasetNameBase<IDatasetName>, public IPersistStream {
 public:
  // IPersistStream. Form: version 1, the name, the name string and the category as string records,
  // and the workspace name as an embedded object with its class identifier.
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return S_OK; }

 protected:
  FdbDatasetName();
  ~FdbDatasetName() override;

  const String& Name() const { return name_; }
  IWorkspaceName* WorkspaceNameHeld() const { return workspaceName_.get(); }
};

}  // namespace recordkitlib
