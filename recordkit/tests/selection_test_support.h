// What the selection tests ask of any selection: its count (deletions applied), its form, its IDs
// and the rows a search or a cursor yields, as sorted lists.
#pragma once
#include <gtest/gtest.h>
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/selections.h>
#include <platform/com_ptr.h>

#include <algorithm>
#include <vector>

namespace recordkit {

namespace selection_test {

using Ids = std::vector<LONG>;

// One cell of the grid of selection types and options: how many rows the selection then holds and
// in which form.
struct GridCase {
  ovixSelectionType type;
  ovixSelectionOption option;
  LONG count;
  bool inMemory;
};

inline Ids Sorted(Ids ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

inline LONG Count(ISelectionSet* set) {
  LONG count = -1;
  EXPECT_EQ(set->get_Count(&count), S_OK);
  return count;
}

inline bool InMemory(ISelectionSet* set) {
  ComPtr<ISelectionSetImpl2> impl;
  VARIANT_BOOL memory = VARIANT_FALSE;
  EXPECT_EQ(set->QueryInterface(IID_ISelectionSetImpl2, impl.put_void()), S_OK);
  if (impl) {
    EXPECT_EQ(impl->get_IsInMemory(&memory), S_OK);
  }
  return memory == VARIANT_TRUE;
}

inline Ids IdsOf(ISelectionSet* set) {
  ComPtr<IEnumIDs> walk;
  Ids out;
  EXPECT_EQ(set->get_IDs(walk.put()), S_OK);
  LONG id = -1;
  while (walk && walk->Next(&id) == S_OK) out.push_back(id);
  return Sorted(out);
}

// The object IDs of the rows a cursor yields.
inline Ids Walk(ICursor* cursor) {
  Ids out;
  ComPtr<IRow> row;
  while (cursor && cursor->NextRow(row.put()) == S_OK) {
    LONG oid = -1;
    EXPECT_EQ(row->get_OID(&oid), S_OK);
    out.push_back(oid);
  }
  return Sorted(out);
}

inline Ids RowsOf(ISelectionSet* set, IQueryFilter* filter, HRESULT expected = S_OK) {
  ComPtr<ICursor> cursor;
  EXPECT_EQ(set->Search(filter, VARIANT_FALSE, cursor.put()), expected);
  return Walk(cursor.get());
}

}  // namespace selection_test

}  // namespace recordkit
