// CatalogTableFile: the standard table file as the catalog opens it, with the plain row operations
// that the catalog needs of its system tables: a scan of every row in object-ID order, reading a
// row by object ID, inserting a row under a given or a new object ID, and updating and deleting
// the row a scan context stands on. Scans here take no statement, spatial filter or index; the
// table's indexes are not maintained by these operations. The general row operations of table
// files replace these when they come.
#pragma once
#include "storage/standard_datafile.h"

namespace folderstore {

class CatalogTableFile : public StandardDatafile {
 public:
  using StandardDatafile::StandardDatafile;

  // A plain scan: the standard part of the context; a context with a statement is refused
  // (E_NOTIMPL) as these operations evaluate no where clause.
  HRESULT ExecuteScan(ScanContext& context, LONG* fieldMap) override;
  HRESULT InitializeScanContext(ScanContext& context, LONG* fieldMap) override;
  // The row of the context's current object ID; FGDB_S_RECORD_IS_DELETED when it has none,
  // FGDB_S_END_OF_FILE beyond the last record.
  HRESULT ReadRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) override;
  // The next row above the context's current object ID; FGDB_S_END_OF_FILE after the last.
  HRESULT ReadNextRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) override;
  // Values in field order. With `assignObjectId` the row takes the next object ID, else the one
  // given; a live row of that ID refuses the insert.
  HRESULT InsertRow(tagFieldValue* values, LONG& objectId, bool assignObjectId,
                    bool makeGlobalId) override;
  // Replaces the values marked set (through the field map) in the row the context stands on.
  HRESULT UpdateRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) override;
  HRESULT DeleteRow(ScanContext& context) override;

 private:
  // Loads the records of the object ID into the context and locates its fields; S_FALSE when the
  // row has no record.
  HRESULT LoadRow(ScanContext& context, LONG objectId);
  // Encodes the values (one per field, in field order) and stores the row's records under the ID.
  HRESULT StoreRow(tagFieldValue* values, LONG objectId, bool replace);
};

}  // namespace folderstore
