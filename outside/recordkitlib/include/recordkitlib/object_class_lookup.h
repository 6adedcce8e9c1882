// What the data-access core learns of a table from its workspace: the object class ID under which
// the table is registered and its model name.
#pragma once
#include <interfaces/geodatabase/workspaces.h>
#include <platform/api.h>
#include <platform/oleauto.h>

namespace recordkitlib {

namespace RecordkitUtil {

// The table's object class ID with S_OK; -1 with S_FALSE for a table that is not registered as an
// object class. `reserved` must be null. Failures to open the table are answered unchanged.
OVIX_EXPORT HRESULT GetObjectClassID(IWorkspace* workspace, BSTR name, LONG* id, LONG* reserved);

// The table's model name as a new BSTR, null when it has none.
OVIX_EXPORT HRESULT GetObjectClassModelName(IWorkspace* workspace, BSTR name, BSTR* modelName);

}  // namespace RecordkitUtil

}  // namespace recordkitlib
