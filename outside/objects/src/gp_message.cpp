#include "gp_message.h"

namespace objects {

HRESULT GPMessage::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IGPMessage) return AnswerInterface(static_cast<IGPMessage*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT GPMessage::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_GPMessage;
  return S_OK;
}

HRESULT GPMessage::get_Type(LONG* type) {
  if (!type) return E_POINTER;
  *type = type_;
  return S_OK;
}

HRESULT GPMessage::put_Type(LONG type) {
  type_ = type;
  return S_OK;
}

HRESULT GPMessage::get_ErrorCode(LONG* code) {
  if (!code) return E_POINTER;
  *code = errorCode_;
  return S_OK;
}

HRESULT GPMessage::put_ErrorCode(LONG code) {
  errorCode_ = code;
  return S_OK;
}

HRESULT GPMessage::get_Description(BSTR* text) {
  if (!text) return E_POINTER;
  *text = description_.copy();
  return description_.get() && !*text ? E_OUTOFMEMORY : S_OK;
}

HRESULT GPMessage::put_Description(BSTR text) {
  BString copy = BString::Adopt(BString::Duplicate(text));
  if (text && !copy.get()) return E_OUTOFMEMORY;
  description_ = std::move(copy);
  return S_OK;
}

}  // namespace objects
