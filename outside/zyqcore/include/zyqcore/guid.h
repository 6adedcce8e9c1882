// Guid: a GUID with its braced text form, as unique-identifier objects carry it in a VARIANT.
#pragma once
#include <platform/guid.h>
#include <platform/oleauto.h>
#include <zyqcore/api.h>
#include <zyqcore/string.h>

class ZYQ_API Guid {
 public:
  Guid() : value_(GUID_NULL) {}
  Guid(REFGUID value) : value_(value) {}

  // Reads the braced text form; false (and GUID_NULL) when it is malformed.
  bool FromString(const wchar_t* text);
  // Reads a VARIANT holding the text form (other types are converted to text first).
  bool FromVariant(const VARIANT& value);

  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
  String ToString() const;
  // The text form as a VT_BSTR VARIANT (the target is cleared first).
  HRESULT ToVariant(VARIANT* target) const;

  operator const GUID&() const { return value_; }
  const GUID& get() const { return value_; }

 private:
  GUID value_;
};
