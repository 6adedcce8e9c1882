// A workspace lock freed on every exit.
#include "storage/auto_lock.h"

namespace folderstore {

AutoLock::AutoLock(WorkspaceSeam* workspace, const wchar_t* name, LockManagerType type)
    : workspace_(workspace),
      name_(name),
      schemaKind_(type == LockSharedSchema || type == LockExclusiveSchema),
      level_(type == LockExclusiveSchema ? SchemaLockExclusive : SchemaLockShared),
      type_(type) {}

AutoLock::AutoLock(WorkspaceSeam* workspace, const wchar_t* name, SchemaLockLevel level)
    : workspace_(workspace),
      name_(name),
      schemaKind_(true),
      level_(level == SchemaLockShared ? SchemaLockShared : SchemaLockExclusive),
      type_(level == SchemaLockShared ? LockSharedSchema : LockExclusiveSchema) {}

AutoLock::~AutoLock() {
  if (!locked_ || !workspace_) return;
  if (!schemaKind_) {
    workspace_->FreeLock(name_, type_);
    return;
  }
  // An exclusive schema lock is lowered to shared before it is freed.
  if (level_ == SchemaLockExclusive) workspace_->ChangeSchemaLock(name_, SchemaLockShared);
  workspace_->FreeSchemaLock(name_);
}

HRESULT AutoLock::AcquireLock() {
  if (locked_) return S_OK;
  if (!workspace_) return E_POINTER;
  const HRESULT hr = schemaKind_ ? workspace_->AcquireSchemaLock(name_, level_)
                                 : workspace_->SetLock(name_, type_);
  if (SUCCEEDED(hr)) locked_ = true;
  return hr;
}

}  // namespace folderstore
