// An enumerator that a double hands out over a fixed list of objects: each is handed out through
// Item with a reference, in list order, and Next answers S_FALSE past the last until Reset.
#pragma once
#include <platform/com_ptr.h>
#include <test_support/double_unknown.h>

#include <utility>
#include <vector>

namespace test_support {

template <class Enum, class Item>
class ListEnumerator final : public DoubleUnknown<Enum> {
 public:
  explicit ListEnumerator(std::vector<ComPtr<Item>> items) : items_(std::move(items)) {}

  HRESULT Next(Item** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (position_ >= items_.size()) return S_FALSE;
    return items_[position_++].CopyTo(item);
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }

 private:
  ~ListEnumerator() override = default;
  void* Offered(REFIID riid) override { return InterfaceOf<Enum>(this, riid); }

  std::vector<ComPtr<Item>> items_;
  size_t position_ = 0;
};

}  // namespace test_support
