// The enumerator of strings: owns copies of its strings and hands out copies of them.
#pragma once
#include <interfaces/framework/enum_bstr.h>

#include <framework/base_array.h>
#include <framework/unknown.h>

namespace framework {

class EnumBSTR : public Unknown, public IEnumBSTR {
 public:
  EnumBSTR();  // std::bad_alloc when the string array cannot be had
  ~EnumBSTR() override;

  // Appends a copy of the string, embedded NULs kept; E_OUTOFMEMORY when it cannot be stored.
  HRESULT Add(BSTR text);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"EnumBSTR"; }

  HRESULT Next(BSTR* item) override;
  HRESULT Reset() override;

 private:
  LONG position_ = 0;
  BaseArray<BSTR> strings_;
};

}  // namespace framework
