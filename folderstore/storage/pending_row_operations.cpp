// The row operations and scans of a table file not built yet (updating and deleting rows,
// executing a scan and narrowing it through indexes) answer E_NOTIMPL until they come.
#include "storage/scan_context.h"
#include "storage/standard_datafile.h"

namespace folderstore {

HRESULT Datafile::ExecuteScan(ScanContext&, LONG*) { return E_NOTIMPL; }
HRESULT Datafile::SetupSqlStatement(ScanContext&) { return E_NOTIMPL; }
HRESULT Datafile::SetupSpatialFilter(ScanContext&) { return E_NOTIMPL; }
HRESULT Datafile::SearchAttributeIndexes(ScanContext&) { return E_NOTIMPL; }

HRESULT StandardDatafile::ReadNextRow(ScanContext&, tagFieldValue*, LONG*) { return E_NOTIMPL; }
HRESULT StandardDatafile::UpdateRows(ScanContext&, tagFieldValue*, LONG*) { return E_NOTIMPL; }
HRESULT StandardDatafile::DeleteRows(ScanContext&) { return E_NOTIMPL; }
HRESULT StandardDatafile::InitializeScanContext(ScanContext&, LONG*) { return E_NOTIMPL; }
void StandardDatafile::FreeScanContext(StandardContext& context) {
  // Borrowed input buffers go back to the table; the context's own buffers are freed.
  for (LONG i = 0; i < context.fileCount; ++i) {
    if (!context.oldRecords || !context.oldRecords[i]) continue;
    if (context.ownBuffers && context.ownBuffers[i])
      delete context.oldRecords[i];
    else if (i < inputBuffers_.Count())
      inputBuffers_.Flag(i) = 0;
    context.oldRecords[i] = nullptr;
  }
  if (context.shapeBufferIsOwn)
    delete context.shapeBuffer;
  else if (context.shapeBuffer == &shapeBuffer_)
    shapeBufferLent_ = 0;
  context.shapeBuffer = nullptr;
}
HRESULT StandardDatafile::SearchOIDIndex(IFIDSet*, ScanContext&) { return E_NOTIMPL; }
HRESULT StandardDatafile::SearchAttributeIndexes(recordkitlib::SqlNodeWhere*, ScanContext&) {
  return E_NOTIMPL;
}
HRESULT StandardDatafile::SearchSpatialIndex(IEnvelope*, ScanContext&) { return E_NOTIMPL; }
HRESULT StandardDatafile::SearchXMLIndex(const wchar_t*, XPathQuery*, ScanContext&) {
  return E_NOTIMPL;
}

}  // namespace folderstore
