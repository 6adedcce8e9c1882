#include "attachments/attachment_info.h"

#include <interfaces/xml/xml_serialize_data.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/string.h>
#include <zyqcore/xml_namespace.h>

#include "attachments/attachment_values.h"
#include "fields/schema_support.h"
#include "filters/filter_xml_texts.h"

namespace recordkit {

using filter_xml::Name;

namespace {
// The stream version written for each document release; -1 where the release cannot hold it.
constexpr SHORT cSupportedVersions[] = {-1, -1, -1, -1, 1};
constexpr SHORT cCurrentVersion = 1;
}  // namespace

AttachmentInfo::AttachmentInfo(IUnknown* outer) : framework::Unknown(outer) {}

HRESULT AttachmentInfo::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IAttachmentInfo)
    return AnswerInterface(static_cast<IAttachmentInfo*>(this), object);
  if (riid == IID_IAttachmentInfoImpl)
    return AnswerInterface(static_cast<IAttachmentInfoImpl*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  if (riid == IID_IPersistStream || riid == IID_IPersist)
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  if (riid == IID_IXMLVersionSupport)
    return AnswerInterface(static_cast<IXMLVersionSupport*>(this), object);
  if (riid == IID_IDocumentVersionSupport)
    return AnswerInterface(static_cast<IDocumentVersionSupport*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT AttachmentInfo::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_AttachmentInfo;
  return S_OK;
}

void AttachmentInfo::Reset() {
  attachmentId_ = -1;
  parentId_ = -1;
  name_ = BString();
  contentType_ = BString();
  size_ = 0;
}

HRESULT AttachmentInfo::get_AttachmentID(LONG* id) {
  if (!id) return E_POINTER;
  *id = attachmentId_;
  return S_OK;
}

HRESULT AttachmentInfo::get_Name(BSTR* name) { return name_.CopyTo(name); }
HRESULT AttachmentInfo::put_Name(BSTR name) { return name_.Assign(name); }

HRESULT AttachmentInfo::get_ParentID(LONG* id) {
  if (!id) return E_POINTER;
  *id = parentId_;
  return S_OK;
}

HRESULT AttachmentInfo::put_ParentID(LONG id) {
  parentId_ = id;
  return S_OK;
}

HRESULT AttachmentInfo::get_ContentType(BSTR* contentType) {
  return contentType_.CopyTo(contentType);
}
HRESULT AttachmentInfo::put_ContentType(BSTR contentType) {
  return contentType_.Assign(contentType);
}

HRESULT AttachmentInfo::get_Size(LONG* size) {
  if (!size) return E_POINTER;
  *size = size_;
  return S_OK;
}

// The attachment's answers are taken as they come: a value it cannot give stays reset.
HRESULT AttachmentInfo::Init(IAttachment* attachment) {
  if (!attachment) return E_POINTER;
  Reset();
  attachment->get_AttachmentID(&attachmentId_);
  attachment->get_Name(&name_);
  attachment->get_ContentType(&contentType_);
  attachment->get_ParentID(&parentId_);
  attachment->get_Size(&size_);
  dirty_ = true;
  return S_OK;
}

HRESULT AttachmentInfo::GetClassID(CLSID* clsid) { return GetCLSID(clsid); }

HRESULT AttachmentInfo::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT AttachmentInfo::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT AttachmentInfo::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  SHORT version = schema::SaveVersionFor(stream, cSupportedVersions, std::size(cSupportedVersions));
  HRESULT hr = ZyqStreamWrite(stream, &version, sizeof version);
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &attachmentId_, sizeof attachmentId_);
  if (SUCCEEDED(hr)) hr = WriteString(stream, name_.get());
  if (SUCCEEDED(hr)) hr = WriteString(stream, contentType_.get());
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &size_, sizeof size_);
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &parentId_, sizeof parentId_);
  if (FAILED(hr)) return hr;
  if (clearDirty) dirty_ = false;
  return S_OK;
}

HRESULT AttachmentInfo::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  SHORT version = 0;
  if (FAILED(ZyqStreamRead(stream, &version, sizeof version)) || version > cCurrentVersion)
    return E_FAIL;
  Reset();
  HRESULT hr = ZyqStreamRead(stream, &attachmentId_, sizeof attachmentId_);
  if (SUCCEEDED(hr)) hr = ReadString(stream, &name_);
  if (SUCCEEDED(hr)) hr = ReadString(stream, &contentType_);
  if (SUCCEEDED(hr)) hr = ZyqStreamRead(stream, &size_, sizeof size_);
  if (SUCCEEDED(hr)) hr = ZyqStreamRead(stream, &parentId_, sizeof parentId_);
  if (FAILED(hr)) return hr;
  dirty_ = false;
  return S_OK;
}

// The adds are not checked: the writer keeps its own errors.
HRESULT AttachmentInfo::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  data->put_TypeName(Name(L"AttachmentInfo"));
  BString ns;
  XmlNamespaceUtil::GetDocumentNamespace(data, &ns);
  data->put_TypeNamespace(ns);
  data->AddInteger(Name(L"AttachmentID"), attachmentId_);
  if (!name_.empty()) data->AddString(Name(L"Name"), name_);
  data->AddString(Name(L"ContentType"), contentType_.get() ? contentType_.get() : Name(L""));
  data->AddInteger(Name(L"Size"), size_);
  data->AddInteger(Name(L"ParentID"), parentId_);
  return S_OK;
}

HRESULT AttachmentInfo::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  Reset();
  LONG index = -1;
  HRESULT hr = S_OK;
  for (auto [element, member] : {std::pair{L"AttachmentID", &attachmentId_}}) {
    if (data->Find(Name(element), &index) == S_OK && FAILED(hr = data->GetInteger(index, member)))
      return hr;
  }
  for (auto [element, member] :
       {std::pair{L"Name", &name_}, std::pair{L"ContentType", &contentType_}}) {
    if (data->Find(Name(element), &index) == S_OK && FAILED(hr = data->GetString(index, &*member)))
      return hr;
  }
  for (auto [element, member] : {std::pair{L"Size", &size_}, std::pair{L"ParentID", &parentId_}}) {
    if (data->Find(Name(element), &index) == S_OK && FAILED(hr = data->GetInteger(index, member)))
      return hr;
  }
  dirty_ = false;
  return S_OK;
}

HRESULT AttachmentInfo::get_MinNamespaceSupported(BSTR* ns) {
  if (!ns) return E_POINTER;
  *ns = SysAllocString(c_xml_ns_ovix_10);
  return *ns ? S_OK : E_OUTOFMEMORY;
}

HRESULT AttachmentInfo::IsSupportedAtVersion(ovixTarvolaVersion release, VARIANT_BOOL* supported) {
  if (!supported) return E_POINTER;
  *supported = schema::AsVariantBool(static_cast<int32_t>(release) >= attachments::kFirstRelease);
  return S_OK;
}

HRESULT AttachmentInfo::ConvertToSupportedObject(ovixTarvolaVersion, IUnknown** substitute) {
  if (!substitute) return E_POINTER;
  *substitute = nullptr;
  return S_OK;
}

}  // namespace recordkit
