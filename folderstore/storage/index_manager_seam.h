// IndexManagerSeam: what a standard table file asks of its index manager (the manager of its index
// definitions file and index files, IndexManager in indexes/). Made once per table by SetupIndexes
// through MakeIndexManager; tests may give a table a manager of their own.
#pragma once
#include <cstdint>
#include <memory>

#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/indexes.h>
#include <platform/com_ptr.h>
#include <platform/types.h>
#include <zyqcore/string.h>
#include <zyqcore/variant.h>

struct IEnvelope;
struct IFIDSet;

namespace recordkitlib {
class SqlNodeWhere;
}  // namespace recordkitlib

namespace folderstore {

class StandardDatafile;
class WorkspaceSeam;
class XPathQuery;

class IndexManagerSeam {
 public:
  virtual ~IndexManagerSeam() = default;

  // The index definitions, with a new reference.
  virtual HRESULT GetIndexes(IIndexes** indexes) = 0;
  virtual HRESULT AddIndex(IIndex* index) = 0;
  virtual HRESULT DeleteIndex(IIndex* index) = 0;
  virtual HRESULT FieldAdded(IField* field) = 0;
  virtual HRESULT FieldDeleted(const wchar_t* fieldName) = 0;
  virtual HRESULT SetLoadOnlyMode(bool mode) = 0;
  virtual HRESULT TruncateIndexes() = 0;
  virtual HRESULT CloseIndexes() = 0;
  virtual HRESULT RefreshIndexCaches() = 0;
  virtual bool IndexesNeedUpgrade() = 0;
  virtual HRESULT RebuildIndexes() = 0;
  virtual HRESULT UpgradeIndexesFile() = 0;
  virtual int32_t SpatialIndexVersion() = 0;

  // The values of one row change, by field position in the table's field set: the old values of an
  // update or delete (SetupInputValue puts the old envelope into the caller's value for the shape
  // field, SetInputValue keeps the value), the new values of an insert or update. E_FAIL for a
  // position outside the field set, S_FALSE for a field that no index covers. ReleaseValues clears
  // them after the change.
  virtual HRESULT SetupInputValue(LONG field, VARIANT& value) = 0;
  virtual HRESULT SetInputValue(LONG field, VARIANT& value) = 0;
  virtual HRESULT SetOutputValue(LONG field, VARIANT& value) = 0;
  virtual HRESULT ReleaseValues() = 0;
  // Whether an index covers the field; whether the table has an index besides the object-ID one.
  virtual bool HasIndex(LONG field) = 0;
  virtual bool HasIndexes() = 0;
  // Adds, replaces or removes one row's entries in every index from the values handed over.
  virtual HRESULT Insert(LONG objectId) = 0;
  virtual HRESULT Update(LONG objectId) = 0;
  virtual HRESULT Delete(LONG objectId) = 0;
  // Candidate rows (out set null when no index answered) of a where clause, of an envelope, of an
  // XML query on a field.
  virtual HRESULT SearchAttributeIndex(recordkitlib::SqlNodeWhere* where, IFIDSet** result) = 0;
  virtual HRESULT SearchSpatialIndex(IEnvelope* envelope, IFIDSet** result) = 0;
  virtual HRESULT SearchXMLIndex(const wchar_t* fieldName, XPathQuery* query, IFIDSet** result) = 0;
  // The smallest and largest key of the index over the named field; E_FAIL without one.
  virtual HRESULT GetMinValue(const wchar_t* fieldName, Variant& value) = 0;
  virtual HRESULT GetMaxValue(const wchar_t* fieldName, Variant& value) = 0;
  // Builds the spatial index when the table has rows and its grid is not sized yet.
  virtual HRESULT BuildSpatialIndexIfNeeded() = 0;
};

// The index manager of the table (IndexManager); null when it cannot be made.
std::unique_ptr<IndexManagerSeam> MakeIndexManager(WorkspaceSeam* workspace,
                                                   StandardDatafile* table, const String& tableName,
                                                   const String& tablePath);

}  // namespace folderstore
