// The rows of a table whose IDs come from an enumerator, queried batch by batch. Each batch is a
// copy of the caller's filter with an ID where clause added, cut so that the clause fits the
// longest where clause of the table's workspace; the filter's own clause, spatial part and ID set
// therefore apply to every batch. Only when not even one ID fits beside the filter's clause are
// rows fetched by ID array, and then only for a plain search that asks for nothing else.
#pragma once
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/query_filters.h>
#include <platform/com_ptr.h>

#include <memory>

#include "selections/id_batcher.h"

namespace recordkit {

class BatchedIdQuery {
 public:
  // `dropFilterIdSet`: the ID clause stands for the filter's own ID set, which each batch's copy
  // gives up.
  // `basic`: an update goes through the table's basic update path.
  BatchedIdQuery(ITable* target, IQueryFilter* filter, bool recycling, bool update, bool basic,
                 bool dropFilterIdSet = false);

  // Starts over the IDs (those `keep` also holds when given), `capacity` at most per batch, and
  // opens the first batch.
  HRESULT Start(IEnumIDs* ids, IFIDSet* keep, size_t capacity);
  // The next row of the current batch, moving on through the batches; S_FALSE at the end. E_FAIL
  // when a batch cannot be opened, after which the query is over.
  HRESULT NextRow(IRow** row);
  // The cursor of the current batch, on which update and delete act.
  ICursor* Current() const { return tableCursor_.get(); }

 private:
  HRESULT OpenNextBatch();

  ComPtr<ITable> target_;
  ComPtr<IQueryFilter> filter_;
  bool recycling_;
  bool update_;
  bool basic_;
  bool dropFilterIdSet_;
  bool byIdArray_ = false;
  std::unique_ptr<IdBatcher> batcher_;
  ComPtr<ICursor> tableCursor_;
};

}  // namespace recordkit
