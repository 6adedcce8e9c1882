// AutoLock: one lock of the workspace, taken by AcquireLock and freed when the object goes, on
// every exit of the operation that holds it. Made either with a lock-manager type (1 reading the
// system catalog, 2 changing a catalog or system-table row, 4 and 5 the shared and exclusive schema
// lock) or with a schema-lock level (1 shared, anything else exclusive).
#pragma once
#include <zyqcore/string.h>

#include "storage/workspace_seam.h"

namespace folderstore {

class AutoLock {
 public:
  AutoLock(WorkspaceSeam* workspace, const wchar_t* name, LockManagerType type);
  AutoLock(WorkspaceSeam* workspace, const wchar_t* name, SchemaLockLevel level);
  ~AutoLock();
  AutoLock(const AutoLock&) = delete;
  AutoLock& operator=(const AutoLock&) = delete;

  // Takes the lock (schema kinds through AcquireSchemaLock, others through SetLock) and remembers
  // it on success; the workspace's answer is returned.
  HRESULT AcquireLock();
  bool IsLocked() const { return locked_; }

 private:
  WorkspaceSeam* workspace_;
  String name_;
  bool schemaKind_;
  SchemaLockLevel level_ = SchemaLockShared;
  LockManagerType type_ = LockReadCatalog;
  bool locked_ = false;
};

}  // namespace folderstore
