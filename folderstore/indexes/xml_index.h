// XMLIndex: the index of an XML column, kept in side tables of the workspace. The side tables and
// the document indexer are not part of this library yet: every operation that would reach them
// answers that no XML index exists (E_NOTIMPL), so that a table whose definitions name an XML
// index fails its XML-indexed row changes and searches instead of losing entries silently. Closing
// and the load-only calls do nothing.
#pragma once
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/indexes.h>
#include <platform/types.h>
#include <zyqcore/string.h>

namespace folderstore {

class WorkspaceSeam;
class XPathQuery;

class XMLIndex {
 public:
  HRESULT CreateIndex(WorkspaceSeam* workspace, const String& tableName, IIndex* index);
  HRESULT OpenIndex(WorkspaceSeam* workspace, const String& tableName, const String& oidFieldName,
                    IIndex* index);
  HRESULT DeleteIndex();
  HRESULT TruncateIndex();
  HRESULT CloseIndex() { return S_OK; }
  HRESULT InsertDocument(LONG objectId, VARIANT& document);
  HRESULT DeleteDocument(LONG objectId);
  HRESULT UpdateDocument(LONG objectId, VARIANT& document);
  // E_POINTER for a null query or out pointer; `combined` is cleared.
  HRESULT Search(XPathQuery* query, bool& combined, IFIDSet** result);
  HRESULT StartLoadOnlyMode() { return S_OK; }
  HRESULT EndLoadOnlyMode() { return S_OK; }
  bool InLoadOnlyMode() const { return false; }
};

}  // namespace folderstore
