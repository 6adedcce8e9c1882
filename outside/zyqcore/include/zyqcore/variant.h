// Variant: the owner of one VARIANT, with its stream form.
#pragma once
#include <platform/oleauto.h>
#include <platform/stream.h>
#include <zyqcore/api.h>
#include <zyqcore/string.h>

class ZYQ_API Variant : public VARIANT {
 public:
  Variant() { VariantInit(this); }
  // Deep copies (strings and arrays duplicated, objects given a reference).
  Variant(const VARIANT& other);
  Variant(const Variant& other) : Variant(static_cast<const VARIANT&>(other)) {}
  Variant(Variant&& other) noexcept;
  Variant(int32_t value);
  Variant(int16_t value);
  Variant(float value);
  Variant(double value);
  explicit Variant(bool value);  // explicit: other pointers must not turn into booleans
  Variant(const wchar_t* text);  // null text gives VT_NULL
  Variant(const String& text);   // a null string gives VT_NULL
  Variant(IUnknown* object);     // takes a reference of its own
  ~Variant();

  Variant& operator=(const VARIANT& other);
  Variant& operator=(const Variant& other) { return *this = static_cast<const VARIANT&>(other); }
  Variant& operator=(Variant&& other) noexcept;
  Variant& operator=(int32_t value);
  Variant& operator=(double value);
  Variant& operator=(const wchar_t* text);

  // Empties the variant; a failure of VariantClear is thrown as its HRESULT.
  void Clear();
  // Converts in place (or from `source` when given) with VariantChangeType.
  HRESULT ChangeType(VARTYPE type, const VARIANT* source = nullptr);
  // Takes over a VARIANT, leaving it VT_EMPTY; gives up the value to a VARIANT, leaving this empty.
  void Attach(VARIANT* source);
  void Detach(VARIANT* target);

  // Same type and same value: texts compared character by character (case included), objects by
  // identity, byte arrays by content.
  bool operator==(const VARIANT& other) const;
  // Two owners compare as their values; spelled out so that a == b of two Variants has one reading.
  bool operator==(const Variant& other) const {
    return *this == static_cast<const VARIANT&>(other);
  }
  bool operator!=(const VARIANT& other) const { return !(*this == other); }

  // One value on a stream: its type, then its value; objects through SaveObject (with
  // `clearDirty` passed on), byte arrays (VT_ARRAY | VT_UI1) with their bounds. A value held by
  // reference is written as the value itself. Other array types and VT_DECIMAL, VT_RECORD are
  // refused with DISP_E_BADVARTYPE.
  HRESULT Write(IStream* stream, bool clearDirty) const;
  // Reads one value written by Write, replacing the current one only on success. The flag is
  // taken for symmetry with Write and has no effect on reading.
  HRESULT Read(IStream* stream, bool clearDirty);
};
