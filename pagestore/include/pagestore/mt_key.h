// A key value handed to and returned by a B-tree index (MTIndex): a text (borrowed or copied into
// the key's own buffer) or a 16-, 32- or 64-bit integer, float, double or date.
#pragma once
#include <cstdint>

#include <platform/oleauto.h>

namespace pagestore {

// The kind of the keys of one index.
enum MTDataType : int32_t {
  MTDataTypeNone = 0,
  MTDataTypeString = 1,   // text in the index's code page, L bytes padded with spaces
  MTDataTypeWString = 2,  // text as 16-bit units, L / 2 units padded with spaces
  MTDataTypeShort = 3,
  MTDataTypeLong = 4,
  MTDataTypeInt64 = 5,
  MTDataTypeFloat = 6,
  MTDataTypeDouble = 7,
  MTDataTypeDate = 8,        // a variant date stored as a double
  MTDataTypeDateNumber = 9,  // the whole days of a date as "%8d"
  MTDataTypeDateText = 10,   // the date as "%4d%2d%2d"
};

class OVIX_EXPORT MTKey {
 public:
  static constexpr int kMaxText = 160;

  MTKey() = default;
  explicit MTKey(int16_t v) { SetShort(v); }
  explicit MTKey(int32_t v) { SetLong(v); }
  explicit MTKey(int64_t v) { SetInt64(v); }
  explicit MTKey(float v) { SetFloat(v); }
  explicit MTKey(double v) { SetDouble(v); }
  MTKey(const wchar_t* text, bool copy) { SetString(text, copy); }
  explicit MTKey(const VARIANT& v) { SetVariant(v); }
  MTKey(const MTKey& other) { *this = other; }
  MTKey& operator=(const MTKey& other);

  void SetShort(int16_t v);
  void SetLong(int32_t v);
  void SetInt64(int64_t v);
  void SetFloat(float v);
  void SetDouble(double v);
  void SetDate(double v);
  // Without copy the key borrows the caller's text; with copy it keeps at most 160 characters.
  void SetString(const wchar_t* text, bool copy);
  // VT_I2, VT_I4, VT_R4, VT_R8, VT_CY (its raw 64 bits), VT_DATE and VT_BSTR (borrowed) make keys;
  // any other type leaves the key as it is.
  void SetVariant(const VARIANT& v);

  MTDataType Kind() const { return kind_; }
  const wchar_t* Text() const { return text_; }
  int16_t Short() const { return value_.s; }
  int32_t Long() const { return value_.l; }
  int64_t Int64() const { return value_.i64; }
  float Float() const { return value_.f; }
  double Double() const { return value_.d; }
  // The value as a number by the key's own kind; 0 for text and empty keys.
  double Number() const;

 private:
  MTDataType kind_ = MTDataTypeNone;
  const wchar_t* text_ = nullptr;
  wchar_t own_[kMaxText + 1] = {};
  union {
    int16_t s;
    int32_t l;
    int64_t i64;
    float f;
    double d;
  } value_ = {};
};

}  // namespace pagestore
