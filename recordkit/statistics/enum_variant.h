// EnumVariant: an enumerator over copies of a list of values, handed out by data statistics.
#pragma once
#include <interfaces/geodatabase/data_statistics.h>

#include <vector>

#include <framework/unknown.h>

namespace recordkit {

class EnumVariant final : public framework::Unknown,
                          public IEnumVARIANT,
                          public IEnumVariantSimple {
 public:
  // Takes over the values, which it clears at destruction.
  EnumVariant(IUnknown* outer, std::vector<VARIANT> values);
  ~EnumVariant() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"EnumVariant"; }

  // IEnumVARIANT
  HRESULT Next(ULONG count, VARIANT* values, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumVARIANT** copy) override;

  // IEnumVariantSimple
  HRESULT Next(VARIANT* value) override;

  // A new enumerator holding copies of the values, positioned at the first.
  static HRESULT Create(const std::vector<VARIANT>& values, IEnumVARIANT** out);

 private:
  std::vector<VARIANT> values_;
  size_t position_ = 0;
};

}  // namespace recordkit
