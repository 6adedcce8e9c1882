#include "nameobjects/unknown_dataset_name.h"

#include <interfaces/geodatabase/result_codes.h>
#include <recordkitlib/recordkit_util.h>

namespace recordkit {

HRESULT FdbUnknownDatasetName::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IName) return AnswerInterface(static_cast<IName*>(this), object);
  if (riid == IID_IDatasetName) return AnswerInterface(static_cast<IDatasetName*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FdbUnknownDatasetName::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_UnknownDatasetName;
  return S_OK;
}

HRESULT FdbUnknownDatasetName::Open(IUnknown** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  return recordkitlib::RecordkitUtil::ChainError(GDB_E_UNKNOWN_DATASET_KIND, IID_IName);
}

HRESULT FdbUnknownDatasetName::get_Type(ovixDatasetType* type) {
  if (!type) return E_POINTER;
  *type = static_cast<ovixDatasetType>(-1);
  return recordkitlib::RecordkitUtil::ChainError(GDB_E_UNKNOWN_DATASET_KIND, IID_IName);
}

HRESULT FdbUnknownDatasetName::get_Category(BSTR* category) {
  if (!category) return E_POINTER;
  *category = SysAllocString(L"Unknown Dataset");
  return *category ? S_OK : E_OUTOFMEMORY;
}

}  // namespace recordkit
