#include "attachments/attachment_data.h"

#include <interfaces/xml/xml_serialize_data.h>
#include <zyqcore/file_system_path.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/string.h>
#include <zyqcore/xml_namespace.h>

#include <cstdint>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include <platform/guarded.h>

#include "attachments/attachment_info.h"
#include "attachments/attachment_values.h"
#include "fields/schema_support.h"
#include "filters/filter_xml_texts.h"

namespace recordkit {

using filter_xml::Name;

namespace {

constexpr SHORT cSupportedVersions[] = {-1, -1, -1, -1, 2};
constexpr SHORT cCurrentVersion = 2;
// Longest extension taken from a name; longer ones are dropped.
constexpr size_t kMaxExtension = 16;
constexpr wchar_t kTooLarge[] = L"Attachment data of 2 GiB or more cannot be saved.";

// The byte count of a one-dimensional array's first dimension.
ULONG ByteCount(SAFEARRAY* bytes) {
  if (!bytes || bytes->cDims == 0) return 0;
  return bytes->rgsabound[bytes->cDims - 1].cElements;
}

// An extension is kept only when it is made of letters and digits and is short: it comes from a
// client's file name and must never move the written file out of the caller's folder.
std::wstring SafeExtension(const std::wstring& extension) {
  if (extension.empty() || extension.size() > kMaxExtension) return {};
  for (wchar_t c : extension) {
    if (!(c < 0x80 && std::iswalnum(static_cast<wint_t>(c)))) return {};
  }
  return extension;
}

// The usual extension of a content type; empty for types that have none known here.
std::wstring ExtensionOfContentType(const wchar_t* contentType) {
  static const std::pair<const wchar_t*, const wchar_t*> kTypes[] = {
      {L"image/jpeg", L"jpg"},      {L"image/png", L"png"},       {L"image/gif", L"gif"},
      {L"image/tiff", L"tif"},      {L"image/bmp", L"bmp"},       {L"application/pdf", L"pdf"},
      {L"text/plain", L"txt"},      {L"text/html", L"htm"},       {L"text/xml", L"xml"},
      {L"application/xml", L"xml"}, {L"application/zip", L"zip"}, {L"audio/mpeg", L"mp3"},
      {L"video/mp4", L"mp4"}};
  if (!contentType) return {};
  std::wstring lowered(contentType);
  for (wchar_t& c : lowered) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  for (const auto& [type, extension] : kTypes) {
    if (lowered == type) return extension;
  }
  return {};
}

// The text after the last dot of a name, when that dot is not its first character.
std::wstring ExtensionOfName(const wchar_t* name) {
  if (!name) return {};
  std::wstring text(name);
  size_t dot = text.rfind(L'.');
  if (dot == std::wstring::npos || dot == 0) return {};
  return text.substr(dot + 1);
}

bool WriteBytes(const wchar_t* path, SAFEARRAY* bytes) {
  return Guarded(
      [&]() -> bool {
        std::ofstream file(std::filesystem::path(std::wstring(path)),
                           std::ios::binary | std::ios::trunc);
        if (!file) return false;
        const ULONG count = ByteCount(bytes);
        if (count > 0)
          file.write(static_cast<const char*>(bytes->pvData), static_cast<std::streamsize>(count));
        file.close();
        return !file.fail();
      },
      OnException<bool>{false});
}

}  // namespace

AttachmentData::AttachmentData(IUnknown* outer) : framework::Unknown(outer) {}

AttachmentData::~AttachmentData() { SetData(nullptr); }

HRESULT AttachmentData::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IAttachmentData)
    return AnswerInterface(static_cast<IAttachmentData*>(this), object);
  if (riid == IID_IAttachmentDataImpl)
    return AnswerInterface(static_cast<IAttachmentDataImpl*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  if (riid == IID_IPersistStream || riid == IID_IPersist)
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  if (riid == IID_IXMLVersionSupport)
    return AnswerInterface(static_cast<IXMLVersionSupport*>(this), object);
  if (riid == IID_IDocumentVersionSupport)
    return AnswerInterface(static_cast<IDocumentVersionSupport*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT AttachmentData::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_AttachmentData;
  return S_OK;
}

void AttachmentData::SetData(SAFEARRAY* bytes) {
  if (data_ == bytes) return;
  if (data_) SafeArrayDestroy(data_);
  data_ = bytes;
}

void AttachmentData::Reset() {
  SetData(nullptr);
  info_ = nullptr;
  url_ = BString();
  transportType_ = ovixTransportTypeEmbedded;
}

HRESULT AttachmentData::get_Data(SAFEARRAY** bytes) {
  if (!bytes) return E_POINTER;
  *bytes = nullptr;
  if (!data_) return S_OK;
  return SafeArrayCopy(data_, bytes);
}

HRESULT AttachmentData::put_Data(SAFEARRAY* bytes) {
  SetData(bytes);
  return S_OK;
}

HRESULT AttachmentData::get_AttachmentInfo(IAttachmentInfo** info) {
  if (!info) return E_POINTER;
  *info = info_.get();
  if (*info) (*info)->AddRef();
  return S_OK;
}

HRESULT AttachmentData::putref_AttachmentInfo(IAttachmentInfo* info) {
  if (info != info_.get()) info_ = ComPtr<IAttachmentInfo>(info);
  return S_OK;
}

HRESULT AttachmentData::get_URL(BSTR* url) { return url_.CopyTo(url); }
HRESULT AttachmentData::put_URL(BSTR url) { return url_.Assign(url); }

HRESULT AttachmentData::get_TransportType(ovixTransportType* type) {
  if (!type) return E_POINTER;
  *type = transportType_;
  return S_OK;
}

HRESULT AttachmentData::put_TransportType(ovixTransportType type) {
  transportType_ = type;
  return S_OK;
}

HRESULT AttachmentData::Fill(IAttachment* attachment) {
  Reset();
  if (!attachment) return E_INVALIDARG;
  AttachmentInfo* description = new (std::nothrow) AttachmentInfo(nullptr);
  if (!description) return E_OUTOFMEMORY;
  ComPtr<IAttachmentInfo> info = ComPtr<IAttachmentInfo>::Adopt(description);
  description->Init(attachment);
  info_ = info;
  ComPtr<IMemoryBlobStream> stream;
  if (FAILED(attachment->get_Data(stream.put())) || !stream) return S_FALSE;
  ComPtr<IMemoryBlobStreamVariant> variantStream;
  HRESULT hr = stream->QueryInterface(IID_IMemoryBlobStreamVariant, variantStream.put_void());
  if (FAILED(hr)) return hr;
  VARIANT bytes;
  VariantInit(&bytes);
  if (FAILED(hr = variantStream->ExportToVariant(&bytes))) return hr;
  if (bytes.vt != (VT_ARRAY | VT_UI1)) {
    VariantClear(&bytes);
    return E_UNEXPECTED;
  }
  SetData(bytes.parray);
  return S_OK;
}

HRESULT AttachmentData::Init(IAttachment* attachment) {
  HRESULT hr = Fill(attachment);
  if (hr != S_OK) return hr;
  dirty_ = true;
  return S_OK;
}

HRESULT AttachmentData::WriteToFile(IAttachment* attachment, BSTR filePath, BSTR urlPrefix) {
  return Guarded([&] {
    BString contentType;
    HRESULT hr = attachment->get_ContentType(&contentType);
    if (FAILED(hr)) return hr;
    std::wstring extension = ExtensionOfContentType(contentType);
    if (extension.empty()) {
      BString name;
      if (info_ && FAILED(hr = info_->get_Name(&name))) return hr;
      extension = SafeExtension(ExtensionOfName(name));
    }
    FileSystemPath path(filePath ? filePath : L"");
    path.SetExtension(extension.c_str());
    const bool written = !path.GetFile().IsEmpty() && WriteBytes(path, data_);
    SetData(nullptr);
    if (!written) return E_FAIL;
    String url = path.GetPathName();
    if (urlPrefix && *urlPrefix) {
      url.Format(L"%s%s%s", static_cast<const wchar_t*>(urlPrefix), path.GetBaseName().c_str(),
                 path.GetExtension().c_str());
    }
    BString text(url.c_str());
    return put_URL(text);
  });
}

HRESULT AttachmentData::InitEx(IAttachment* attachment, ovixTransportType type, BSTR filePath,
                               BSTR urlPrefix) {
  HRESULT hr = Fill(attachment);
  if (hr != S_OK) return hr;
  transportType_ = type;
  if (type == ovixTransportTypeUrl && FAILED(hr = WriteToFile(attachment, filePath, urlPrefix)))
    return hr;
  dirty_ = true;
  return S_OK;
}

HRESULT AttachmentData::GetClassID(CLSID* clsid) { return GetCLSID(clsid); }

HRESULT AttachmentData::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT AttachmentData::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT AttachmentData::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  // The stream form counts the bytes in 32 signed bits: a larger array is refused before anything
  // is written rather than saved with a count that does not match its bytes.
  const ULONG elements = ByteCount(data_);
  if (elements > static_cast<ULONG>(INT32_MAX))
    return Error(DISP_E_OVERFLOW, kTooLarge, 0, IID_IPersistStream);
  const LONG count = static_cast<LONG>(elements);
  SHORT version = schema::SaveVersionFor(stream, cSupportedVersions, std::size(cSupportedVersions));
  HRESULT hr = ZyqStreamWrite(stream, &version, sizeof version);
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &count, sizeof count);
  if (SUCCEEDED(hr) && count > 0)
    hr = ZyqStreamWrite(stream, data_->pvData, static_cast<ULONG>(count));
  if (SUCCEEDED(hr)) hr = SaveObject(info_.get(), stream, clearDirty);
  if (FAILED(hr)) return hr;
  if (version > 1) {
    if (FAILED(WriteString(stream, url_.get()))) return E_FAIL;
    const int32_t type = transportType_;
    if (FAILED(hr = ZyqStreamWrite(stream, &type, sizeof type))) return hr;
  }
  if (clearDirty) dirty_ = false;
  return S_OK;
}

