// SelectFromMemoryCursor: walks the rows an in-memory selection holds, by index, applying the
// spatial part of the filter and its ID set (the where clause is for the stored form). The rows are
// the selection's own, shared by every cursor over it, and are never changed by a search: a feature
// whose shape is not in the filter's output spatial reference is handed out as a copy (a row buffer
// of the target with the values copied) whose shape is projected, and the spatial part of the
// filter is tested on that projected shape.
#pragma once
#include <interfaces/geodatabase/id_sets.h>
#include <recordkitlib/cursor_base.h>

#include <framework/unknown.h>

#include "selections/select_cursor.h"

namespace recordkit {

class SelectFromMemoryCursor final : public framework::Unknown,
                                     public SelectCursor,
                                     public recordkitlib::CursorBase {
 public:
  SelectFromMemoryCursor();

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"SelectFromMemoryCursor"; }

  HRESULT Initialize(ISelectionSet* set, IQueryFilter* filter, LONG rowCount,
                     VARIANT_BOOL recycling, VARIANT_BOOL update, VARIANT_BOOL basic);

  HRESULT NextRow(IRow** row) override;
  HRESULT UpdateRow(IRow* row) override;
  HRESULT DeleteRow() override;
  HRESULT InsertRow(IRowBuffer* buffer, VARIANT* oid) override;

 private:
  // A row buffer of the target holding the shared row's values, its shape projected to the output
  // spatial reference; `shape` is that projected shape.
  HRESULT ProjectedCopy(IRow* shared, IRow** copy, IGeometry** shape);

  ComPtr<ISelectionSetImpl> impl_;
  LONG rowCount_ = 0;
  LONG position_ = 0;
  ComPtr<IRow> current_;     // the selection's row last handed out, for an update cursor
  ComPtr<IRow> handedCopy_;  // the projected copy handed out in its place, if one was
  ComPtr<IFIDSet> keep_;     // the filter's ID set, when it carries one
  bool update_ = false;
};

}  // namespace recordkit
