#include "id_set_test_support.h"

#include <algorithm>

#include <framework/component_table.h>

namespace recordkit {

namespace {

// Walks a vector with a position of its own.
class ListedEnum final : public test_support::DoubleUnknown<IEnumIDs> {
 public:
  explicit ListedEnum(ComPtr<IFIDSet> owner, const std::vector<LONG>* ids)
      : owner_(std::move(owner)), ids_(ids) {}
  HRESULT Next(LONG* id) override {
    if (!id) return E_POINTER;
    *id = -1;
    if (position_ >= ids_->size()) return S_FALSE;
    *id = (*ids_)[position_++];
    return S_OK;
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }

 private:
  ~ListedEnum() override = default;
  void* Offered(REFIID riid) override { return test_support::InterfaceOf<IEnumIDs>(this, riid); }

  ComPtr<IFIDSet> owner_;
  const std::vector<LONG>* ids_;
  size_t position_ = 0;
};

}  // namespace

void IdSetTest::SetUp() {
  recordkit_ = std::make_unique<RegisteredRecordkit>();
  ASSERT_EQ(recordkit_->registered(), S_OK);
  classes_ = std::make_unique<test_support::ProcessComponentTable>(g_components);
  ASSERT_EQ(classes_->registered(), S_OK);
}

void IdSetTest::TearDown() {
  classes_.reset();
  recordkit_.reset();
}

ComPtr<IFIDSet> IdSetTest::NewFIDSet(const std::vector<LONG>& ids) {
  ComPtr<IFIDSet> set = Create<IFIDSet>(CLSID_FIDSet);
  EXPECT_TRUE(set);
  for (LONG id : ids) EXPECT_TRUE(SUCCEEDED(set->Add(id))) << id;
  return set;
}

ComPtr<IRecordNumberSet> IdSetTest::NewRecordNumberSet(LONG minimum, LONG maximum,
                                                       const std::vector<LONG>& members) {
  ComPtr<IRecordNumberSet> set = Create<IRecordNumberSet>(CLSID_RecordNumberSet);
  EXPECT_TRUE(set);
  EXPECT_EQ(set->SetBounds(minimum, maximum), S_OK);
  for (LONG id : members) EXPECT_TRUE(SUCCEEDED(set->Add(id))) << id;
  return set;
}

std::vector<LONG> IdSetTest::IdsOf(IUnknown* set) {
  std::vector<LONG> out;
  ComPtr<IFIDSet2> ids = QueryAs<IFIDSet2>(set);
  ComPtr<IEnumIDs> walk;
  if (!ids || FAILED(ids->get_IDs(walk.put())) || !walk) {
    ADD_FAILURE() << "no enumerator";
    return out;
  }
  LONG id = -1;
  while (walk->Next(&id) == S_OK) out.push_back(id);
  EXPECT_EQ(id, -1);
  return out;
}

ComPtr<IFIDSet> ListedIdSet::Make(std::vector<LONG> ids) {
  return ComPtr<IFIDSet>::Adopt(new ListedIdSet(std::move(ids)));
}

HRESULT ListedIdSet::Add(LONG id) {
  ids_.push_back(id);
  return S_OK;
}

HRESULT ListedIdSet::Find(LONG id, VARIANT_BOOL* found) {
  if (!found) return E_POINTER;
  *found = std::find(ids_.begin(), ids_.end(), id) != ids_.end() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT ListedIdSet::Next(LONG* id) {
  if (!id) return E_POINTER;
  *id = -1;
  if (position_ >= ids_.size()) return S_FALSE;
  *id = ids_[position_++];
  return S_OK;
}

HRESULT ListedIdSet::Reset() {
  position_ = 0;
  return S_OK;
}

HRESULT ListedIdSet::Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(ids_.size());
  return S_OK;
}

HRESULT ListedIdSet::SetEmpty() {
  ids_.clear();
  return S_OK;
}

HRESULT ListedIdSet::get_IDs(IEnumIDs** ids) {
  if (!ids) return E_POINTER;
  *ids = new ListedEnum(ComPtr<IFIDSet>(this), &ids_);
  return S_OK;
}

}  // namespace recordkit