// The stored byte count is checked against what remains of the stream before an array is made.
HRESULT AttachmentData::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  SHORT version = 0;
  if (FAILED(ZyqStreamRead(stream, &version, sizeof version)) || version > cCurrentVersion)
    return E_FAIL;
  Reset();
  LONG count = 0;
  HRESULT hr = ZyqStreamRead(stream, &count, sizeof count);
  if (FAILED(hr)) return hr;
  if (count != 0) {
    ULONGLONG remaining = 0;
    if (count < 0 || !ZyqStreamRemaining(stream, &remaining) ||
        static_cast<ULONGLONG>(count) > remaining)
      return E_FAIL;
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(count));
    if (!bytes) return E_OUTOFMEMORY;
    SetData(bytes);
    if (FAILED(hr = ZyqStreamRead(stream, bytes->pvData, static_cast<ULONG>(count)))) return hr;
  }
  ComPtr<IAttachmentInfo> info;
  if (FAILED(hr = LoadObject(info.put(), IID_IAttachmentInfo, stream))) return hr;
  info_ = info;
  if (version > 1) {
    if (FAILED(hr = ReadString(stream, &url_))) return hr;
    int32_t type = ovixTransportTypeEmbedded;
    if (FAILED(hr = ZyqStreamRead(stream, &type, sizeof type))) return hr;
    transportType_ = static_cast<ovixTransportType>(type);
  }
  dirty_ = false;
  return S_OK;
}

