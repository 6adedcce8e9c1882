#include "idsets/record_number_set.h"

#include <recordkitlib/block_bitset.h>

#include <algorithm>
#include <climits>
#include <new>

#include <platform/guarded.h>

#include "fields/schema_support.h"

namespace recordkit {

namespace {

// How far past its maximum a single Add or AddRange may take a set, at least.
constexpr int64_t kGrowthAllowance = int64_t{1} << 20;

// The answer of every call but SetBounds, Count and the bound getters on a set without bounds.
#define OVIX_REQUIRE_BOUNDS \
  if (!bits_) return E_UNEXPECTED

}  // namespace

RecordNumberSet::RecordNumberSet(IUnknown* outer) : framework::Unknown(outer) {}

RecordNumberSet* RecordNumberSet::Over(recordkitlib::BitSet bits, LONG minimum, LONG maximum) {
  auto* set = new RecordNumberSet(nullptr);
  set->bits_ = std::make_unique<recordkitlib::BitSet>(std::move(bits));
  set->minimum_ = minimum;
  set->maximum_ = maximum;
  set->position_ = set->BeforeFirst();
  return set;
}

HRESULT RecordNumberSet::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFIDSet || riid == IID_IFIDSet2)
    return AnswerInterface(static_cast<IFIDSet2*>(this), object);
  if (riid == IID_IRecordNumberSet)
    return AnswerInterface(static_cast<IRecordNumberSet*>(this), object);
  if (riid == IID_IFIDSetOperator)
    return AnswerInterface(static_cast<IFIDSetOperator*>(this), object);
  if (riid == IID_IClone) return AnswerInterface(static_cast<IClone*>(this), object);
  if (riid == IID_IRecordNumberSetImpl)
    return AnswerInterface(static_cast<IRecordNumberSetImpl*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT RecordNumberSet::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_RecordNumberSet;
  return S_OK;
}

bool RecordNumberSet::Holds(int64_t number) const {
  return bits_ && number >= minimum_ && number <= maximum_ &&
         bits_->IsSet(static_cast<int32_t>(number - minimum_));
}

HRESULT RecordNumberSet::Grow(int64_t maximum, bool limited) {
  if (maximum <= maximum_) return S_FALSE;
  int64_t size = maximum - minimum_ + 1;
  if (size > INT32_MAX) return E_INVALIDARG;
  if (limited && maximum - maximum_ > std::max<int64_t>(bits_->GetSize(), kGrowthAllowance))
    return E_INVALIDARG;
  return Guarded([&] {
    bits_->Extend(static_cast<int32_t>(maximum - maximum_), false);
    maximum_ = static_cast<LONG>(maximum);
    return S_OK;
  });
}

HRESULT RecordNumberSet::Add(LONG number) {
  OVIX_REQUIRE_BOUNDS;
  if (number < minimum_) return E_FAIL;
  HRESULT hr = Grow(number, true);
  if (FAILED(hr)) return hr;
  int32_t bit = static_cast<int32_t>(int64_t{number} - minimum_);
  if (bits_->IsSet(bit)) return S_FALSE;
  bits_->Set(bit, true);
  return S_OK;
}

HRESULT RecordNumberSet::Delete(LONG number) {
  OVIX_REQUIRE_BOUNDS;
  if (!Holds(number)) return S_FALSE;
  bits_->Set(static_cast<int32_t>(int64_t{number} - minimum_), false);
  return S_OK;
}

HRESULT RecordNumberSet::Find(LONG number, VARIANT_BOOL* found) {
  if (!found) return E_POINTER;
  *found = VARIANT_FALSE;
  OVIX_REQUIRE_BOUNDS;
  *found = Holds(number) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT RecordNumberSet::StepFrom(int64_t* position, LONG* number) const {
  if (!number) return E_POINTER;
  *number = -1;
  if (!bits_) return E_UNEXPECTED;
  int64_t after = *position - minimum_;
  int32_t next = after >= bits_->GetSize()
                     ? -1
                     : bits_->GetNextSet(static_cast<int32_t>(std::max<int64_t>(after, -1)));
  if (next < 0) {
    // Past the end the walk stays there until it is reset.
    *position = int64_t{maximum_} + 1;
    return S_FALSE;
  }
  *position = int64_t{next} + minimum_;
  *number = static_cast<LONG>(*position);
  return S_OK;
}

HRESULT RecordNumberSet::Next(LONG* number) { return StepFrom(&position_, number); }

HRESULT RecordNumberSet::Reset() {
  OVIX_REQUIRE_BOUNDS;
  position_ = BeforeFirst();
  return S_OK;
}

HRESULT RecordNumberSet::Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = bits_ ? bits_->Count() : 0;
  return S_OK;
}

