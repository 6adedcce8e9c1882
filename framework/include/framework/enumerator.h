// Enumerators of interface pointers. Each is a snapshot of the items at the moment it was built and
// keeps the container it walks (its owner) alive.
//
// Enumerator: Next for many items, Skip, Reset and Clone.
// SimpleEnumerator: Next for one item and Reset; built with item references so that it stays
// valid after the owner changes or frees its own array.
#pragma once
#include <platform/com_ptr.h>
#include <platform/guarded.h>

#include <framework/base_array.h>
#include <framework/unknown.h>

namespace framework {

// The part that both enumerators share: owner, position, the copied items, creation, the query
// for the enumeration interface and Reset.
template <class Derived, class IEnum, class Item>
class EnumeratorCommon : public Unknown, public IEnum {
 public:
  // Builds an enumerator over a copy of the items and hands it out through IEnum.
  static HRESULT Create(IUnknown* owner, const BaseArray<Item*>& items, bool itemReferences,
                        IEnum** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Guarded([&] { return HandOutNew(new Derived(owner, items, itemReferences), out); });
  }

  OVIX_DELEGATING_UNKNOWN

  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IidOf<IEnum>()) return AnswerInterface(static_cast<IEnum*>(this), object);
    return Unknown::InternalQueryInterface(riid, object);
  }

  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }

 protected:
  // Copies the items (std::bad_alloc when the copy cannot be had) and, when asked, takes a
  // reference on each.
  EnumeratorCommon(IUnknown* owner, const BaseArray<Item*>& items, bool itemReferences)
      : Unknown(nullptr), owner_(owner), items_(items.Count()), itemReferences_(itemReferences) {
    for (int i = 0; i < items.Count(); ++i) {
      if (!items_.Insert(items[i])) throw std::bad_alloc();
    }
    if (itemReferences_) {
      for (int i = 0; i < items_.Count(); ++i) {
        if (items_[i]) items_[i]->AddRef();
      }
    }
  }
  ~EnumeratorCommon() override {
    if (!itemReferences_) return;
    for (int i = 0; i < items_.Count(); ++i) {
      if (items_[i]) items_[i]->Release();
    }
  }

  ComPtr<IUnknown> owner_;
  LONG position_ = 0;
  BaseArray<Item*> items_;
  bool itemReferences_;
};

template <class IEnum, class Item>
class Enumerator : public EnumeratorCommon<Enumerator<IEnum, Item>, IEnum, Item> {
  using Common = EnumeratorCommon<Enumerator<IEnum, Item>, IEnum, Item>;

 public:
  Enumerator(IUnknown* owner, const BaseArray<Item*>& items, bool itemReferences)
      : Common(owner, items, itemReferences) {}

  HRESULT Next(ULONG count, Item** items, ULONG* fetched) override {
    if (!items || !fetched) return E_POINTER;
    for (ULONG i = 0; i < count; ++i) items[i] = nullptr;
    *fetched = 0;
    LONG end = this->items_.Count();
    if (this->position_ >= end) return S_FALSE;
    while (*fetched < count && this->position_ < end) {
      Item* item = this->items_[this->position_++];
      if (item) item->AddRef();
      items[(*fetched)++] = item;
    }
    return *fetched == count ? S_OK : S_FALSE;
  }

  // Moves on by `count` items; a count that runs past the end stops at the end.
  HRESULT Skip(ULONG count) override {
    LONG end = this->items_.Count();
    ULONG room = this->position_ < end ? static_cast<ULONG>(end - this->position_) : 0;
    if (count >= room) {
      if (this->position_ < end) this->position_ = end;
      return S_FALSE;
    }
    this->position_ += static_cast<LONG>(count);
    return S_OK;
  }

  // A new enumerator over the same items at the same position. It holds item references when this
  // one does, so that it stays valid after this one is gone.
  HRESULT Clone(IEnum** copy) override {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    return Guarded([&] {
      auto* clone = new Enumerator(this->owner_.get(), this->items_, this->itemReferences_);
      clone->position_ = this->position_;
      return HandOutNew(clone, copy);
    });
  }
};

template <class IEnum, class Item>
class SimpleEnumerator : public EnumeratorCommon<SimpleEnumerator<IEnum, Item>, IEnum, Item> {
  using Common = EnumeratorCommon<SimpleEnumerator<IEnum, Item>, IEnum, Item>;

 public:
  SimpleEnumerator(IUnknown* owner, const BaseArray<Item*>& items, bool itemReferences)
      : Common(owner, items, itemReferences) {}

  HRESULT Next(Item** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (this->position_ >= this->items_.Count()) return S_FALSE;
    *item = this->items_[this->position_++];
    if (*item) (*item)->AddRef();
    return S_OK;
  }
};

// An enumerator that is always at its end.
template <class IEnum, class Item>
class EmptyEnum : public Unknown, public IEnum {
 public:
  EmptyEnum() : Unknown(nullptr) {}

  static HRESULT Create(IEnum** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* empty = new (std::nothrow) EmptyEnum();
    return empty ? HandOutNew(empty, out) : E_OUTOFMEMORY;
  }

  OVIX_DELEGATING_UNKNOWN

  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IidOf<IEnum>()) return AnswerInterface(static_cast<IEnum*>(this), object);
    return Unknown::InternalQueryInterface(riid, object);
  }

  HRESULT Next(Item** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    return S_FALSE;
  }
  HRESULT Reset() override { return S_OK; }
};

}  // namespace framework
