#include "storage/scan_context.h"

#include <cmath>
#include <limits>

#include "storage/datafile.h"
#include "storage/io_buffer.h"
#include "storage/standard_datafile.h"
#include "storage/workspace_seam.h"

namespace folderstore {

namespace {

template <class T>
void ReleaseInterface(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

ScanContext::ScanContext(LONG startObjectId) : currentObjectId(startObjectId), whereValues(16) {
  spatialFilter.envelope = EmptyEnvelope();
}

ScanContext::~ScanContext() {
  delete[] whereFields;
  whereFields = nullptr;
  if (ownsStatement && statement && destroyStatement) destroyStatement(statement);
  statement = nullptr;
  for (int i = 0; i < whereValues.Count(); ++i) delete whereValues[i];
  delete xpathQuery;
  if (formatPart) formatPart->Release();
  formatPart = nullptr;
  delete recordSorter;
  ReleaseInterface(currentShape);
  ReleaseInterface(spatialFilter.relationalOperator);
  ReleaseInterface(spatialFilter.geometry);
  ReleaseInterface(spatialFilter.rowEnvelope);
  SysFreeString(spatialFilter.relationDescription);
  ReleaseInterface(outputSpatialReference);
  ReleaseInterface(geographicTransformation);
  xmlValue.Clear();
  SysFreeString(xmlFieldName);
  ReleaseInterface(restrictingIds);
  ReleaseInterface(candidates);
}

HRESULT XPathQuery::Parse(const wchar_t*) { return E_NOTIMPL; }

HRESULT XPathQuery::Evaluate(Variant&, bool& result) {
  result = false;
  return E_NOTIMPL;
}

StandardContext::StandardContext(WorkspaceSeam* owner, StandardDatafile* file, const String& name)
    : workspace(owner), datafile(file), tableName(name), envelope(EmptyEnvelope()) {}

StandardContext::~StandardContext() {
  if (datafile && workspace && workspace->DatafileValid(tableName, datafile)) {
    // The data file is still there: borrowed buffers go back to it, own buffers are freed.
    datafile->FreeScanContext(*this);
    FreeArrays();
    return;
  }
  // The data file is gone, and with it every buffer this context borrowed.
  for (LONG i = 0; i < fileCount; ++i) {
    if (ownBuffers && ownBuffers[i] && oldRecords && oldRecords[i]) delete oldRecords[i];
  }
  if (shapeBufferIsOwn) delete shapeBuffer;
  shapeBuffer = nullptr;
  FreeArrays();
}

void StandardContext::FreeArrays() {
  delete[] oldRecords;
  delete[] ownBuffers;
  delete[] needed;
  oldRecords = nullptr;
  ownBuffers = nullptr;
  needed = nullptr;
  fileCount = 0;
}

HRESULT StandardContext::Release() {
  delete this;
  return S_OK;
}

HRESULT VirtualContext::Release() {
  delete this;
  return S_OK;
}

}  // namespace folderstore
