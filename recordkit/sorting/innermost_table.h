// The table a joined table is finally based on.
#pragma once
#include <interfaces/geodatabase/datasets.h>
#include <platform/com_ptr.h>

namespace sorting {

// Follows a joined table (IRelQueryTable) to the table it is based on, again while that one is
// joined too, and gives the innermost table; a table that is not joined gives itself. A join that
// cannot name its table, or leads back to a table already passed, ends the walk at the last table
// reached.
ComPtr<ITable> InnermostTable(ITable* table);

}  // namespace sorting
