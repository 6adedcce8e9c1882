#include "query_def.h"

#include <ids/objects/query_def.h>
#include <zyqcore/string.h>

#include "stream_form.h"

namespace objects {

HRESULT QueryDef::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IQueryDef) return AnswerInterface(static_cast<IQueryDef*>(this), object);
  return framework::ZYQClone::InternalQueryInterface(riid, object);
}

HRESULT QueryDef::Set(BString& member, BSTR text) {
  HRESULT hr = member.Assign(text);
  if (SUCCEEDED(hr)) SetDirty(true);
  return hr;
}

HRESULT QueryDef::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_QueryDef;
  return S_OK;
}

HRESULT QueryDef::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  HRESULT hr = objects::ReadFormVersion(stream);
  BString texts[3];
  for (BString& text : texts) {
    if (SUCCEEDED(hr)) hr = ReadString(stream, &text);
  }
  if (FAILED(hr)) return hr;
  tables_ = std::move(texts[0]);
  subFields_ = std::move(texts[1]);
  whereClause_ = std::move(texts[2]);
  SetDirty(false);
  return S_OK;
}

HRESULT QueryDef::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  HRESULT hr = objects::WriteFormVersion(stream);
  for (BSTR text : {tables_.get(), subFields_.get(), whereClause_.get()}) {
    if (SUCCEEDED(hr)) hr = WriteString(stream, text);
  }
  if (SUCCEEDED(hr) && clearDirty) SetDirty(false);
  return hr;
}

HRESULT QueryDef::GetSizeMax(ULARGE_INTEGER* size) { return objects::MeasureSave(this, size); }

}  // namespace objects
