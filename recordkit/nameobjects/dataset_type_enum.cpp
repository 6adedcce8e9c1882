#include "nameobjects/dataset_type_enum.h"

#include <platform/guarded.h>

namespace recordkit {

HRESULT DatasetTypeEnum::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IEnumDatasetType)
    return AnswerInterface(static_cast<IEnumDatasetType*>(this), object);
  if (riid == IID_IEnumDatasetTypeImpl)
    return AnswerInterface(static_cast<IEnumDatasetTypeImpl*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT DatasetTypeEnum::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_EnumDatasetType;
  return S_OK;
}

HRESULT DatasetTypeEnum::Next(ovixDatasetType* type) {
  if (!type) return E_POINTER;
  if (position_ >= types_.size()) return S_FALSE;
  *type = types_[position_++];
  return S_OK;
}

HRESULT DatasetTypeEnum::Add(ovixDatasetType type) {
  return Guarded([&] {
    types_.push_back(type);
    return S_OK;
  });
}

}  // namespace recordkit
