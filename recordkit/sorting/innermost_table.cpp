#include "sorting/innermost_table.h"

#include <interfaces/geodatabase/order_by_sources.h>

#include <set>

#include "filters/filter_support.h"

namespace sorting {

ComPtr<ITable> InnermostTable(ITable* table) {
  ComPtr<ITable> current(table);
  // Identities of the tables passed, so that a join leading back to one of them cannot loop.
  std::set<IUnknown*> passed;
  for (;;) {
    ComPtr<IRelQueryTable> joined = filters::Query<IRelQueryTable>(current.get());
    ComPtr<IUnknown> identity = filters::Query<IUnknown>(current.get());
    if (!joined || !passed.insert(identity.get()).second) return current;
    ComPtr<ITable> source;
    if (FAILED(joined->get_SourceTable(source.put())) || !source) return current;
    current = source;
  }
}

}  // namespace sorting
