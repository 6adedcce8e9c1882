// QueryProcessor: turns a query into a prepared scan of one table file. The query comes as a
// parsed SQL statement, as the text of one, or as a query filter with a query definition (the form
// of every cursor search); the processor leaves the statement, its where clause, the filter's ID
// set, output spatial reference, spatial part and XML condition in a ScanContext, opens the table
// file the statement works on when asked, and Execute starts the scan the context describes.
#pragma once
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/table_impl.h>
#include <platform/bstring.h>
#include <zyqcore/string.h>

#include "storage/catalog.h"
#include "storage/datafile.h"
#include "storage/scan_context.h"

namespace recordkitlib {
class SqlStatement;
}

namespace folderstore {

class QueryProcessor {
 public:
  // A processor that opens table files from `catalog`, which outlives it.
  explicit QueryProcessor(Catalog* catalog) : catalog_(catalog) {}

  // "SELECT ", the prefix and a blank when there is one, the sub-fields, " FROM ", the tables,
  // " WHERE " and the where clause when there is one, a blank and the postfix when there is one.
  // Null and empty texts are both absent.
  static void ComposeSelectStatement(const wchar_t* prefix, const wchar_t* subFields,
                                     const wchar_t* tables, const wchar_t* whereClause,
                                     const wchar_t* postfix, String& statement);

  // Checks the statement (its own semantic check; 0 and 8 pass) and stores it, whether the context
  // owns it, and for DELETE, SELECT and UPDATE its where clause in the context. A statement that
  // fails gives GDB_E_SQL_NOT_SUPPORTED; one the context was to own is deleted first.
  HRESULT SetupSqlStatement(recordkitlib::SqlStatement* statement, bool owned,
                            ScanContext& context);
  // Lends the table file the statement works on from the catalog (the target of DELETE and
  // UPDATE, the one table of a SELECT's FROM list); E_UNEXPECTED for a SELECT over no table or
  // several, or a statement of another kind. The catalog's failures are answered unchanged; every
  // success is matched by the caller's Catalog::ReleaseDatafile of the table.
  HRESULT GetDatafile(recordkitlib::SqlStatement* statement, Catalog::fileAccessMode mode,
                      Datafile** datafile);

  // A statement the caller keeps owning (it must outlive the context). A null `datafile` opens no
  // table file.
  HRESULT Prepare(recordkitlib::SqlStatement* statement, bool recycling,
                  Catalog::fileAccessMode mode, ScanContext& context, Datafile** datafile);
  // A statement text, which the context's own parsed statement then holds. A text that does not
  // parse gives GDB_E_SQL_NOT_SUPPORTED with the text as error information (ITable).
  HRESULT Prepare(const String& statementText, bool recycling, Catalog::fileAccessMode mode,
                  ScanContext& context, Datafile** datafile);
  // A query filter over the tables of a query definition: the SELECT composed from the filter's
  // prefix, sub-fields, where clause and postfix, the filter's ID set, spatial part, output
  // spatial reference and XML condition (the last XML filter definition of its list).
  HRESULT Prepare(IQueryFilter* filter, IQueryDef* queryDef, bool recycling,
                  Catalog::fileAccessMode mode, ScanContext& context, Datafile** datafile);

  // The filter's relation; for relation 9 the relation text "RELATE(G1, G2, '<description>')"
  // (relation 0 when the description is empty) and whether rows outside the query shape's envelope
  // can meet it (a pattern whose first two and fourth and fifth characters are "FF"). S_OK.
  static HRESULT SetupSpatialRel(ISpatialFilter* filter, ovixSpatialRelEnum& relation,
                                 BString& relationText, bool& outsideEnvelope);
  // The context's spatial part from the filter: relation, texts, query shape and the two per-row
  // tests. S_OK.
  static HRESULT SetupSpatialFilter(ISpatialFilter* filter, ScanContext& context);

  // Starts the prepared scan on the table file; `fieldMap` gives each field's value position or
  // -1. E_UNEXPECTED when the context holds no statement.
  HRESULT Execute(Datafile* datafile, ScanContext& context, LONG* fieldMap);

 private:
  Catalog* catalog_;
};

}  // namespace folderstore
