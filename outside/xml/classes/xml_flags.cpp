#include "xml_flags.h"

#include <platform/guarded.h>

#include "bstr_text.h"

namespace xml {

HRESULT XMLFlags::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IXMLFlags) return AnswerInterface(static_cast<IXMLFlags*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT XMLFlags::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_XMLFlags;
  return S_OK;
}

HRESULT XMLFlags::SetFlag(BSTR name, VARIANT_BOOL value) {
  return Guarded(
      [&] {
        if (SysStringLen(name) == 0) return E_INVALIDARG;
        flags_[Text(name)] = value != VARIANT_FALSE;
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLFlags::GetFlag(BSTR name, VARIANT_BOOL* value) {
  return Guarded(
      [&] {
        if (!value) return E_POINTER;
        *value = VARIANT_FALSE;
        auto it = flags_.find(Text(name));
        if (it == flags_.end()) return S_FALSE;
        *value = it->second ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      },
      E_UNEXPECTED);
}

}  // namespace xml
