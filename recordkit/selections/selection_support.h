// What the selections and their cursors share: the memory limit of in-memory selections, the
// codes they answer, whether a filter restricts rows, the longest where clause a table's
// workspace accepts, and ID arrays in a VARIANT.
#pragma once
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/rows.h>
#include <platform/oleauto.h>

#include <framework/unknown.h>

#include <string>
#include <vector>

namespace recordkit {

namespace selections {

// The most rows a query puts into an in-memory selection.
inline constexpr LONG kMemoryLimit = 100;
// The most IDs one query of an ID-set selection's cursor names.
inline constexpr size_t kIdsPerQuery = 1000;
// No limit on where clauses.
inline constexpr int32_t kNoWhereLimit = 0x7FFFFFFF;

// Whether a filter restricts rows by its where clause or an ID set; a spatial part does not count.
bool IsRestriction(IQueryFilter* filter);
// The table's object-ID field name. The name is written into where clauses as it is, so a name
// that is not one plain name (letters, digits and '_', not starting with a digit; parts of a
// qualified name joined by '.') is refused with E_FAIL rather than sent to the store.
HRESULT OidFieldName(ITable* table, BSTR* name);
// The filter's where clause ("" for none or no filter).
std::wstring WhereOf(IQueryFilter* filter);
// The longest where clause the table's workspace accepts (workspace property 8 of group 1), or
// kNoWhereLimit when it states none; a joined table answers for the table it is based on.
int32_t WSWhereLength(ITable* table);
// Initialises a cursor or enumerator made with new and hands it out through I; on failure it is
// destroyed and the failure answered.
template <class I, class T, class Init>
HRESULT HandOutInitialized(T* made, Init init, I** out) {
  HRESULT hr = init(made);
  if (FAILED(hr)) {
    made->InternalRelease();
    return hr;
  }
  return framework::HandOutNew(made, out);
}

// Opens a cursor on the table: its Search, its Update, or with `basic` its basic update
// (ITableImpl::UpdateBasic), which a table that does not offer ITableImpl refuses with
// E_NOINTERFACE.
HRESULT OpenTableCursor(ITable* table, IQueryFilter* filter, VARIANT_BOOL recycling, bool update,
                        bool basic, ICursor** cursor);
// Switches on the class events of a cursor that offers ICursorImpl; other cursors are left as they
// are and the result is not consulted.
void EnableCursorEvents(ICursor* cursor);

// A new query filter (created by class identifier) with the where clause; E_FAIL when it cannot be
// made.
HRESULT NewWhereFilter(const std::wstring& where, IQueryFilter** filter);

// A VT_ARRAY | VT_I4 VARIANT of the IDs, lower bound 0; the caller clears it.
HRESULT IdArrayVariant(const std::vector<LONG>& ids, VARIANT* out);

}  // namespace selections

}  // namespace recordkit