HRESULT RecordNumberSet::SetEmpty() {
  OVIX_REQUIRE_BOUNDS;
  return Guarded([&] {
    *bits_ = recordkitlib::BitSet(bits_->GetSize());
    return S_OK;
  });
}

HRESULT RecordNumberSet::ClearAll() { return SetEmpty(); }

HRESULT RecordNumberSet::get_IDs(IEnumIDs** ids) {
  if (!ids) return E_POINTER;
  *ids = nullptr;
  OVIX_REQUIRE_BOUNDS;
  auto* walk = new (std::nothrow) RecordNumberSetEnum(this);
  if (!walk) return E_OUTOFMEMORY;
  *ids = walk;
  return S_OK;
}

HRESULT RecordNumberSet::SetBounds(LONG minimum, LONG maximum) {
  int64_t size = int64_t{maximum} - minimum + 1;
  if (size < 0 || size > INT32_MAX) return E_INVALIDARG;
  return Guarded([&] {
    bits_ = std::make_unique<recordkitlib::BitSet>(static_cast<int32_t>(size));
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = BeforeFirst();
    return S_OK;
  });
}

HRESULT RecordNumberSet::get_MinimumRecordNumber(LONG* minimum) {
  if (!minimum) return E_POINTER;
  *minimum = minimum_;
  return S_OK;
}

HRESULT RecordNumberSet::get_MaximumRecordNumber(LONG* maximum) {
  if (!maximum) return E_POINTER;
  *maximum = maximum_;
  return S_OK;
}

HRESULT RecordNumberSet::AddRange(LONG first, LONG last) {
  OVIX_REQUIRE_BOUNDS;
  if (first < minimum_ || last < first) return S_FALSE;
  HRESULT hr = Grow(last, true);
  if (FAILED(hr)) return hr;
  return Guarded([&] {
    recordkitlib::BitSetOps::SetRange(*bits_, static_cast<int32_t>(int64_t{first} - minimum_),
                                      static_cast<int32_t>(int64_t{last} - minimum_));
    return S_OK;
  });
}

HRESULT RecordNumberSet::SetAll() {
  OVIX_REQUIRE_BOUNDS;
  return Guarded([&] {
    *bits_ = recordkitlib::BitSetOps::AllSet(bits_->GetSize());
    return S_OK;
  });
}

HRESULT RecordNumberSet::BitWise(IRecordNumberSet* other, recordkitlib::BitSetOps::Op op,
                                 RecordNumberSet** result) {
  *result = nullptr;
  OVIX_REQUIRE_BOUNDS;
  LONG otherMinimum = 0, otherMaximum = 0;
  HRESULT hr = other->get_MinimumRecordNumber(&otherMinimum);
  if (FAILED(hr)) return hr;
  if (otherMinimum != minimum_) return E_FAIL;
  if (FAILED(hr = other->get_MaximumRecordNumber(&otherMaximum))) return hr;
  ComPtr<IRecordNumberSetImpl> impl;
  if (FAILED(other->QueryInterface(IID_IRecordNumberSetImpl, impl.put_void())) || !impl)
    return E_FAIL;
  LONG wordCount = 0, size = 0, setCount = 0, usedWords = 0;
  const ULONG* words = nullptr;
  if (FAILED(hr = impl->ExportBitSet(&wordCount, &size, &setCount, &usedWords, &words))) return hr;
  return Guarded([&] {
    // Both inputs stay as they are: the shorter one counts as clear up to the larger maximum.
    recordkitlib::BitSet theirs(words, wordCount, size, setCount, usedWords);
    recordkitlib::BitSet combined = recordkitlib::BitSetOps::Combine(*bits_, theirs, op);
    *result = Over(std::move(combined), minimum_, std::max(maximum_, otherMaximum));
    return S_OK;
  });
}

HRESULT RecordNumberSet::HandOutBitWise(IRecordNumberSet* other, recordkitlib::BitSetOps::Op op,
                                        IRecordNumberSet** result) {
  if (!other || !result) return E_POINTER;
  RecordNumberSet* made = nullptr;
  HRESULT hr = BitWise(other, op, &made);
  *result = made;
  return hr;
}

