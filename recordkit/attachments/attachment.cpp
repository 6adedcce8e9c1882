#include "attachments/attachment.h"

#include <ids/geodatabase/workspaces.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/rows.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/variant.h>

#include <cstdint>

#include "filters/filter_support.h"

namespace recordkit {

namespace {

constexpr wchar_t kMissingValue[] = L"Invalid row. Missing a mandatory value.";
constexpr wchar_t kTooLarge[] = L"Attachment data larger than 2 GiB cannot be held.";

}  // namespace

Attachment::Attachment(IUnknown* outer) : framework::Unknown(outer) {}

HRESULT Attachment::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IAttachment) return AnswerInterface(static_cast<IAttachment*>(this), object);
  if (riid == IID_IAttachmentImpl)
    return AnswerInterface(static_cast<IAttachmentImpl*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT Attachment::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_Attachment;
  return S_OK;
}

void Attachment::Reset() {
  attachmentId_ = -1;
  parentId_ = -1;
  globalId_ = BString();
  name_ = BString();
  contentType_ = BString();
  data_.reset();
  size_ = 0;
}

HRESULT Attachment::CheckDataSize(IMemoryBlobStream* data, REFIID riid) {
  ULONG bytes = 0;
  if (data && SUCCEEDED(data->get_Size(&bytes)) && bytes > static_cast<ULONG>(INT32_MAX)) {
    return Error(DISP_E_OVERFLOW, kTooLarge, 0, riid);
  }
  return S_OK;
}

HRESULT Attachment::get_AttachmentID(LONG* id) {
  if (!id) return E_POINTER;
  *id = attachmentId_;
  return S_OK;
}

HRESULT Attachment::get_GlobalID(BSTR* globalId) {
  if (!globalId) return E_POINTER;
  *globalId = nullptr;
  if (globalId_.empty())
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_NO_GLOBAL_ID, IID_IWorkspace);
  return globalId_.CopyTo(globalId);
}

HRESULT Attachment::get_ParentID(LONG* id) {
  if (!id) return E_POINTER;
  *id = parentId_;
  return S_OK;
}

HRESULT Attachment::put_Name(BSTR name) { return name_.Assign(name); }
HRESULT Attachment::get_Name(BSTR* name) { return name_.CopyTo(name); }
HRESULT Attachment::put_ContentType(BSTR contentType) { return contentType_.Assign(contentType); }
HRESULT Attachment::get_ContentType(BSTR* contentType) { return contentType_.CopyTo(contentType); }

HRESULT Attachment::get_Size(LONG* size) {
  if (!size) return E_POINTER;
  *size = size_;
  return S_OK;
}

HRESULT Attachment::putref_Data(IMemoryBlobStream* data) {
  if (data == data_.get()) return S_OK;
  if (HRESULT hr = CheckDataSize(data, IID_IAttachment); FAILED(hr)) return hr;
  data_ = ComPtr<IMemoryBlobStream>(data);
  return S_OK;
}

HRESULT Attachment::get_Data(IMemoryBlobStream** data) { return data_.CopyTo(data); }

HRESULT Attachment::put_AttachmentID(LONG id) {
  attachmentId_ = id;
  return S_OK;
}

HRESULT Attachment::put_ParentID(LONG id) {
  parentId_ = id;
  return S_OK;
}

HRESULT Attachment::put_Size(LONG size) {
  size_ = size;
  return S_OK;
}

// The values are read as the row gives them: one it cannot give stays empty. The four mandatory
// ones (content type, name, parent ID, object ID) must have their types; a size or content that
// a 32-bit size cannot describe is refused rather than cut short.
HRESULT Attachment::Init(IRow* row, LONG contentTypePosition, LONG namePosition, LONG dataPosition,
                         LONG parentIdPosition, LONG attachmentIdPosition, LONG globalIdPosition,
                         LONG sizePosition) {
  if (!row) return E_POINTER;
  try {
    Reset();
    Variant contentType, name, data, parentId, attachmentId, size, globalId;
    row->get_Value(contentTypePosition, &contentType);
    row->get_Value(namePosition, &name);
    row->get_Value(dataPosition, &data);
    row->get_Value(parentIdPosition, &parentId);
    row->get_Value(attachmentIdPosition, &attachmentId);
    row->get_Value(sizePosition, &size);
    if (globalIdPosition >= 0) row->get_Value(globalIdPosition, &globalId);

    if (contentType.vt != VT_BSTR || name.vt != VT_BSTR || parentId.vt != VT_I4 ||
        attachmentId.vt != VT_I4) {
      return Error(E_UNEXPECTED, kMissingValue, 0, IID_IAttachmentImpl);
    }
    LONG sizeValue = 0;
    if (size.vt != VT_EMPTY && size.vt != VT_NULL) {
      Variant converted;
      HRESULT hr = converted.ChangeType(VT_I4, &size);
      if (hr == DISP_E_OVERFLOW) return Error(DISP_E_OVERFLOW, kTooLarge, 0, IID_IAttachmentImpl);
      if (SUCCEEDED(hr)) sizeValue = converted.lVal;
    }
    ComPtr<IMemoryBlobStream> stream;
    if (data.vt == VT_UNKNOWN) stream = filters::Query<IMemoryBlobStream>(data.punkVal);
    if (HRESULT hr = CheckDataSize(stream.get(), IID_IAttachmentImpl); FAILED(hr)) return hr;

    HRESULT hr = contentType_.Assign(contentType.bstrVal);
    if (SUCCEEDED(hr)) hr = name_.Assign(name.bstrVal);
    if (SUCCEEDED(hr) && globalId.vt == VT_BSTR) hr = globalId_.Assign(globalId.bstrVal);
    if (FAILED(hr)) {
      Reset();
      return hr;
    }
    parentId_ = parentId.lVal;
    attachmentId_ = attachmentId.lVal;
    size_ = sizeValue;
    data_ = std::move(stream);
    return S_OK;
  } catch (HRESULT hr) {
    Reset();
    return hr;
  } catch (...) {
    Reset();
    return E_FAIL;
  }
}

}  // namespace recordkit
