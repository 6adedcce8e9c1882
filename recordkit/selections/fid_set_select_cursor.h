// FIDSetSelectCursor: the rows of an ID-set selection's target whose IDs are in the selection and
// that pass the caller's filter, queried batch by batch. Each batch is a copy of the caller's
// filter with an ID where clause added, cut so that the clause fits the workspace's longest where
// clause; the filter's own clause, spatial part and ID set therefore apply to every batch. In its
// second form the cursor walks the IDs of the filter's own ID set instead of a selection's.
#pragma once
#include <interfaces/geodatabase/query_filters.h>

#include <memory>
#include <vector>

#include <framework/unknown.h>

#include "selections/batched_id_query.h"
#include "selections/select_cursor.h"

namespace recordkit {

class FIDSetSelectCursor final : public framework::Unknown, public SelectCursor {
 public:
  FIDSetSelectCursor();

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FIDSetSelectCursor"; }

  // Over the selection's ID set: Search (update false), Update (update true).
  HRESULT Initialize(ISelectionSet* set, IQueryFilter* filter, VARIANT_BOOL recycling,
                     VARIANT_BOOL update, VARIANT_BOOL basic);
  // Over the filter's own ID set, for a selection that builds itself from such a filter.
  HRESULT Initialize(ISelectionSet* set, IQueryFilter* filter);

  HRESULT NextRow(IRow** row) override;
  HRESULT UpdateRow(IRow* row) override;
  HRESULT DeleteRow() override;
  HRESULT InsertRow(IRowBuffer* buffer, VARIANT* oid) override;

 private:
  // Starts the batched query over the set's IDs; `keep` is the set the IDs must also be in.
  HRESULT StartBatches(IQueryFilter* filter, IFIDSet* ids, IFIDSet* keep, bool recycling,
                       bool ownIdSet);

  std::unique_ptr<BatchedIdQuery> query_;
  bool update_ = false;
  bool basic_ = false;  // updates go through the table's basic update path
};

}  // namespace recordkit