HRESULT RecordNumberSet::And(IRecordNumberSet* other, IRecordNumberSet** result) {
  return HandOutBitWise(other, recordkitlib::BitSetOps::Op::And, result);
}
HRESULT RecordNumberSet::Or(IRecordNumberSet* other, IRecordNumberSet** result) {
  return HandOutBitWise(other, recordkitlib::BitSetOps::Op::Or, result);
}
HRESULT RecordNumberSet::XOr(IRecordNumberSet* other, IRecordNumberSet** result) {
  return HandOutBitWise(other, recordkitlib::BitSetOps::Op::XOr, result);
}
HRESULT RecordNumberSet::Difference(IRecordNumberSet* other, IRecordNumberSet** result) {
  return HandOutBitWise(other, recordkitlib::BitSetOps::Op::AndNot, result);
}

HRESULT RecordNumberSet::Negate(IRecordNumberSet** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  OVIX_REQUIRE_BOUNDS;
  return Guarded([&] {
    *result = Over(recordkitlib::BitSetOps::Not(*bits_), minimum_, maximum_);
    return S_OK;
  });
}

HRESULT RecordNumberSet::Operate(IFIDSet* other, IdSetOperation op, IFIDSet** result) {
  if (!other || !result) return E_POINTER;
  *result = nullptr;
  OVIX_REQUIRE_BOUNDS;
  return Guarded([&] {
    // Another record-number set of the same minimum combines word by word.
    ComPtr<IRecordNumberSet> numbers;
    if (SUCCEEDED(other->QueryInterface(IID_IRecordNumberSet, numbers.put_void())) && numbers) {
      static constexpr recordkitlib::BitSetOps::Op kBitWise[] = {
          recordkitlib::BitSetOps::Op::Or, recordkitlib::BitSetOps::Op::And,
          recordkitlib::BitSetOps::Op::AndNot, recordkitlib::BitSetOps::Op::XOr};
      RecordNumberSet* made = nullptr;
      if (SUCCEEDED(BitWise(numbers.get(), kBitWise[static_cast<int>(op)], &made))) {
        *result = static_cast<IFIDSet2*>(made);
        return S_OK;
      }
    }
    ComPtr<IFIDSet2> partner;
    if (FAILED(other->QueryInterface(IID_IFIDSet2, partner.put_void())) || !partner) return E_FAIL;
    ComPtr<IEnumIDs> ids;
    HRESULT hr = partner->get_IDs(ids.put());
    if (FAILED(hr) || !ids) return FAILED(hr) ? hr : E_FAIL;
    recordkitlib::BlockBitset theirs(-1);
    if (FAILED(hr = idsets::CollectIds(ids.get(), &theirs))) return hr;

    RecordNumberSet* made =
        Over(op == IdSetOperation::Union ? recordkitlib::BitSet(*bits_)
                                         : recordkitlib::BitSet(bits_->GetSize()),
             minimum_, maximum_);
    ComPtr<IFIDSet> keep = ComPtr<IFIDSet>::Adopt(static_cast<IFIDSet2*>(made));
    // Numbers below the minimum are dropped (Add answers E_FAIL for them); any other failure,
    // such as a number far beyond the bounds, ends the operation.
    auto add = [made](LONG id) {
      HRESULT added = made->Add(id);
      return added == E_FAIL ? S_OK : added;
    };
    if (op == IdSetOperation::Union) {
      for (int64_t id = theirs.GetNextSet(-1); id >= 0; id = theirs.GetNextSet(id)) {
        if (FAILED(hr = add(static_cast<LONG>(id)))) return hr;
      }
    } else {
      idsets::AscendingWalk mine = [this, position = BeforeFirst()](LONG* id) mutable {
        return StepFrom(&position, id) == S_OK;
      };
      if (FAILED(hr = idsets::MergeAscending(mine, idsets::WalkOf(theirs), op, add))) return hr;
    }
    *result = keep.detach();
    return S_OK;
  });
}

