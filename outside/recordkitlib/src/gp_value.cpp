#include "recordkitlib/gp_value.h"

#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/stream_io.h>

#include <platform/text.h>

namespace recordkitlib {

namespace {

const BString& FlagsElement() {
  static const BString name(L"ValueFlags");
  return name;
}

}  // namespace

HRESULT GPValue::get_DataType(IGPDataType** type) {
  if (!type) return E_POINTER;
  *type = nullptr;
  return ZyqCreateInstance(dataTypeClass_, nullptr, CLSCTX_INPROC_SERVER, IID_IGPDataType,
                           reinterpret_cast<void**>(type));
}

HRESULT GPValue::EmptyValue() {
  flags_ = 0;
  return S_OK;
}

HRESULT GPValue::SaveValue(IStream* stream, BOOL) {
  if (!stream) return E_POINTER;
  return ZyqStreamWrite(stream, &flags_, sizeof flags_);
}

HRESULT GPValue::LoadValue(IStream* stream) {
  if (!stream) return E_POINTER;
  USHORT flags = 0;
  HRESULT hr = ZyqStreamRead(stream, &flags, sizeof flags);
  if (SUCCEEDED(hr)) flags_ = flags;
  return hr;
}

HRESULT GPValue::SerializeValue(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  if (flags_ == 0) return S_OK;
  return data->AddInteger(FlagsElement(), flags_);
}

HRESULT GPValue::DeserializeValue(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  LONG index = -1;
  if (data->Find(FlagsElement(), &index) != S_OK) return S_OK;
  LONG flags = 0;
  HRESULT hr = data->GetInteger(index, &flags);
  if (FAILED(hr)) return hr;
  if (flags < 0 || flags > 0xFFFF) return E_INVALIDARG;
  flags_ = static_cast<USHORT>(flags);
  return S_OK;
}

HRESULT GPValue::DescribeValue(BSTR name, VARIANT* value) {
  if (!value) return E_POINTER;
  if (!name) return E_INVALIDARG;
  if (_wcsicmp(name, L"IsEmpty") == 0) {
    VARIANT_BOOL empty = VARIANT_FALSE;
    HRESULT hr = IsEmpty(&empty);
    if (FAILED(hr)) return hr;
    return DescribeBoolean(empty == VARIANT_TRUE, value);
  }
  if (_wcsicmp(name, L"DataType") == 0) {
    ComPtr<IGPDataType> type;
    HRESULT hr = get_DataType(type.put());
    if (FAILED(hr)) return hr;
    BString typeName;
    hr = type->get_Name(&typeName);
    if (FAILED(hr)) return hr;
    return DescribeString(typeName.get() ? typeName.get() : L"", value);
  }
  return E_INVALIDARG;
}

HRESULT GPValue::DescribeString(const wchar_t* text, VARIANT* value) {
  if (!value) return E_POINTER;
  VariantInit(value);
  BSTR copy = SysAllocString(text ? text : L"");
  if (!copy) return E_OUTOFMEMORY;
  value->vt = VT_BSTR;
  value->bstrVal = copy;
  return S_OK;
}

HRESULT GPValue::DescribeLong(LONG number, VARIANT* value) {
  if (!value) return E_POINTER;
  VariantInit(value);
  value->vt = VT_I4;
  value->lVal = number;
  return S_OK;
}

HRESULT GPValue::DescribeBoolean(bool flag, VARIANT* value) {
  if (!value) return E_POINTER;
  VariantInit(value);
  value->vt = VT_BOOL;
  value->boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT GPValue::DescribeType(const wchar_t* displayText, const wchar_t* enumName, const wchar_t*,
                              VARIANT* value) {
  return DescribeString(displayText && *displayText ? displayText : enumName, value);
}

}  // namespace recordkitlib
