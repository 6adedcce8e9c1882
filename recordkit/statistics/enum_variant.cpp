#include "statistics/enum_variant.h"

#include <new>

namespace recordkit {

EnumVariant::EnumVariant(IUnknown* outer, std::vector<VARIANT> values)
    : framework::Unknown(outer), values_(std::move(values)) {}

EnumVariant::~EnumVariant() {
  for (VARIANT& value : values_) VariantClear(&value);
}

HRESULT EnumVariant::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IEnumVARIANT) return AnswerInterface(static_cast<IEnumVARIANT*>(this), object);
  if (riid == IID_IEnumVariantSimple)
    return AnswerInterface(static_cast<IEnumVariantSimple*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT EnumVariant::Create(const std::vector<VARIANT>& values, IEnumVARIANT** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::vector<VARIANT> copies;
  try {
    copies.reserve(values.size());
    for (const VARIANT& value : values) {
      VARIANT copy;
      VariantInit(&copy);
      HRESULT hr = VariantCopy(&copy, &value);
      if (FAILED(hr)) {
        for (VARIANT& made : copies) VariantClear(&made);
        return hr;
      }
      copies.push_back(copy);
    }
    return framework::HandOutNew(new EnumVariant(nullptr, std::move(copies)), out);
  } catch (const std::bad_alloc&) {
    for (VARIANT& made : copies) VariantClear(&made);
    return E_OUTOFMEMORY;
  }
}

HRESULT EnumVariant::Next(ULONG count, VARIANT* values, ULONG* fetched) {
  if (!values) return E_POINTER;
  if (count == 0) return E_INVALIDARG;
  ULONG given = 0;
  while (given < count && position_ < values_.size()) {
    VariantInit(&values[given]);
    HRESULT hr = VariantCopy(&values[given], &values_[position_]);
    if (FAILED(hr)) {
      for (ULONG i = 0; i < given; ++i) VariantClear(&values[i]);
      if (fetched) *fetched = 0;
      return hr;
    }
    ++given;
    ++position_;
  }
  if (fetched) *fetched = given;
  return given == 0 ? S_FALSE : S_OK;
}

HRESULT EnumVariant::Skip(ULONG count) {
  if (position_ >= values_.size()) return S_FALSE;
  position_ = count >= values_.size() - position_ ? values_.size() : position_ + count;
  return S_OK;
}

HRESULT EnumVariant::Reset() {
  position_ = 0;
  return S_OK;
}

HRESULT EnumVariant::Clone(IEnumVARIANT** copy) {
  if (!copy) return E_FAIL;
  return Create(values_, copy);
}

HRESULT EnumVariant::Next(VARIANT* value) {
  if (!value) return E_POINTER;
  if (position_ >= values_.size()) return S_FALSE;
  VariantInit(value);
  HRESULT hr = VariantCopy(value, &values_[position_]);
  if (SUCCEEDED(hr)) ++position_;
  return hr;
}

}  // namespace recordkit
