#include "errors/uid_value.h"

#include <zyqcore/create_instance.h>
#include <zyqcore/guid.h>

namespace recordkit {

ComPtr<IUID> MakeUid(REFGUID value) {
  ComPtr<IUID> uid;
  if (FAILED(ZyqCreateInstance(CLSID_UID, nullptr, CLSCTX_ALL, IID_IUID, uid.put_void())))
    return nullptr;
  VARIANT text;
  VariantInit(&text);
  HRESULT hr = Guid(value).ToVariant(&text);
  if (SUCCEEDED(hr)) hr = uid->put_Value(text);
  VariantClear(&text);
  return SUCCEEDED(hr) ? uid : nullptr;
}

GUID UidValue(IUID* uid) {
  if (!uid) return GUID_NULL;
  VARIANT text;
  VariantInit(&text);
  Guid value;
  if (SUCCEEDED(uid->get_Value(&text))) value.FromVariant(text);
  VariantClear(&text);
  return value.get();
}

}  // namespace recordkit
