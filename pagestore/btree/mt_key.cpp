#include <pagestore/mt_key.h>

#include <cwchar>

namespace pagestore {

MTKey& MTKey::operator=(const MTKey& other) {
  if (this == &other) return *this;
  kind_ = other.kind_;
  value_ = other.value_;
  std::wmemcpy(own_, other.own_, kMaxText + 1);
  text_ = other.text_ == other.own_ ? own_ : other.text_;
  return *this;
}

void MTKey::SetShort(int16_t v) {
  kind_ = MTDataTypeShort;
  value_.i64 = 0;
  value_.s = v;
}
void MTKey::SetLong(int32_t v) {
  kind_ = MTDataTypeLong;
  value_.i64 = 0;
  value_.l = v;
}
void MTKey::SetInt64(int64_t v) {
  kind_ = MTDataTypeInt64;
  value_.i64 = v;
}
void MTKey::SetFloat(float v) {
  kind_ = MTDataTypeFloat;
  value_.i64 = 0;
  value_.f = v;
}
void MTKey::SetDouble(double v) {
  kind_ = MTDataTypeDouble;
  value_.d = v;
}
void MTKey::SetDate(double v) {
  kind_ = MTDataTypeDate;
  value_.d = v;
}

void MTKey::SetString(const wchar_t* text, bool copy) {
  kind_ = MTDataTypeString;
  if (!copy || !text) {
    text_ = text;
    return;
  }
  size_t n = 0;
  while (n < kMaxText && text[n]) ++n;
  std::wmemcpy(own_, text, n);
  own_[n] = 0;
  text_ = own_;
}

void MTKey::SetVariant(const VARIANT& v) {
  switch (v.vt) {
    case VT_I2: SetShort(v.iVal); break;
    case VT_I4: SetLong(v.lVal); break;
    case VT_R4: SetFloat(v.fltVal); break;
    case VT_R8: SetDouble(v.dblVal); break;
    case VT_CY: SetInt64(v.cyVal.int64); break;
    case VT_DATE: SetDate(v.date); break;
    case VT_BSTR: SetString(v.bstrVal, false); break;
    default: break;
  }
}

double MTKey::Number() const {
  switch (kind_) {
    case MTDataTypeShort: return value_.s;
    case MTDataTypeLong: return value_.l;
    case MTDataTypeInt64: return static_cast<double>(value_.i64);
    case MTDataTypeFloat: return value_.f;
    case MTDataTypeDouble:
    case MTDataTypeDate:
    case MTDataTypeDateNumber:
    case MTDataTypeDateText: return value_.d;
    default: return 0;
  }
}

}  // namespace pagestore
