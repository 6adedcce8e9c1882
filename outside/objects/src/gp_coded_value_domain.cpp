#include "gp_coded_value_domain.h"

#include <cwchar>

#include "stream_form.h"

namespace objects {

HRESULT GPCodedValueDomain::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IGPDomain || riid == IID_IGPCodedValueDomain) {
    return AnswerInterface(static_cast<IGPCodedValueDomain*>(this), object);
  }
  if (riid == IID_IGPCodedValues)
    return AnswerInterface(static_cast<IGPCodedValues*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

bool GPCodedValueDomain::Holds(BSTR text) const {
  const UINT length = SysStringLen(text);
  for (const BString& code : codes_) {
    if (code.length() == length && std::wmemcmp(code.get(), text, length) == 0) return true;
  }
  return false;
}

bool GPCodedValueDomain::Add(const BString& text) {
  if (Holds(text.get())) return false;
  codes_.push_back(text);
  return true;
}

HRESULT GPCodedValueDomain::get_CodeCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(codes_.size());
  return S_OK;
}

HRESULT GPCodedValueDomain::get_Code(LONG index, VARIANT* code) {
  if (!code) return E_POINTER;
  VariantInit(code);
  if (!ValidIndex(index, codes_.size())) return E_INVALIDARG;
  code->bstrVal = codes_[static_cast<size_t>(index)].copy();
  if (!code->bstrVal) return E_OUTOFMEMORY;
  code->vt = VT_BSTR;
  return S_OK;
}

HRESULT GPCodedValueDomain::get_CodeName(LONG index, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  if (!ValidIndex(index, codes_.size())) return E_INVALIDARG;
  *name = codes_[static_cast<size_t>(index)].copy();
  return *name ? S_OK : E_OUTOFMEMORY;
}

}  // namespace objects
