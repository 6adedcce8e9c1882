#include "names/field_error.h"

#include <platform/guarded.h>

namespace recordkit {

HRESULT FieldError::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFieldError) return AnswerInterface(static_cast<IFieldError*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FieldError::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FieldError;
  return S_OK;
}

HRESULT FieldError::get_FieldIndex(LONG* index) {
  if (!index) return E_POINTER;
  *index = index_;
  return S_OK;
}

HRESULT FieldError::get_FieldError(ovixFieldNameErrorType* kind) {
  if (!kind) return E_POINTER;
  *kind = kind_;
  return S_OK;
}

HRESULT FieldErrorEnum::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IEnumFieldError)
    return AnswerInterface(static_cast<IEnumFieldError*>(this), object);
  if (riid == IID_IEnumFieldErrorImpl)
    return AnswerInterface(static_cast<IEnumFieldErrorImpl*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FieldErrorEnum::Next(IFieldError** error) {
  if (!error) return E_POINTER;
  *error = nullptr;
  if (cursor_ >= errors_.size()) return S_FALSE;
  return errors_[cursor_++].CopyTo(error);
}

HRESULT FieldErrorEnum::Reset() {
  cursor_ = 0;
  return S_OK;
}

HRESULT FieldErrorEnum::AddFieldError(IFieldError* error) {
  if (!error) return E_POINTER;
  return Guarded([&] {
    errors_.push_back(ComPtr<IFieldError>::Adopt(error));
    return S_OK;
  });
}

HRESULT FieldErrorEnum::Add(LONG index, ovixFieldNameErrorType kind) {
  return Guarded([&] {
    ComPtr<IFieldError> error;
    HRESULT hr = framework::HandOutNew(new FieldError(index, kind), error.put());
    if (FAILED(hr)) return hr;
    errors_.push_back(std::move(error));
    return S_OK;
  });
}

}  // namespace recordkit
