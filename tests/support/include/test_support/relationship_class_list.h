// The relationship classes a class double hands out from get_RelationshipClasses: a fixed list,
// each handed out with a reference in list order, S_FALSE past the last until Reset.
#pragma once
#include <interfaces/geodatabase/relationships.h>
#include <platform/com_ptr.h>

#include <atomic>
#include <utility>
#include <vector>

namespace test_support {

class RelationshipClassList final : public IEnumRelationshipClass {
 public:
  explicit RelationshipClassList(std::vector<ComPtr<IRelationshipClass>> classes) : classes_(std::move(classes)) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IEnumRelationshipClass) return E_NOINTERFACE;
    *object = static_cast<IEnumRelationshipClass*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT Next(IRelationshipClass** relationshipClass) override {
    if (!relationshipClass) return E_POINTER;
    *relationshipClass = nullptr;
    if (position_ >= classes_.size()) return S_FALSE;
    return classes_[position_++].CopyTo(relationshipClass);
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }

 private:
  ~RelationshipClassList() = default;
  std::atomic<ULONG> refs_{1};
  std::vector<ComPtr<IRelationshipClass>> classes_;
  size_t position_ = 0;
};

}  // namespace test_support
