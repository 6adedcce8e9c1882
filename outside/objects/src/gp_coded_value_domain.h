// GPCodedValueDomain: the coded-value domain that the field choice list hands out, one code (the
// text of a value) per choice. Made only by the choice list; it is not created by class identifier.
#pragma once
#include <vector>

#include <framework/unknown.h>
#include <interfaces/geodatabase/gp_value.h>
#include <interfaces/objects/gp_coded_values.h>
#include <platform/bstring.h>

namespace objects {

class GPCodedValueDomain : public framework::Unknown,
                           public IGPCodedValueDomain,
                           public IGPCodedValues {
 public:
  explicit GPCodedValueDomain(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"GPCodedValueDomain"; }

  HRESULT get_CodeCount(LONG* count) override;
  HRESULT get_Code(LONG index, VARIANT* code) override;
  HRESULT get_CodeName(LONG index, BSTR* name) override;

  // Adds a code named by its own text; a code already held is not added again (false).
  bool Add(const BString& text);
  // Whether the domain holds that code (compared exactly).
  bool Holds(BSTR text) const;

 private:
  std::vector<BString> codes_;
};

}  // namespace objects
