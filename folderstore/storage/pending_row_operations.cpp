// The searched update and delete of a table file (every row a scan finds) answer E_NOTIMPL until
// they come.
#include "storage/scan_context.h"
#include "storage/standard_datafile.h"

namespace folderstore {

HRESULT StandardDatafile::UpdateRows(ScanContext&, tagFieldValue*, LONG*) { return E_NOTIMPL; }
HRESULT StandardDatafile::DeleteRows(ScanContext&) { return E_NOTIMPL; }

}  // namespace folderstore