HRESULT RecordNumberSet::Union(IFIDSet* other, IFIDSet** result) {
  return Operate(other, IdSetOperation::Union, result);
}
HRESULT RecordNumberSet::Intersect(IFIDSet* other, IFIDSet** result) {
  return Operate(other, IdSetOperation::Intersect, result);
}
HRESULT RecordNumberSet::Difference(IFIDSet* other, IFIDSet** result) {
  return Operate(other, IdSetOperation::Difference, result);
}
HRESULT RecordNumberSet::SymmetricDifference(IFIDSet* other, IFIDSet** result) {
  return Operate(other, IdSetOperation::SymmetricDifference, result);
}

HRESULT RecordNumberSet::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return Guarded([&] {
    RecordNumberSet* made = bits_ ? Over(recordkitlib::BitSet(*bits_), minimum_, maximum_)
                                  : new RecordNumberSet(nullptr);
    *copy = made;
    return S_OK;
  });
}

HRESULT RecordNumberSet::Assign(IClone* source) {
  if (!source) return E_INVALIDARG;
  ComPtr<IRecordNumberSet> numbers;
  ComPtr<IRecordNumberSetImpl> impl;
  if (FAILED(source->QueryInterface(IID_IRecordNumberSet, numbers.put_void())) || !numbers ||
      FAILED(source->QueryInterface(IID_IRecordNumberSetImpl, impl.put_void())) || !impl) {
    return E_FAIL;
  }
  if (impl.get() == static_cast<IRecordNumberSetImpl*>(this)) return S_OK;
  LONG minimum = 0, maximum = 0, wordCount = 0, size = 0, setCount = 0, usedWords = 0;
  const ULONG* words = nullptr;
  HRESULT hr = S_OK;
  if (FAILED(hr = numbers->get_MinimumRecordNumber(&minimum)) ||
      FAILED(hr = numbers->get_MaximumRecordNumber(&maximum)) ||
      FAILED(hr = impl->ExportBitSet(&wordCount, &size, &setCount, &usedWords, &words))) {
    return hr;
  }
  return Guarded([&] {
    bits_ = std::make_unique<recordkitlib::BitSet>(words, wordCount, size, setCount, usedWords);
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = BeforeFirst();
    return S_OK;
  });
}

HRESULT RecordNumberSet::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IRecordNumberSet> numbers;
  if (!bits_ || FAILED(other->QueryInterface(IID_IRecordNumberSet, numbers.put_void())) || !numbers)
    return S_FALSE;
  LONG minimum = 0, maximum = 0;
  if (FAILED(numbers->get_MinimumRecordNumber(&minimum)) ||
      FAILED(numbers->get_MaximumRecordNumber(&maximum)) || minimum != minimum_ ||
      maximum != maximum_) {
    return S_FALSE;
  }
  RecordNumberSet* made = nullptr;
  if (FAILED(BitWise(numbers.get(), recordkitlib::BitSetOps::Op::XOr, &made))) return S_FALSE;
  ComPtr<IFIDSet> difference = ComPtr<IFIDSet>::Adopt(static_cast<IFIDSet2*>(made));
  if (made->bits_->Count() != 0) return S_FALSE;
  *equal = VARIANT_TRUE;
  return S_OK;
}

HRESULT RecordNumberSet::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  return schema::AnswerIdentical(this, other, identical);
}

HRESULT RecordNumberSet::Extend(LONG maximum) {
  OVIX_REQUIRE_BOUNDS;
  return Grow(maximum, false);
}

HRESULT RecordNumberSet::ExportBitSet(LONG* wordCount, LONG* size, LONG* setCount, LONG* usedWords,
                                      const ULONG** words) {
  if (!wordCount || !size || !setCount || !usedWords || !words) return E_POINTER;
  *words = nullptr;
  OVIX_REQUIRE_BOUNDS;
  const uint32_t* exported = nullptr;
  bits_->Export(exported, *wordCount, *size, *setCount, *usedWords);
  *words = exported;
  return S_OK;
}

RecordNumberSetEnum::RecordNumberSetEnum(RecordNumberSet* set)
    : framework::Unknown(nullptr),
      hold_(static_cast<IFIDSet2*>(set)),
      set_(set),
      position_(set->BeforeFirst()) {}

HRESULT RecordNumberSetEnum::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IEnumIDs) return AnswerInterface(static_cast<IEnumIDs*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT RecordNumberSetEnum::Next(LONG* number) { return set_->StepFrom(&position_, number); }

HRESULT RecordNumberSetEnum::Reset() {
  position_ = set_->BeforeFirst();
  return S_OK;
}

}  // namespace recordkit
