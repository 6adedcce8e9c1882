// RecordNumberSet: a dense set of record numbers between a minimum and a maximum, one bit per
// possible number, for the stores whose object IDs are record numbers. It serves as an object ID
// set and adds bounds, ranges and bit-wise algebra with other record-number sets.
// RecordNumberSetEnum walks a set's live bits with a position of its own.
#pragma once
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/system/clone.h>
#include <platform/com_ptr.h>
#include <recordkitlib/bit_set.h>
#include <recordkitlib/bit_set_ops.h>

#include <memory>

#include <framework/unknown.h>

#include "idsets/id_set_algebra.h"

namespace recordkit {

class RecordNumberSet final : public framework::Unknown,
                              public IFIDSet2,
                              public IRecordNumberSet,
                              public IFIDSetOperator,
                              public IClone,
                              public IRecordNumberSetImpl {
 public:
  explicit RecordNumberSet(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"RecordNumberSet"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // IFIDSet, IFIDSet2 and the methods IRecordNumberSet shares with them. Every call but SetBounds,
  // Count and the bound getters answers E_UNEXPECTED while the set has no bounds.
  HRESULT Add(LONG number) override;
  HRESULT Delete(LONG number) override;
  HRESULT Find(LONG number, VARIANT_BOOL* found) override;
  HRESULT Next(LONG* number) override;
  HRESULT Reset() override;
  HRESULT Count(LONG* count) override;
  HRESULT SetEmpty() override;
  HRESULT get_IDs(IEnumIDs** ids) override;

  // IRecordNumberSet
  HRESULT SetBounds(LONG minimum, LONG maximum) override;
  HRESULT get_MinimumRecordNumber(LONG* minimum) override;
  HRESULT get_MaximumRecordNumber(LONG* maximum) override;
  HRESULT AddRange(LONG first, LONG last) override;
  HRESULT SetAll() override;
  HRESULT ClearAll() override;
  HRESULT And(IRecordNumberSet* other, IRecordNumberSet** result) override;
  HRESULT Or(IRecordNumberSet* other, IRecordNumberSet** result) override;
  HRESULT XOr(IRecordNumberSet* other, IRecordNumberSet** result) override;
  HRESULT Difference(IRecordNumberSet* other, IRecordNumberSet** result) override;
  HRESULT Negate(IRecordNumberSet** result) override;

  // IFIDSetOperator
  HRESULT Union(IFIDSet* other, IFIDSet** result) override;
  HRESULT Intersect(IFIDSet* other, IFIDSet** result) override;
  HRESULT Difference(IFIDSet* other, IFIDSet** result) override;
  HRESULT SymmetricDifference(IFIDSet* other, IFIDSet** result) override;

  // IClone
  HRESULT Clone(IClone** copy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  // IRecordNumberSetImpl
  HRESULT Extend(LONG maximum) override;
  HRESULT ExportBitSet(LONG* wordCount, LONG* size, LONG* setCount, LONG* usedWords,
                       const ULONG** words) override;

  // One step of a walk from `position` over the live bits and bounds.
  HRESULT StepFrom(int64_t* position, LONG* number) const;
  int64_t BeforeFirst() const { return int64_t{minimum_} - 1; }

 private:
  // A new set over ready bits, its position before the first member.
  static RecordNumberSet* Over(recordkitlib::BitSet bits, LONG minimum, LONG maximum);
  // Raises the maximum to `maximum`. With `limited`, growth far beyond the present bounds (more
  // than the present size or kGrowthAllowance numbers, whichever is larger) is refused, so that one
  // stray record number cannot allocate a huge bit array.
  HRESULT Grow(int64_t maximum, bool limited);
  // The bit-wise combination with another record-number set of the same minimum, as a new set
  // reaching to the larger maximum; neither input changes.
  HRESULT BitWise(IRecordNumberSet* other, recordkitlib::BitSetOps::Op op,
                  RecordNumberSet** result);
  HRESULT HandOutBitWise(IRecordNumberSet* other, recordkitlib::BitSetOps::Op op,
                         IRecordNumberSet** result);
  HRESULT Operate(IFIDSet* other, IdSetOperation op, IFIDSet** result);
  bool Holds(int64_t number) const;

  std::unique_ptr<recordkitlib::BitSet> bits_;  // none until the bounds are set
  int64_t position_ = 0;
  LONG minimum_ = 0;
  LONG maximum_ = 0;
};

class RecordNumberSetEnum final : public framework::Unknown, public IEnumIDs {
 public:
  explicit RecordNumberSetEnum(RecordNumberSet* set);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"RecordNumberSetEnum"; }

  HRESULT Next(LONG* number) override;
  HRESULT Reset() override;

 private:
  ComPtr<IFIDSet2> hold_;  // keeps the set alive while the enumerator lives
  RecordNumberSet* set_;
  int64_t position_;
};

}  // namespace recordkit
