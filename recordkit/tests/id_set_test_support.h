// What the ID-set tests share: recordkit's ID-set classes registered in the process over a fresh
// registry that holds the value and XML libraries, sets built from lists, their members as lists,
// byte streams, and an ID set of another kind whose enumerator yields its IDs in a given order.
#pragma once
#include <gtest/gtest.h>
#include <interfaces/geodatabase/id_sets.h>
#include <platform/com_ptr.h>
#include <test_support/double_unknown.h>
#include <test_support/persisted_forms.h>
#include <test_support/component_registration.h>

#include <memory>
#include <string>
#include <vector>

#include <framework/class_factory.h>

#include "recordkit_library.h"

namespace recordkit {

class IdSetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static ComPtr<IFIDSet> NewFIDSet(const std::vector<LONG>& ids);
  // A record-number set with bounds and members.
  static ComPtr<IRecordNumberSet> NewRecordNumberSet(LONG minimum, LONG maximum,
                                                     const std::vector<LONG>& members);
  // The members through a fresh enumerator, so the set's own position does not move.
  static std::vector<LONG> IdsOf(IUnknown* set);

  static std::string Contents(IStream* stream) { return test_support::StreamContents(stream); }
  static ComPtr<IStream> StreamOf(const std::string& bytes) {
    return test_support::StreamOf(bytes);
  }

 private:
  std::unique_ptr<RegisteredRecordkit> recordkit_;
  std::unique_ptr<test_support::ProcessComponentTable> classes_;
};

// An ID set that is neither of recordkit's kinds: its enumerator yields the IDs exactly in the
// order given, duplicates and negative IDs included.
class ListedIdSet final : public test_support::DoubleUnknown<IFIDSet2> {
 public:
  static ComPtr<IFIDSet> Make(std::vector<LONG> ids);

  HRESULT Add(LONG id) override;
  HRESULT Delete(LONG) override { return E_NOTIMPL; }
  HRESULT Find(LONG id, VARIANT_BOOL* found) override;
  HRESULT Next(LONG* id) override;
  HRESULT Reset() override;
  HRESULT Count(LONG* count) override;
  HRESULT SetEmpty() override;
  HRESULT get_IDs(IEnumIDs** ids) override;

 private:
  explicit ListedIdSet(std::vector<LONG> ids) : ids_(std::move(ids)) {}
  ~ListedIdSet() override = default;
  void* Offered(REFIID riid) override {
    return test_support::InterfaceOf<IFIDSet2, IFIDSet>(this, riid);
  }
  std::vector<LONG> ids_;
  size_t position_ = 0;
};

}  // namespace recordkit
