// SelectFromMemoryCursor: walks the rows an in-memory selection holds, by index, applying the
// spatial part of the filter and its ID set (the where clause is for the stored form). A feature's
// shape is tested on a projected copy, so the selection's shared row objects are never changed by a
// search.
#pragma once
#include <interfaces/geodatabase/id_sets.h>
#include <recordkitlib/cursor_base.h>

#include <framework/unknown.h>

#include "selections/select_cursor.h"

class SelectFromMemoryCursor final : public Unknown, public SelectCursor, public CursorBase {
 public:
  SelectFromMemoryCursor();

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"SelectFromMemoryCursor"; }

  HRESULT Initialize(ISelectionSet* set, IQueryFilter* filter, LONG rowCount, VARIANT_BOOL recycling,
                     VARIANT_BOOL update, VARIANT_BOOL basic);

  HRESULT NextRow(IRow** row) override;
  HRESULT UpdateRow(IRow* row) override;
  HRESULT DeleteRow() override;
  HRESULT InsertRow(IRowBuffer* buffer, VARIANT* oid) override;

 private:
  ComPtr<ISelectionSetImpl> impl_;
  LONG rowCount_ = 0;
  LONG position_ = 0;
  ComPtr<IRow> current_;
  ComPtr<IFIDSet> keep_;  // the filter's ID set, when it carries one
  bool update_ = false;
};
