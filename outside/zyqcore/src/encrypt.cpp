#include <zyqcore/encrypt.h>

#include <cstdint>
#include <vector>

namespace {

uint8_t Mask(size_t i) { return static_cast<uint8_t>(0x5A + 29 * i); }
uint8_t RotateLeft3(uint8_t b) { return static_cast<uint8_t>((b << 3) | (b >> 5)); }
uint8_t RotateRight3(uint8_t b) { return static_cast<uint8_t>((b >> 3) | (b << 5)); }

}  // namespace

HRESULT Encrypt::EncryptString(const wchar_t* text, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantClear(out);
  std::vector<uint16_t> units;
  for (const wchar_t* p = text ? text : L""; *p; ++p) {
    uint32_t c = static_cast<uint32_t>(*p);
    if (c > 0xFFFF && c <= 0x10FFFF) {
      c -= 0x10000;
      units.push_back(static_cast<uint16_t>(0xD800 + (c >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(c));
    }
  }
  const size_t count = units.size() * 2;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(count));
  if (!array) return E_OUTOFMEMORY;
  uint8_t* bytes = nullptr;
  HRESULT hr = SafeArrayAccessData(array, reinterpret_cast<void**>(&bytes));
  if (FAILED(hr)) {
    SafeArrayDestroy(array);
    return hr;
  }
  for (size_t i = 0; i < count; ++i) {
    uint8_t plain = static_cast<uint8_t>(i % 2 ? units[i / 2] >> 8 : units[i / 2] & 0xFF);
    bytes[i] = RotateLeft3(static_cast<uint8_t>(plain ^ Mask(i)));
  }
  SafeArrayUnaccessData(array);
  out->vt = VT_ARRAY | VT_UI1;
  out->parray = array;
  return S_OK;
}

HRESULT Encrypt::DecryptString(const VARIANT& bytes, String& text) {
  if (bytes.vt != (VT_ARRAY | VT_UI1) || !bytes.parray || SafeArrayGetDim(bytes.parray) != 1)
    return E_INVALIDARG;
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(bytes.parray, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(bytes.parray, 1, &upper)))
    return E_INVALIDARG;
  const int64_t count = int64_t{upper} - lower + 1;
  if (count < 0 || count % 2 != 0) return E_INVALIDARG;
  const uint8_t* data = nullptr;
  if (FAILED(SafeArrayAccessData(bytes.parray,
                                 reinterpret_cast<void**>(const_cast<uint8_t**>(&data)))))
    return E_INVALIDARG;
  std::vector<uint16_t> units(static_cast<size_t>(count / 2));
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
    uint8_t plain = static_cast<uint8_t>(RotateRight3(data[i]) ^ Mask(i));
    units[i / 2] = static_cast<uint16_t>(units[i / 2] | (i % 2 ? plain << 8 : plain));
  }
  SafeArrayUnaccessData(bytes.parray);
  std::wstring result;
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      ++i;
    }
    result.push_back(static_cast<wchar_t>(c));
  }
  text = String(result.c_str(), static_cast<int>(result.size()));
  if (result.empty()) text = L"";
  return S_OK;
}
