// The record-number set: bounds and their growth, membership answers, walks, whole-set operations,
// bit-wise algebra that leaves its inputs alone, the algebra with sets of other kinds, copies, and
// the answers of a set that has no bounds yet.
#include <interfaces/system/clone.h>

#include <climits>

#include "id_set_test_support.h"

namespace recordkit {

namespace {

using Ids = std::vector<LONG>;

class RecordNumberSetTest : public IdSetTest {
 protected:
  static std::pair<LONG, LONG> Bounds(IRecordNumberSet* set) {
    LONG minimum = 0, maximum = 0;
    EXPECT_EQ(set->get_MinimumRecordNumber(&minimum), S_OK);
    EXPECT_EQ(set->get_MaximumRecordNumber(&maximum), S_OK);
    return {minimum, maximum};
  }
};

TEST_F(RecordNumberSetTest, MembershipAndBounds) {
  ComPtr<IRecordNumberSet> set = NewRecordNumberSet(0, 9, {});
  ComPtr<IFIDSet> ids = QueryAs<IFIDSet>(set.get());
  EXPECT_EQ(set->Add(3), S_OK);
  EXPECT_EQ(set->Add(3), S_FALSE);
  EXPECT_EQ(set->Add(-1), E_FAIL);
  EXPECT_EQ(set->Add(12), S_OK);
  EXPECT_EQ(Bounds(set.get()), std::make_pair(0, 12));
  EXPECT_EQ(set->AddRange(-3, 2), S_FALSE);
  EXPECT_EQ(set->AddRange(5, 4), S_FALSE);
  EXPECT_EQ(IdsOf(set.get()), (Ids{3, 12}));
  EXPECT_EQ(set->AddRange(10, 14), S_OK);
  EXPECT_EQ(Bounds(set.get()), std::make_pair(0, 14));
  EXPECT_EQ(IdsOf(set.get()), (Ids{3, 10, 11, 12, 13, 14}));
  EXPECT_EQ(set->Delete(3), S_OK);
  EXPECT_EQ(set->Delete(3), S_FALSE);
  EXPECT_EQ(set->Delete(1000), S_FALSE);
  VARIANT_BOOL found = VARIANT_TRUE;
  EXPECT_EQ(ids->Find(-5, &found), S_OK);
  EXPECT_EQ(found, VARIANT_FALSE);

  // A stray number far beyond the bounds is refused rather than allocating for it; explicit
  // growth and a number within the allowance still extend.
  EXPECT_EQ(set->Add(INT_MAX), E_INVALIDARG);
  EXPECT_EQ(set->AddRange(20, INT_MAX), E_INVALIDARG);
  EXPECT_EQ(Bounds(set.get()), std::make_pair(0, 14));
  EXPECT_EQ(set->Add(5000), S_OK);
  ComPtr<IRecordNumberSetImpl> impl = QueryAs<IRecordNumberSetImpl>(set.get());
  EXPECT_EQ(impl->Extend(100), S_FALSE);
  EXPECT_EQ(impl->Extend(6000), S_OK);
  EXPECT_EQ(Bounds(set.get()), std::make_pair(0, 6000));

  // Bounds whose size does not fit are refused; new bounds empty the set.
  EXPECT_EQ(set->SetBounds(INT_MIN, INT_MAX), E_INVALIDARG);
  EXPECT_EQ(set->SetBounds(5, 3), E_INVALIDARG);
  EXPECT_EQ(set->SetBounds(5, 9), S_OK);
  LONG count = -1;
  EXPECT_EQ(ids->Count(&count), S_OK);
  EXPECT_EQ(count, 0);
}

TEST_F(RecordNumberSetTest, WalkNegateAndWholeSetOperations) {
  ComPtr<IRecordNumberSet> set = NewRecordNumberSet(5, 9, {6, 8});
  ComPtr<IFIDSet> ids = QueryAs<IFIDSet>(set.get());
  LONG n = 0;
  Ids seen;
  while (ids->Next(&n) == S_OK) seen.push_back(n);
  EXPECT_EQ(seen, (Ids{6, 8}));
  EXPECT_EQ(n, -1);
  EXPECT_EQ(ids->Next(&n), S_FALSE);  // stays at the end until Reset
  ASSERT_EQ(ids->Reset(), S_OK);
  ASSERT_EQ(ids->Next(&n), S_OK);
  EXPECT_EQ(n, 6);

  ComPtr<IRecordNumberSet> negated;
  ASSERT_EQ(set->Negate(negated.put()), S_OK);
  EXPECT_EQ(IdsOf(negated.get()), (Ids{5, 7, 9}));
  EXPECT_EQ(Bounds(negated.get()), std::make_pair(5, 9));

  // An enumerator reads the live bits and bounds.
  ComPtr<IEnumIDs> walk;
  ASSERT_EQ(set->get_IDs(walk.put()), S_OK);
  set->Add(11);
  Ids live;
  while (walk->Next(&n) == S_OK) live.push_back(n);
  EXPECT_EQ(live, (Ids{6, 8, 11}));

  ASSERT_EQ(set->SetAll(), S_OK);
  EXPECT_EQ(IdsOf(set.get()), (Ids{5, 6, 7, 8, 9, 10, 11}));
  ASSERT_EQ(set->ClearAll(), S_OK);
  EXPECT_EQ(IdsOf(set.get()), Ids{});
  EXPECT_EQ(Bounds(set.get()), std::make_pair(5, 11));
}

TEST_F(RecordNumberSetTest, BitWiseAlgebraLeavesItsInputsAlone) {
  struct Case {
    const char* name;
    HRESULT (IRecordNumberSet::*op)(IRecordNumberSet*, IRecordNumberSet**);
    Ids expected;
  };
  const Case cases[] = {
      {"and", &IRecordNumberSet::And, {2}},
      {"or", &IRecordNumberSet::Or, {1, 2, 3, 15}},
      {"xor", &IRecordNumberSet::XOr, {1, 3, 15}},
      {"difference", &IRecordNumberSet::Difference, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IRecordNumberSet> shorter = NewRecordNumberSet(0, 9, {1, 2});
    ComPtr<IRecordNumberSet> longer = NewRecordNumberSet(0, 19, {2, 3, 15});
    ComPtr<IRecordNumberSet> result;
    ASSERT_EQ(((*shorter).*c.op)(longer.get(), result.put()), S_OK);
    EXPECT_EQ(IdsOf(result.get()), c.expected);
    EXPECT_EQ(Bounds(result.get()), std::make_pair(0, 19));
    EXPECT_EQ(Bounds(shorter.get()), std::make_pair(0, 9));
    EXPECT_EQ(IdsOf(shorter.get()), (Ids{1, 2}));
    EXPECT_EQ(IdsOf(longer.get()), (Ids{2, 3, 15}));
  }

  ComPtr<IRecordNumberSet> zero = NewRecordNumberSet(0, 9, {1, 2});
  ComPtr<IRecordNumberSet> one = NewRecordNumberSet(1, 9, {2, 5});
  ComPtr<IRecordNumberSet> result;
  EXPECT_EQ(zero->Or(one.get(), result.put()), E_FAIL);
  EXPECT_FALSE(result);
  EXPECT_EQ(zero->Or(nullptr, result.put()), E_POINTER);
  // The general way still unites them, with this set's minimum.
  ComPtr<IFIDSet> united;
  ASSERT_EQ(
      QueryAs<IFIDSetOperator>(zero.get())->Union(QueryAs<IFIDSet>(one.get()).get(), united.put()),
      S_OK);
  EXPECT_EQ(IdsOf(united.get()), (Ids{1, 2, 5}));
  EXPECT_EQ(Bounds(QueryAs<IRecordNumberSet>(united.get()).get()), std::make_pair(0, 9));
}

TEST_F(RecordNumberSetTest, AlgebraWithSetsOfOtherKinds) {
  struct Case {
    const char* name;
    HRESULT (IFIDSetOperator::*op)(IFIDSet*, IFIDSet**);
    Ids expected;
  };
  // This set holds 2 to 4 with bounds 2 to 9; the partner holds 0 (below the minimum), 3 and 40
  // (above the maximum), yielded backwards.
  const Case cases[] = {
      {"union", &IFIDSetOperator::Union, {2, 3, 4, 40}},
      {"intersect", &IFIDSetOperator::Intersect, {3}},
      {"difference", &IFIDSetOperator::Difference, {2, 4}},
      {"symmetric difference", &IFIDSetOperator::SymmetricDifference, {2, 4, 40}},
  };
  ComPtr<IRecordNumberSet> self = NewRecordNumberSet(2, 9, {2, 3, 4});
  ComPtr<IFIDSetOperator> op = QueryAs<IFIDSetOperator>(self.get());
  ComPtr<IFIDSet> partners[] = {ListedIdSet::Make({40, 3, 0}), NewFIDSet({0, 3, 40})};
  for (const Case& c : cases) {
    for (size_t p = 0; p < std::size(partners); ++p) {
      SCOPED_TRACE(std::string(c.name) + " with partner " + std::to_string(p));
      ComPtr<IFIDSet> result;
      ASSERT_EQ(((*op).*c.op)(partners[p].get(), result.put()), S_OK);
      EXPECT_EQ(IdsOf(result.get()), c.expected);
    }
  }
  EXPECT_EQ(IdsOf(self.get()), (Ids{2, 3, 4}));
  EXPECT_EQ(Bounds(self.get()), std::make_pair(2, 9));
}

TEST_F(RecordNumberSetTest, CopiesAndComparison) {
  ComPtr<IRecordNumberSet> set = NewRecordNumberSet(0, 40, {1, 33});
  ComPtr<IClone> original = QueryAs<IClone>(set.get());
  ComPtr<IClone> copy;
  ASSERT_EQ(original->Clone(copy.put()), S_OK);
  EXPECT_EQ(IdsOf(copy.get()), (Ids{1, 33}));
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(original->IsEqual(copy.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  EXPECT_EQ(original->IsIdentical(copy.get(), &equal), S_FALSE);

  QueryAs<IRecordNumberSet>(copy.get())->Add(2);
  EXPECT_EQ(original->IsEqual(copy.get(), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
  // A FIDSet with the same members is not a record-number set.
  EXPECT_EQ(original->IsEqual(QueryAs<IClone>(NewFIDSet({1, 33}).get()).get(), &equal), S_FALSE);

  ComPtr<IClone> target = QueryAs<IClone>(NewRecordNumberSet(100, 200, {150}).get());
  ASSERT_EQ(target->Assign(copy.get()), S_OK);
  EXPECT_EQ(IdsOf(target.get()), (Ids{1, 2, 33}));
  EXPECT_EQ(Bounds(QueryAs<IRecordNumberSet>(target.get()).get()), std::make_pair(0, 40));
  EXPECT_EQ(target->Assign(QueryAs<IClone>(NewFIDSet({1}).get()).get()), E_FAIL);
  EXPECT_EQ(target->Assign(nullptr), E_INVALIDARG);
}

TEST_F(RecordNumberSetTest, CallsBeforeBoundsAnswerACode) {
  ComPtr<IRecordNumberSet> set = Create<IRecordNumberSet>(CLSID_RecordNumberSet);
  ASSERT_TRUE(set);
  ComPtr<IFIDSet> ids = QueryAs<IFIDSet>(set.get());
  LONG count = -1, n = 0;
  EXPECT_EQ(ids->Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Bounds(set.get()), std::make_pair(0, 0));
  VARIANT_BOOL found = VARIANT_TRUE;
  ComPtr<IRecordNumberSet> result;
  ComPtr<IEnumIDs> walk;
  ComPtr<IFIDSet> combined;
  const std::pair<const char*, HRESULT> answers[] = {
      {"Add", set->Add(1)},
      {"Delete", set->Delete(1)},
      {"Find", ids->Find(1, &found)},
      {"Next", ids->Next(&n)},
      {"AddRange", set->AddRange(0, 3)},
      {"SetAll", set->SetAll()},
      {"ClearAll", set->ClearAll()},
      {"Negate", set->Negate(result.put())},
      {"get_IDs", set->get_IDs(walk.put())},
      {"Or", set->Or(NewRecordNumberSet(0, 3, {1}).get(), result.put())},
      {"Union", QueryAs<IFIDSetOperator>(set.get())->Union(NewFIDSet({1}).get(), combined.put())},
      {"Extend", QueryAs<IRecordNumberSetImpl>(set.get())->Extend(10)},
  };
  for (auto [name, hr] : answers) EXPECT_EQ(hr, E_UNEXPECTED) << name;
  EXPECT_EQ(found, VARIANT_FALSE);
  EXPECT_EQ(n, -1);
  // A bounded set combined with one without bounds gets the partner's refusal, not a result.
  EXPECT_EQ(NewRecordNumberSet(0, 3, {1})->Or(set.get(), result.put()), E_UNEXPECTED);
  EXPECT_FALSE(result);
}

}  // namespace

}  // namespace recordkit
