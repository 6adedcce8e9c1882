#include "storage/index_manager_seam.h"

#include <platform/guarded.h>

#include "indexes/index_manager.h"

namespace folderstore {

std::unique_ptr<IndexManagerSeam> MakeIndexManager(WorkspaceSeam* workspace,
                                                   StandardDatafile* table, const String& tableName,
                                                   const String& tablePath) {
  return std::unique_ptr<IndexManagerSeam>(Guarded(
      [&]() -> IndexManagerSeam* {
        return new IndexManager(workspace, table, tableName, tablePath);
      },
      OnException<IndexManagerSeam*>{nullptr}));
}

}  // namespace folderstore
