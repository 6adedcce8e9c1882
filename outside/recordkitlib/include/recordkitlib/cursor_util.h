// Query-filter helpers of the cursors: an independent copy of a filter, ID where clauses, and
// adding a clause to a filter's own.
#pragma once
#include <interfaces/geodatabase/query_filters.h>
#include <platform/api.h>
#include <platform/types.h>

#include <string>

namespace recordkitlib {

namespace CursorUtil {

// An independent filter of the same kind with the same parts, one reference; for no filter, a new
// query filter (created by class identifier) that selects every row.
OVIX_EXPORT HRESULT CloneFilter(IQueryFilter* filter, IQueryFilter** copy);

// A where clause true exactly for the rows whose object ID (in the named field) is among the IDs,
// as "field IN ( ... ) "; callers keep the count within what their store accepts in one clause.
OVIX_EXPORT HRESULT CreateIDWhereClause(const wchar_t* oidFieldName, LONG count, const LONG* ids,
                                        BSTR* clause);

// The filter then needs its former where clause and the clause: "(former) AND (clause)", or the
// clause alone when the filter had none.
OVIX_EXPORT HRESULT AddIDWhereClause(IQueryFilter* filter, const wchar_t* clause);

}  // namespace CursorUtil

}  // namespace recordkitlib
