// The enumerators that the category manager hands out: a fixed list of items read from the
// registry when the enumerator was made, shared with its clones, each clone keeping its own place.
#pragma once
#include <platform/comcat.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "com/ref_counted.h"

namespace platform {

template <class Interface, class Item>
class CategoryManagerEnumerator final : public Interface, private RefCounted {
 public:
  using Items = std::vector<Item>;

  // A new enumerator over the items, handed out with its first reference.
  static HRESULT Create(std::shared_ptr<const Items> items, Interface** result) {
    if (!result) return E_POINTER;
    *result = new (std::nothrow) CategoryManagerEnumerator(std::move(items), 0);
    return *result ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IidOf<Interface>()) {
      *object = static_cast<Interface*>(this);
      AddReference();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return AddReference(); }
  ULONG Release() override { return DropReference(); }

  // S_FALSE when fewer than `count` items were left; `fetched` may be null only for one item.
  HRESULT Next(ULONG count, Item* items, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (count > 0 && !items) return E_POINTER;
    if (!fetched && count > 1) return E_INVALIDARG;
    const size_t taken = std::min<size_t>(count, items_->size() - position_);
    std::copy_n(items_->begin() + static_cast<std::ptrdiff_t>(position_), taken, items);
    position_ += taken;
    if (fetched) *fetched = static_cast<ULONG>(taken);
    return taken == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    const size_t skipped = std::min<size_t>(count, items_->size() - position_);
    position_ += skipped;
    return skipped == count ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT Clone(Interface** copy) override {
    if (!copy) return E_POINTER;
    *copy = new (std::nothrow) CategoryManagerEnumerator(items_, position_);
    return *copy ? S_OK : E_OUTOFMEMORY;
  }

 private:
  CategoryManagerEnumerator(std::shared_ptr<const Items> items, size_t position)
      : items_(std::move(items)), position_(position) {}

  std::shared_ptr<const Items> items_;
  size_t position_;
};

using GuidEnumerator = CategoryManagerEnumerator<IEnumGUID, GUID>;
using CategoryInfoEnumerator = CategoryManagerEnumerator<IEnumCATEGORYINFO, CATEGORYINFO>;

}  // namespace platform
