#include "object_set.h"

#include <platform/guarded.h>

namespace objects {

HRESULT Set::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_ISet) return AnswerInterface(static_cast<ISet*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT Set::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_Set;
  return S_OK;
}

size_t Set::Position(IUnknown* identity) const {
  size_t i = 0;
  while (i < members_.size() && members_[i].identity.get() != identity) ++i;
  return i;
}

HRESULT Set::Add(IUnknown* object) {
  if (!object) return E_POINTER;
  return Guarded(
      [&] {
        ComPtr<IUnknown> identity = QueryAs<IUnknown>(object);
        if (!identity) return E_NOINTERFACE;
        if (Position(identity.get()) < members_.size()) return S_FALSE;
        members_.push_back(Member{identity, ComPtr<IUnknown>(object)});
        return S_OK;
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

HRESULT Set::Remove(IUnknown* object) {
  if (!object) return E_POINTER;
  ComPtr<IUnknown> identity = QueryAs<IUnknown>(object);
  size_t at = Position(identity.get());
  if (!identity || at == members_.size()) return S_FALSE;
  members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(at));
  // The walk goes on with the member that followed the removed one.
  if (at < next_) --next_;
  return S_OK;
}

HRESULT Set::RemoveAll() {
  members_.clear();
  next_ = 0;
  return S_OK;
}

HRESULT Set::Find(IUnknown* object, VARIANT_BOOL* found) {
  if (!found) return E_POINTER;
  *found = VARIANT_FALSE;
  if (!object) return S_OK;
  ComPtr<IUnknown> identity = QueryAs<IUnknown>(object);
  if (identity && Position(identity.get()) < members_.size()) *found = VARIANT_TRUE;
  return S_OK;
}

HRESULT Set::Next(IUnknown** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (next_ >= members_.size()) return S_FALSE;
  return members_[next_++].given.CopyTo(object);
}

HRESULT Set::Reset() {
  next_ = 0;
  return S_OK;
}

HRESULT Set::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(members_.size());
  return S_OK;
}

}  // namespace objects
