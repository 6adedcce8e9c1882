// ScanContext: the state of one scan or one row operation on a data file, which the caller makes,
// the query processor prepares, ExecuteScan completes and the row operations carry; with its part
// for the data file's format (StandardContext, VirtualContext).
#pragma once
#include <cstdint>

#include <framework/base_array.h>
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/geometry/operators.h>
#include <platform/oleauto.h>
#include <zyqcore/string.h>
#include <zyqcore/variant.h>

namespace recordkitlib {
class SqlStatement;
class SqlNodeWhere;
}  // namespace recordkitlib

namespace folderstore {

class Datafile;
class StandardDatafile;
class WorkspaceSeam;
struct IOBuffer;

// A sorter of a scan's rows; the scan context that holds one destroys it.
class RecordSorter {
 public:
  virtual ~RecordSorter() = default;
  // The next object ID in sort order; -1 at the end. The sorting of rows comes with the record
  // sorter; this base has no rows.
  virtual HRESULT Next(LONG* objectId) {
    *objectId = -1;
    return S_OK;
  }
};

// A parsed XML query; the scan context that holds one destroys it.
class XPathQuery {
 public:
  virtual ~XPathQuery() = default;
  // Replaces the condition with the one the expression states. The XPath reader comes with the
  // XML column index: until then every expression answers E_NOTIMPL and the query stays empty.
  virtual HRESULT Parse(const wchar_t* expression);
  // Whether one XML value meets the query. The XPath reader comes with the XML column index:
  // until then a query cannot be evaluated and answers E_NOTIMPL, which ends the scan.
  virtual HRESULT Evaluate(Variant& value, bool& result);
};

// The part of a scan context that belongs to the data file's format.
class FormatSpecificContext {
 public:
  virtual ~FormatSpecificContext() = default;
  // Destroys the object; S_OK.
  virtual HRESULT Release() = 0;
};

class StandardContext : public FormatSpecificContext {
 public:
  StandardContext(WorkspaceSeam* workspace, StandardDatafile* datafile, const String& tableName);
  ~StandardContext() override;
  HRESULT Release() override;

  // Frees the three per-file arrays and forgets them.
  void FreeArrays();

  WorkspaceSeam* workspace;  // the catalog's owner, asked whether the data file is still cached
  StandardDatafile* datafile;
  String tableName;
  LONG loadedObjectId = 0;  // 0: no row loaded
  uint8_t fromDeltaTable = 0;
  IOBuffer** oldRecords = nullptr;  // one per record file
  uint8_t* ownBuffers = nullptr;    // 1 when the context allocated that buffer
  LONG fileCount = 0;
  IOBuffer* shapeBuffer = nullptr;
  uint8_t shapeBufferIsOwn = 1;
  uint8_t* needed = nullptr;  // whether the current operation reads that file
  WKSEnvelope envelope;
  uint8_t callersShape = 0;  // the scan's current shape is the caller's geometry (ReadNextRow)
};

class VirtualContext : public FormatSpecificContext {
 public:
  HRESULT Release() override;
  int32_t first = -1;
  int32_t second = -1;
};

// The spatial filter of a scan.
struct SpatialFilterBlock {
  uint8_t active = 0;
  uint8_t fromSpatialIndex = 0;
  WKSEnvelope envelope;
  uint8_t wholeExtent = 0;
  IRelationalOperator* relationalOperator = nullptr;  // one reference held
  IGeometry* geometry = nullptr;                      // one reference held
  ovixSpatialRelEnum relation = ovixSpatialRelUndefined;
  BSTR relationDescription = nullptr;  // "RELATE(G1, G2, '%s')" for relation 9
  uint8_t noSpatialIndex = 0;
  uint8_t exactTestNeeded = 1;
  IEnvelope* rowEnvelope = nullptr;  // one reference held
};

class ScanContext {
 public:
  explicit ScanContext(LONG startObjectId);
  ~ScanContext();
  ScanContext(const ScanContext&) = delete;
  ScanContext& operator=(const ScanContext&) = delete;

  LONG currentObjectId;
  IFIDSet* candidates = nullptr;  // one reference held
  RecordSorter* recordSorter = nullptr;
  uint8_t noCopy = 0;
  uint8_t objectIdsOnly = 0;
  recordkitlib::SqlStatement* statement = nullptr;
  // How the statement is destroyed when the context owns it (the parser that made it says).
  void (*destroyStatement)(recordkitlib::SqlStatement*) = nullptr;
  recordkitlib::SqlNodeWhere* whereClause = nullptr;
  uint8_t ownsStatement = 1;
  int32_t* whereFields = nullptr;
  int32_t whereFieldCount = 0;
  framework::BaseArray<Variant*> whereValues;
  IFIDSet* restrictingIds = nullptr;  // one reference held
  BSTR xmlFieldName = nullptr;
  int32_t xmlFieldIndex = -1;
  Variant xmlValue;
  XPathQuery* xpathQuery = nullptr;
  uint8_t projectionNeeded = 0;
  int32_t projectionHint = 7;
  int32_t transformationDirection = 0;
  IUnknown* geographicTransformation = nullptr;         // one reference held
  ISpatialReference* outputSpatialReference = nullptr;  // one reference held
  SpatialFilterBlock spatialFilter;
  IGeometry* currentShape = nullptr;  // one reference held
  FormatSpecificContext* formatPart = nullptr;
};

}  // namespace folderstore
