// SelectAcrossCursor: the rows of a stored database selection whose selection table lies in
// another database than the target (or whose target is a virtual table). The selection's IDs are
// read from the selection table and the target is queried 40 IDs at a time, each batch's ID clause
// added to a copy of the caller's filter and cut to the target workspace's longest where clause. A
// target that selects through ID sets gets the whole selection as one ID set in one query.
#pragma once
#include <interfaces/geodatabase/query_filters.h>

#include <memory>

#include <framework/unknown.h>

#include "selections/batched_id_query.h"
#include "selections/select_cursor.h"

namespace recordkit {

class SelectAcrossCursor final : public framework::Unknown, public SelectCursor {
 public:
  // The most IDs one batch names.
  static constexpr size_t kBatchCapacity = 40;

  SelectAcrossCursor();

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"SelectAcrossCursor"; }

  // Search (update false) or update cursor; the IDs the filter's own ID set lacks are left out.
  HRESULT Initialize(ISelectionSet* set, IQueryFilter* filter, VARIANT_BOOL recycling,
                     VARIANT_BOOL update, VARIANT_BOOL basic);

  HRESULT NextRow(IRow** row) override;
  HRESULT UpdateRow(IRow* row) override;
  HRESULT DeleteRow() override;
  HRESULT InsertRow(IRowBuffer* buffer, VARIANT* oid) override;

 private:
  // One query with every kept ID of the selection as the filter's ID set.
  HRESULT OpenWholeSet(IEnumIDs* ids, IQueryFilter* filter, IFIDSet* keep, VARIANT_BOOL recycling);
  ICursor* Current() const;

  std::unique_ptr<BatchedIdQuery> query_;
  ComPtr<ICursor> wholeSetCursor_;
  bool update_ = false;
  bool basic_ = false;  // updates go through the table's basic update path
};

}  // namespace recordkit
