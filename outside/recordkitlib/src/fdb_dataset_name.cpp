#include <recordkitlib/fdb_dataset_name.h>

#include <zyqcore/stream_io.h>

#include <new>

namespace {

constexpr SHORT kVersion = 1;

// The text of a BSTR (a null BSTR is the empty text).
String TextOf(BSTR text) {
  UINT length = SysStringLen(text);
  return length ? String(text, static_cast<int>(length)) : String(L"");
}

HRESULT CopyOut(const String& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.GetLength()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

template <class Assign>
HRESULT Store(Assign assign) {
  try {
    assign();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace

FdbDatasetName::FdbDatasetName() : name_(L""), nameString_(L""), category_(L"") {}

FdbDatasetName::~FdbDatasetName() = default;

HRESULT FdbDatasetName::get_NameString(BSTR* text) { return CopyOut(nameString_, text); }

HRESULT FdbDatasetName::put_NameString(BSTR text) {
  if (!text) return E_POINTER;
  return Store([&] { nameString_ = TextOf(text); });
}

HRESULT FdbDatasetName::get_Name(BSTR* name) { return CopyOut(name_, name); }

HRESULT FdbDatasetName::put_Name(BSTR name) {
  return Store([&] { name_ = TextOf(name); });
}

HRESULT FdbDatasetName::get_Category(BSTR* category) { return CopyOut(category_, category); }

HRESULT FdbDatasetName::put_Category(BSTR category) {
  return Store([&] { category_ = TextOf(category); });
}

HRESULT FdbDatasetName::get_WorkspaceName(IWorkspaceName** name) { return workspaceName_.CopyTo(name); }

HRESULT FdbDatasetName::putref_WorkspaceName(IWorkspaceName* name) {
  if (name != workspaceName_.get()) {
    workspaceName_ = ComPtr<IWorkspaceName>(name);
    WorkspaceNameChanged();
  }
  return S_OK;
}

HRESULT FdbDatasetName::get_SubsetNames(IEnumDatasetName** names) {
  if (!names) return E_POINTER;
  *names = nullptr;
  return S_OK;
}

HRESULT FdbDatasetName::Save(IStream* stream, BOOL) {
  if (!stream) return E_POINTER;
  SHORT version = kVersion;
  HRESULT hr = ZyqStreamWrite(stream, &version, sizeof version);
  for (const String* text : {&name_, &nameString_, &category_}) {
    if (SUCCEEDED(hr)) hr = text->Write(stream);
  }
  if (SUCCEEDED(hr)) hr = SaveObject(workspaceName_.get(), stream, TRUE);
  return hr;
}

HRESULT FdbDatasetName::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  try {
    SHORT version = 0;
    HRESULT hr = ZyqStreamRead(stream, &version, sizeof version);
    if (FAILED(hr)) return hr;
    if (version > kVersion) return E_FAIL;
    for (String* text : {&name_, &nameString_, &category_}) {
      if (FAILED(hr = text->Read(stream))) return hr;
    }
    ComPtr<IWorkspaceName> workspaceName;
    if (FAILED(hr = LoadObject(workspaceName.put(), IID_IWorkspaceName, stream))) return hr;
    workspaceName_ = std::move(workspaceName);
    WorkspaceNameChanged();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
