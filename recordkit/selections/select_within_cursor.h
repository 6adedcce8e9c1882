// SelectWithinCursor: the rows of a stored database selection whose selection table lies in the
// target table's own database, found by one query on the target whose where clause adds a
// sub-query over the selection table to the caller's filter.
#pragma once
#include <interfaces/geodatabase/query_filters.h>

#include <framework/unknown.h>

#include "selections/select_cursor.h"

namespace recordkit {

class SelectWithinCursor final : public framework::Unknown, public SelectCursor {
 public:
  SelectWithinCursor();

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"SelectWithinCursor"; }

  // Search (update false) or update cursor; E_FAIL when any step fails.
  HRESULT Initialize(ISelectionSet* set, IQueryFilter* filter, VARIANT_BOOL recycling,
                     VARIANT_BOOL update, VARIANT_BOOL basic);

  HRESULT NextRow(IRow** row) override;
  HRESULT UpdateRow(IRow* row) override;
  HRESULT DeleteRow() override;
  HRESULT InsertRow(IRowBuffer* buffer, VARIANT* oid) override;

 private:
  ComPtr<ITable> selectionTable_;
  LONG selectionId_ = -1;
  ComPtr<ICursor> tableCursor_;
  bool update_ = false;
};

}  // namespace recordkit