HRESULT AttachmentData::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  data->put_TypeName(Name(L"AttachmentData"));
  BString ns;
  XmlNamespaceUtil::GetDocumentNamespace(data, &ns);
  data->put_TypeNamespace(ns);
  if (data_) data->AddBinary(Name(L"Data"), data_);
  if (info_) data->AddObject(Name(L"AttachmentInfo"), info_.get());
  if (!url_.empty()) data->AddString(Name(L"URL"), url_);
  BString type = BString::Adopt(attachments::ConvertTransportTypeToXMLString(transportType_));
  if (!type.empty()) data->AddString(Name(L"TransportType"), type);
  dirty_ = false;
  return S_OK;
}

HRESULT AttachmentData::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  Reset();
  LONG index = -1;
  HRESULT hr = S_OK;
  if (data->Find(Name(L"Data"), &index) == S_OK) {
    SAFEARRAY* bytes = nullptr;
    if (FAILED(hr = data->GetBinary(index, &bytes))) return hr;
    SetData(bytes);
  }
  if (data->Find(Name(L"AttachmentInfo"), &index) == S_OK) {
    ComPtr<IUnknown> object;
    if (FAILED(
            hr = data->GetObject(index, c_bstr_xml_ns_ovix, Name(L"AttachmentInfo"), object.put())))
      return hr;
    ComPtr<IAttachmentInfo> info;
    if (object) object->QueryInterface(IID_IAttachmentInfo, info.put_void());
    info_ = info;
  }
  if (data->Find(Name(L"URL"), &index) == S_OK && FAILED(hr = data->GetString(index, &url_)))
    return hr;
  if (data->Find(Name(L"TransportType"), &index) == S_OK) {
    BString text;
    if (FAILED(hr = data->GetString(index, &text))) return hr;
    transportType_ = attachments::ConvertXMLStringToTransportType(text);
  }
  dirty_ = false;
  return S_OK;
}

HRESULT AttachmentData::get_MinNamespaceSupported(BSTR* ns) {
  if (!ns) return E_POINTER;
  *ns = SysAllocString(c_xml_ns_ovix_10);
  return *ns ? S_OK : E_OUTOFMEMORY;
}

HRESULT AttachmentData::IsSupportedAtVersion(ovixTarvolaVersion release, VARIANT_BOOL* supported) {
  if (!supported) return E_POINTER;
  *supported = schema::AsVariantBool(static_cast<int32_t>(release) >= attachments::kFirstRelease);
  return S_OK;
}

HRESULT AttachmentData::ConvertToSupportedObject(ovixTarvolaVersion, IUnknown** substitute) {
  if (!substitute) return E_POINTER;
  *substitute = nullptr;
  return S_OK;
}

}  // namespace recordkit
