#include <recordkitlib/fdb_dataset_name.h>

#include <zyqcore/stream_io.h>

#include <platform/guarded.h>

namespace recordkitlib {

namespace {

constexpr SHORT kVersion = 1;

}  // namespace

HRESULT FdbNameCopyOut(const String& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.GetLength()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT FdbNameAssign(String* field, BSTR text) {
  return Guarded([&] {
    UINT length = SysStringLen(text);
    *field = length ? String(text, static_cast<int>(length)) : String(L"");
    return S_OK;
  });
}

HRESULT FdbNameSaveTexts(IStream* stream, SHORT version, const String* const* texts,
                         int32_t count) {
  HRESULT hr = ZyqStreamWrite(stream, &version, sizeof version);
  for (int32_t i = 0; i < count && SUCCEEDED(hr); ++i) hr = texts[i]->Write(stream);
  return hr;
}

HRESULT FdbNameLoadTexts(IStream* stream, SHORT newest, SHORT* version, String* const* texts,
                         int32_t count) {
  *version = 0;
  HRESULT hr = ZyqStreamRead(stream, version, sizeof *version);
  if (FAILED(hr)) return hr;
  if (*version > newest) return E_FAIL;
  for (int32_t i = 0; i < count; ++i) {
    if (FAILED(hr = texts[i]->Read(stream))) return hr;
  }
  return S_OK;
}

FdbDatasetName::FdbDatasetName() = default;

FdbDatasetName::~FdbDatasetName() = default;

HRESULT FdbDatasetName::Save(IStream* stream, BOOL) {
  if (!stream) return E_POINTER;
  HRESULT hr = SaveTexts(stream, kVersion);
  if (SUCCEEDED(hr)) hr = SaveObject(workspaceName_.get(), stream, TRUE);
  return hr;
}

HRESULT FdbDatasetName::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  return Guarded([&] {
    SHORT version = 0;
    HRESULT hr = LoadTexts(stream, kVersion, &version);
    if (FAILED(hr)) return hr;
    ComPtr<IWorkspaceName> workspaceName;
    if (FAILED(hr = LoadObject(workspaceName.put(), IID_IWorkspaceName, stream))) return hr;
    workspaceName_ = std::move(workspaceName);
    return S_OK;
  });
}

}  // namespace recordkitlib
