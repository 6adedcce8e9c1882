// The table sort: orders the rows of a table, a selection set or a cursor on one or more fields
// and hands out their object IDs in that order.
#pragma once
#include <ids/geodatabase/table_sort.h>
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/selections.h>
#include <interfaces/system/track_cancel.h>
#include <platform/oleauto.h>

// A caller's comparison of two key values. `result` holds 2 on entry; left at 2 the sort compares
// the key itself, any other value is the caller's verdict (negative, zero or positive).
OVIX_INTERFACE_TYPE ITableSortCallBack : IUnknown {
  OVIX_IID(IID_ITableSortCallBack);
  virtual HRESULT Compare(VARIANT value1, VARIANT value2, LONG fieldIndex, LONG fieldSortIndex,
                          LONG * result) = 0;
};

OVIX_INTERFACE_TYPE ITableSort : IUnknown {
  OVIX_IID(IID_ITableSort);
  virtual HRESULT putref_Table(ITable * table) = 0;
  virtual HRESULT putref_SelectionSet(ISelectionSet * selection) = 0;
  virtual HRESULT putref_Cursor(ICursor * cursor) = 0;
  virtual HRESULT putref_QueryFilter(IQueryFilter * filter) = 0;
  virtual HRESULT get_QueryFilter(IQueryFilter * *filter) = 0;
  // The comma-separated names of the sort fields, in priority order.
  virtual HRESULT put_Fields(BSTR fields) = 0;
  virtual HRESULT put_Ascending(BSTR field, VARIANT_BOOL ascending) = 0;
  // Texts of the field are compared on their first `count` characters only.
  virtual HRESULT put_SortCharacters(BSTR field, LONG count) = 0;
  virtual HRESULT put_CaseSensitive(BSTR field, VARIANT_BOOL caseSensitive) = 0;
  virtual HRESULT putref_Compare(ITableSortCallBack * compare) = 0;
  virtual HRESULT get_IDs(IEnumIDs * *ids) = 0;
  virtual HRESULT get_Rows(ICursor * *cursor) = 0;
  virtual HRESULT Sort(ITrackCancel * trackCancel) = 0;
  virtual HRESULT get_IDByIndex(LONG index, LONG * id) = 0;
  virtual HRESULT get_Table(ITable * *table) = 0;
  virtual HRESULT get_SelectionSet(ISelectionSet * *selection) = 0;
};

OVIX_INTERFACE_TYPE ITableSortImpl : IUnknown {
  OVIX_IID(IID_ITableSortImpl);
  // Whether a sort may be handed to the database as an ORDER BY clause.
  virtual HRESULT get_PushOrderByIfPossible(VARIANT_BOOL * push) = 0;
  virtual HRESULT put_PushOrderByIfPossible(VARIANT_BOOL push) = 0;
  virtual HRESULT get_LastSortWasDoneServerSide(VARIANT_BOOL * serverSide) = 0;
};
