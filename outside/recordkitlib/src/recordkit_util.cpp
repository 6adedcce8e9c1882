#include "recordkitlib/recordkit_util.h"

#include <interfaces/geodatabase/errors.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>

namespace recordkitlib {

namespace RecordkitUtil {

HRESULT ChainError(HRESULT code, const IID& iid, const wchar_t* detail) {
  ComPtr<IFDOErrorManager> manager;
  if (FAILED(CoCreateInstance(CLSID_FdoErrorManager, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFDOErrorManager, manager.put_void())) ||
      !manager) {
    return code;
  }
  BString text(detail);
  return manager->ChainError(code, &iid, text);
}

HRESULT FieldTypeToVarType(ovixFieldType type, VARTYPE* varType) {
  if (!varType) return E_POINTER;
  switch (type) {
    case ovixFieldTypeSmallInteger: *varType = VT_I2; return S_OK;
    case ovixFieldTypeInteger:
    case ovixFieldTypeOID: *varType = VT_I4; return S_OK;
    case ovixFieldTypeSingle: *varType = VT_R4; return S_OK;
    case ovixFieldTypeDouble: *varType = VT_R8; return S_OK;
    case ovixFieldTypeString:
    case ovixFieldTypeGUID:
    case ovixFieldTypeGlobalID:
    case ovixFieldTypeXML: *varType = VT_BSTR; return S_OK;
    case ovixFieldTypeDate: *varType = VT_DATE; return S_OK;
    case ovixFieldTypeGeometry:
    case ovixFieldTypeRaster: *varType = VT_UNKNOWN; return S_OK;
    case ovixFieldTypeBlob: *varType = static_cast<VARTYPE>(VT_ARRAY | VT_UI1); return S_OK;
  }
  return E_INVALIDARG;
}

}  // namespace RecordkitUtil

}  // namespace recordkitlib
