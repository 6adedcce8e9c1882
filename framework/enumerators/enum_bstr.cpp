#include <framework/enum_bstr.h>

namespace framework {

EnumBSTR::EnumBSTR() : Unknown(nullptr) {}

EnumBSTR::~EnumBSTR() {
  for (int i = 0; i < strings_.Count(); ++i) SysFreeString(strings_[i]);
}

HRESULT EnumBSTR::Add(BSTR text) {
  BSTR copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
  if (text && !copy) return E_OUTOFMEMORY;
  if (!strings_.Insert(copy)) {
    SysFreeString(copy);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT EnumBSTR::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IEnumBSTR) return AnswerInterface(static_cast<IEnumBSTR*>(this), object);
  return Unknown::InternalQueryInterface(riid, object);
}

HRESULT EnumBSTR::Next(BSTR* item) {
  if (!item) return E_POINTER;
  *item = nullptr;
  if (position_ >= strings_.Count()) return S_FALSE;
  BSTR text = strings_[position_];
  if (text) {
    *item = SysAllocStringLen(text, SysStringLen(text));
    if (!*item) return E_OUTOFMEMORY;
  }
  ++position_;
  return S_OK;
}

HRESULT EnumBSTR::Reset() {
  position_ = 0;
  return S_OK;
}

}  // namespace framework
