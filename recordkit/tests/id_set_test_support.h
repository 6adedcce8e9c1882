// What the ID-set tests share: recordkit's ID-set classes registered in the process over a fresh
// registry that holds the value and XML libraries, sets built from lists, their members as lists,
// byte streams, and an ID set of another kind whose enumerator yields its IDs in a given order.
#pragma once
#include <gtest/gtest.h>
#include <interfaces/geodatabase/id_sets.h>
#include <platform/com_ptr.h>
#include <test_support/process_class.h>

#include <memory>
#include <string>
#include <vector>

#include <framework/class_factory.h>

#include "recordkit_library.h"

class IdSetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static ComPtr<IFIDSet> NewFIDSet(const std::vector<LONG>& ids);
  // A record-number set with bounds and members.
  static ComPtr<IRecordNumberSet> NewRecordNumberSet(LONG minimum, LONG maximum, const std::vector<LONG>& members);
  // The members through a fresh enumerator, so the set's own position does not move.
  static std::vector<LONG> IdsOf(IUnknown* set);

  static std::string Contents(IStream* stream);
  static ComPtr<IStream> StreamOf(const std::string& bytes);

 private:
  std::unique_ptr<RegisteredRecordkit> recordkit_;
  std::vector<std::unique_ptr<test_support::ProcessClass>> classes_;
};

// An ID set that is neither of recordkit's kinds: its enumerator yields the IDs exactly in the
// order given, duplicates and negative IDs included.
class ListedIdSet final : public IFIDSet2 {
 public:
  static ComPtr<IFIDSet> Make(std::vector<LONG> ids);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;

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
  std::vector<LONG> ids_;
  size_t position_ = 0;
  ULONG refs_ = 1;
};
