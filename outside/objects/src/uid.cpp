#include "uid.h"

#include <platform/com.h>
#include <platform/guarded.h>
#include <zyqcore/guid.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/variant.h>

#include "stream_form.h"

namespace objects {

HRESULT UID::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUID) return AnswerInterface(static_cast<IUID*>(this), object);
  if (riid == IID_IUIDAdmin) return AnswerInterface(static_cast<IUIDAdmin*>(this), object);
  return framework::ZYQClone::InternalQueryInterface(riid, object);
}

HRESULT UID::get_Value(VARIANT* value) {
  if (!value) return E_POINTER;
  return Guarded([&] { return Guid(value_).ToVariant(value); },
                 OnException<HRESULT>{E_OUTOFMEMORY});
}

HRESULT UID::put_Value(VARIANT value) {
  return Guarded(
      [&] {
        Variant text;
        HRESULT hr = text.ChangeType(VT_BSTR, &value);
        if (FAILED(hr)) return hr;
        if (!text.bstrVal || SysStringLen(text.bstrVal) == 0) return CO_E_CLASSSTRING;
        // The text is a braced identifier or a registered ProgID; the runtime resolves both.
        GUID parsed = GUID_NULL;
        hr = CLSIDFromString(text.bstrVal, &parsed);
        if (FAILED(hr)) return hr;
        value_ = parsed;
        SetDirty(true);
        return S_OK;
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

HRESULT UID::get_GUID(GUID* value) {
  if (!value) return E_POINTER;
  *value = value_;
  return S_OK;
}

HRESULT UID::put_GUID(const GUID* value) {
  if (!value) return E_POINTER;
  value_ = *value;
  SetDirty(true);
  return S_OK;
}

HRESULT UID::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_UID;
  return S_OK;
}

HRESULT UID::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  HRESULT hr = objects::ReadFormVersion(stream);
  if (FAILED(hr)) return hr;
  GUID read = GUID_NULL;
  hr = ZyqStreamRead(stream, &read, sizeof read);
  if (FAILED(hr)) return hr;
  value_ = read;
  SetDirty(false);
  return S_OK;
}

HRESULT UID::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  HRESULT hr = objects::WriteFormVersion(stream);
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &value_, sizeof value_);
  if (SUCCEEDED(hr) && clearDirty) SetDirty(false);
  return hr;
}

HRESULT UID::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = sizeof(SHORT) + sizeof(GUID);
  return S_OK;
}

}  // namespace objects
