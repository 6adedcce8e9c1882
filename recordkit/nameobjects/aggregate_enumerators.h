// Enumerators that chain other enumerators into one: AggregateDatasetEnumImpl over IEnumDataset,
// AggregateDatasetNameEnumImpl over IEnumDatasetName. They copy nothing: each added enumerator is
// walked from where it stands, one after the other; one whose Next fails counts as ended.
#pragma once
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/names.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>

#include <vector>

#include <framework/unknown.h>

namespace recordkit {

template <class IEnum, class IAggregate, class Item, const CLSID* Clsid>
class AggregateEnumerator final : public framework::Unknown, public IEnum, public IAggregate {
 public:
  explicit AggregateEnumerator(IUnknown* outer) : framework::Unknown(outer) {
    enumerators_.reserve(16);
  }

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IidOf<IEnum>()) return AnswerInterface(static_cast<IEnum*>(this), object);
    if (riid == IidOf<IAggregate>()) return AnswerInterface(static_cast<IAggregate*>(this), object);
    return framework::Unknown::InternalQueryInterface(riid, object);
  }
  const wchar_t* GetClassNameW() override;
  HRESULT GetCLSID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = *Clsid;
    return S_OK;
  }

  HRESULT Next(Item** item) override {
    if (!item) return E_POINTER;
    while (current_ < enumerators_.size()) {
      if (enumerators_[current_]->Next(item) == S_OK) return S_OK;
      ++current_;
    }
    return S_FALSE;
  }

  // Resets every added enumerator in order; the first failure stops it and the walk keeps its
  // place.
  HRESULT Reset() override {
    for (const ComPtr<IEnum>& enumerator : enumerators_) {
      HRESULT hr = enumerator->Reset();
      if (FAILED(hr)) return hr;
    }
    current_ = 0;
    return S_OK;
  }

  HRESULT AddEnumerator(IEnum* enumerator) override {
    if (!enumerator) return S_OK;
    return Guarded([&] {
      enumerators_.push_back(ComPtr<IEnum>(enumerator));
      return S_OK;
    });
  }

 private:
  std::vector<ComPtr<IEnum>> enumerators_;
  size_t current_ = 0;
};

using AggregateDatasetEnumImpl = AggregateEnumerator<IEnumDataset, IAggregateDatasetEnumImpl,
                                                     IDataset, &CLSID_AggregateDatasetEnumImpl>;
using AggregateDatasetNameEnumImpl =
    AggregateEnumerator<IEnumDatasetName, IAggregateDatasetNameEnumImpl, IDatasetName,
                        &CLSID_AggregateDatasetNameEnumImpl>;

template <>
inline const wchar_t* AggregateDatasetEnumImpl::GetClassNameW() {
  return L"AggregateDatasetEnumImpl";
}
template <>
inline const wchar_t* AggregateDatasetNameEnumImpl::GetClassNameW() {
  return L"AggregateDatasetNameEnumImpl";
}

}  // namespace recordkit
