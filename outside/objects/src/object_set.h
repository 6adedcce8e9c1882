// Set: objects held once each (by their IUnknown identity), walked in the order added.
#pragma once
#include <vector>

#include <framework/unknown.h>
#include <interfaces/objects/set.h>
#include <platform/com_ptr.h>

namespace objects {

class Set : public framework::Unknown, public ISet {
 public:
  explicit Set(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"Set"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT Add(IUnknown* object) override;
  HRESULT Remove(IUnknown* object) override;
  HRESULT RemoveAll() override;
  HRESULT Find(IUnknown* object, VARIANT_BOOL* found) override;
  HRESULT Next(IUnknown** object) override;
  HRESULT Reset() override;
  HRESULT get_Count(LONG* count) override;

 private:
  struct Member {
    ComPtr<IUnknown> identity;  // what membership is decided by
    ComPtr<IUnknown> given;     // what the walk hands back
  };
  // The position of the member with that identity, or members_.size().
  size_t Position(IUnknown* identity) const;

  std::vector<Member> members_;
  size_t next_ = 0;
};

}  // namespace objects
