// The scan set-up of every data file: ExecuteScan completes a scan context that the query processor
// prepared (projection of shapes, candidate rows through the table's indexes, the where clause's
// columns bound to fields and its subqueries run, the spatial test, sorting) and lets the format
// create its part of the context.
#include <cmath>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include <ids/geodatabase/cursors.h>
#include <ids/geometry/geometry.h>
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geometry/operators.h>
#include <interfaces/geometry/shape.h>
#include <interfaces/geometry/spatial_reference.h>
#include <framework/clone.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <platform/text.h>
#include <recordkitlib/recordkit_util.h>
#include <recordkitlib/sql_node_where.h>
#include <recordkitlib/sql_statement.h>
#include <zyqcore/create_instance.h>

#include "storage/data_type_from_field.h"
#include "storage/datafile.h"
#include "storage/scan_context.h"

namespace folderstore {

namespace {

// The length of the prefix that names a table's delta table ("DELTA_").
constexpr size_t kDeltaPrefixLength = 6;

template <class I>
ComPtr<I> Make(const CLSID& clsid) {
  ComPtr<I> object;
  if (FAILED(
          ZyqCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<I>(), object.put_void())))
    object.reset();
  return object;
}

// A new envelope holding the rectangle; null when none can be made.
ComPtr<IEnvelope> MakeEnvelope(const WKSEnvelope& extent) {
  ComPtr<IEnvelope> envelope = Make<IEnvelope>(CLSID_Envelope);
  if (envelope && !std::isnan(extent.XMin))
    envelope->PutCoords(extent.XMin, extent.YMin, extent.XMax, extent.YMax);
  return envelope;
}

// Whether the two references have the same coordinate system (no projection between them). A
// missing reference on either side needs no projection.
bool SameCoordinateSystem(ISpatialReference* a, ISpatialReference* b) {
  if (!a || !b || a == b) return true;
  ComPtr<ICompareCoordinateSystems> compare = QueryAs<ICompareCoordinateSystems>(a);
  VARIANT_BOOL same = VARIANT_FALSE;
  if (!compare || FAILED(compare->CompareCoordinateSystems(b, VARIANT_FALSE, &same))) return false;
  return same != VARIANT_FALSE;
}

// The geometry itself when it is in `target`'s coordinate system, else a copy projected into it.
HRESULT InReference(IGeometry* geometry, ISpatialReference* target, ComPtr<IGeometry>& result) {
  ComPtr<ISpatialReference> own;
  geometry->get_SpatialReference(own.put());
  if (SameCoordinateSystem(own.get(), target)) {
    result = ComPtr<IGeometry>(geometry);
    return S_OK;
  }
  ComPtr<IGeometry> projected;
  HRESULT hr = framework::CloneAs(geometry, &projected);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = projected->Project(target))) return hr;
  result = projected;
  return S_OK;
}

HRESULT NoRelationalOperator() {
  return recordkitlib::RecordkitUtil::ChainError(GDB_E_SHAPE_WITHOUT_RELATIONS, IID_ICursor);
}

// Whether a qualifier names this table: the table name, or the table name behind the prefix of a
// delta table's name, either without regard to case.
bool QualifierNamesTable(const std::wstring& qualifier, const String& table) {
  if (qualifier.empty()) return true;
  const wchar_t* name = table.c_str();
  if (!name) return false;
  if (_wcsicmp(qualifier.c_str(), name) == 0) return true;
  return qualifier.size() > kDeltaPrefixLength &&
         _wcsicmp(qualifier.c_str() + kDeltaPrefixLength, name) == 0;
}

}  // namespace

HRESULT Datafile::ExecuteScan(ScanContext& context, LONG* fieldMap) {
  return Guarded([&]() -> HRESULT {
    // 1. Shapes leave the scan in the output spatial reference, which is the table's own unless
    // the caller asked for another.
    if (shapeFieldIndex_ >= 0) {
      if (!context.outputSpatialReference && spatialReference_) {
        context.outputSpatialReference = spatialReference_;
        spatialReference_->AddRef();
      }
      if (spatialReference_)
        context.projectionNeeded =
            SameCoordinateSystem(spatialReference_, context.outputSpatialReference) ? 0 : 1;
    }
    // 2. The caller's object IDs narrow the scan; their search cannot fail in a way that matters.
    if (context.restrictingIds) SearchOIDIndex(context.restrictingIds, context);
    // 3, 4. The where clause and the spatial test.
    HRESULT hr = SetupSqlStatement(context);
    if (FAILED(hr)) return hr;
    if (shapeFieldIndex_ >= 0) {
      if (FAILED(hr = SetupSpatialFilter(context))) return hr;
    } else if (context.spatialFilter.active) {
      return E_FAIL;  // a spatial test on a table without shapes could pass no row
    }
    // 5. An XML query that the XML index answers exactly is not evaluated on the rows.
    if (context.xpathQuery) {
      hr = SearchXMLIndex(context.xmlFieldName, context.xpathQuery, context);
      if (FAILED(hr)) return hr;
      if (hr == S_FALSE) {
        LONG index = -1;
        if (fields_) fields_->FindField(context.xmlFieldName, &index);
        context.xmlFieldIndex = index;
      } else {
        delete context.xpathQuery;
        context.xpathQuery = nullptr;
      }
    }
    // 6. Sorted or distinct rows need the record sorter, which reads every matching row once and
    // then serves their object IDs in order; it is not built yet, so such scans are refused rather
    // than answered in object-ID order.
    auto* statement = context.statement;
    if (statement && statement->GetStatementType() == recordkitlib::SqlStatementSelect) {
      auto* select = static_cast<recordkitlib::SqlSelectStatement*>(statement);
      if (select->HasOrderBy() || select->IsDistinct()) return E_NOTIMPL;
    }
    // 7. The format's part of the context.
    if (FAILED(hr = InitializeScanContext(context, fieldMap))) return hr;
    // 8. Rows must be loaded when something is still to be tested on them.
    if (context.objectIdsOnly) {
      const bool whereLeft = context.whereClause && !context.whereClause->IsExtracted();
      if (whereLeft || context.spatialFilter.active || context.xpathQuery)
        context.objectIdsOnly = 0;
    }
    if (context.candidates) context.candidates->Reset();
    return S_OK;
  });
}

HRESULT Datafile::SetupSqlStatement(ScanContext& context) {
  return Guarded([&]() -> HRESULT {
    recordkitlib::SqlNodeWhere* where = context.whereClause;
    // A where clause given without its statement is bound and evaluated all the same: leaving it
    // out would hand back rows it refuses.
    if (!where) return S_OK;
    recordkitlib::SqlSymbolTable* symbols = where->GetSymbolTable();
    std::vector<std::wstring> names, qualifiers;
    symbols->GetColumnNames(&names);
    symbols->GetColumnQualifiers(&qualifiers);
    const size_t columns = names.size();
    std::vector<int32_t> positions(columns, -1);
    bool onlyThisTable = true;
    for (size_t i = 0; i < columns; ++i) {
      const std::wstring qualifier = i < qualifiers.size() ? qualifiers[i] : std::wstring();
      if (!QualifierNamesTable(qualifier, tableName_)) {
        onlyThisTable = false;
        continue;
      }
      LONG index = -1;
      HRESULT hr = fields_ ? fields_->FindField(BString(names[i].c_str()).get(), &index) : E_FAIL;
      if (FAILED(hr) || index < 0) return GDB_E_FIELD_INDEX_OUT_OF_RANGE;
      ComPtr<IField> field;
      if (FAILED(hr = fields_->get_Field(index, field.put()))) return hr;
      positions[i] = index;
      symbols->SetColumnType(static_cast<int32_t>(i), DataTypeFromField(field.get()));
    }
    symbols->SetTypesSet(true);
    symbols->SetTypeCheckDeferred(false);

    // Subqueries would run now, their results becoming constants of the clause; the command that
    // runs them is not built yet, so a clause with one is refused before any row is read.
    std::unique_ptr<recordkitlib::SqlSubQueryEnumerator> subqueries = where->GetSubQueries();
    recordkitlib::SqlNode* node = nullptr;
    subqueries->Reset();
    if (subqueries->Next(&node) == S_OK && node) return E_NOTIMPL;
    int32_t status = recordkitlib::SqlStatusOk;
    const bool refused =
        context.statement && context.statement->GetWhereClause() == where
            ? context.statement->IsWhereClauseRefused()
            : where->HasCorrelatedSubquery() ||
                  ((status = where->SemanticCheck()) != recordkitlib::SqlStatusOk &&
                   status != recordkitlib::SqlStatusUntyped);
    if (refused) return GDB_E_SQL_NOT_SUPPORTED;

    // Attribute indexes answer what they can when every column is this table's.
    if (onlyThisTable) SearchAttributeIndexes(where, context);
    if (!where->IsExtracted()) {
      delete[] context.whereFields;
      context.whereFields = nullptr;
      context.whereFieldCount = 0;
      for (int i = 0; i < context.whereValues.Count(); ++i) delete context.whereValues[i];
      while (context.whereValues.Count() > 0)
        context.whereValues.Remove(context.whereValues.Count());
      if (columns > 0) {
        context.whereFields = new int32_t[columns];
        for (size_t i = 0; i < columns; ++i) context.whereFields[i] = positions[i];
        context.whereFieldCount = static_cast<int32_t>(columns);
        for (size_t i = 0; i < columns; ++i) {
          auto value = std::make_unique<Variant>();
          if (!context.whereValues.Insert(value.get())) return E_OUTOFMEMORY;
          value.release();
        }
      }
    }
    return S_OK;
  });
}

HRESULT Datafile::SetupSpatialFilter(ScanContext& context) {
  return Guarded([&]() -> HRESULT {
    SpatialFilterBlock& filter = context.spatialFilter;
    if (filter.relation == ovixSpatialRelUndefined) return S_OK;
    if (!filter.geometry) return E_UNEXPECTED;
    ComPtr<IEnvelope> tableEnvelope = MakeEnvelope(extent_);
    if (!tableEnvelope) return E_OUTOFMEMORY;

    // The filter geometry in the table's coordinate system.
    ComPtr<ISpatialReference> filterReference;
    filter.geometry->get_SpatialReference(filterReference.put());
    if (!filterReference && context.outputSpatialReference) {
      filter.geometry->putref_SpatialReference(context.outputSpatialReference);
      filterReference = ComPtr<ISpatialReference>(context.outputSpatialReference);
    }
    ComPtr<IGeometry> working;
    HRESULT hr = InReference(filter.geometry, spatialReference_, working);
    if (FAILED(hr)) return hr;
    ComPtr<IEnvelope> searchEnvelope;
    if (FAILED(hr = working->get_Envelope(searchEnvelope.put()))) return hr;
    // Rows within the table's XY tolerance of the filter are candidates too.
    if (ComPtr<ISpatialReferenceTolerance> tolerance =
            QueryAs<ISpatialReferenceTolerance>(spatialReference_)) {
      ovixSRToleranceEnum state = ovixSRToleranceIsNaN;
      double xy = 0;
      if (SUCCEEDED(tolerance->get_XYToleranceValid(&state)) && state == ovixSRToleranceOK &&
          SUCCEEDED(tolerance->get_XYTolerance(&xy)) && std::isfinite(xy) && xy > 0)
        searchEnvelope->Expand(xy, xy, VARIANT_FALSE);
    }

    const ovixSpatialRelEnum relation = filter.relation;
    if (!filter.noSpatialIndex) {
      const bool byEnvelope =
          relation == ovixSpatialRelEnvelopeIntersects || relation == ovixSpatialRelIndexIntersects;
      IGeometry* search =
          byEnvelope ? static_cast<IGeometry*>(searchEnvelope.get()) : working.get();
      ComPtr<IRelationalOperator> searchOperator = QueryAs<IRelationalOperator>(search);
      ovixGeometryType workingType = ovixGeometryNull;
      working->get_GeometryType(&workingType);
      const bool coverTest =
          byEnvelope ||
          ((relation == ovixSpatialRelIntersects || relation == ovixSpatialRelContains) &&
           workingType == ovixGeometryPolygon);
      bool whole = false;
      if (coverTest) {
        if (!searchOperator) return NoRelationalOperator();
        VARIANT_BOOL contains = VARIANT_FALSE;
        whole = !IsEmptyEnvelope(extent_) &&
                SUCCEEDED(searchOperator->Contains(tableEnvelope.get(), &contains)) &&
                contains != VARIANT_FALSE;
      }
      if (whole) {
        // Every row with a shape passes; neither the index nor the exact test is asked.
        filter.active = 1;
        filter.wholeExtent = 1;
        filter.exactTestNeeded = 0;
      } else {
        ComPtr<IEnvelope> window = MakeEnvelope(extent_);
        if (!window) return E_OUTOFMEMORY;
        window->Intersect(searchEnvelope.get());
        SearchSpatialIndex(window.get(), context);
        filter.active = 1;
        filter.fromSpatialIndex = 1;
        searchEnvelope->QueryCoords(&filter.envelope.XMin, &filter.envelope.YMin,
                                    &filter.envelope.XMax, &filter.envelope.YMax);
      }
    }

    if (filter.exactTestNeeded) {
      // Rows are tested after their own projection into the output spatial reference.
      ComPtr<IGeometry> test;
      if (FAILED(hr = InReference(filter.geometry, context.outputSpatialReference, test)))
        return hr;
      ComPtr<IRelationalOperator> tester;
      if (relation == ovixSpatialRelEnvelopeIntersects) {
        ComPtr<IEnvelope> envelope;
        if (SUCCEEDED(test->get_Envelope(envelope.put())) && envelope)
          tester = QueryAs<IRelationalOperator>(envelope.get());
      } else {
        tester = QueryAs<IRelationalOperator>(test.get());
      }
      if (!tester) return NoRelationalOperator();
      if (filter.relationalOperator) filter.relationalOperator->Release();
      filter.relationalOperator = tester.detach();
    }

    // The shape each row is decoded into for the test.
    ComPtr<IGeometryFactory> factory = Make<IGeometryFactory>(CLSID_GeometryEnvironment);
    if (!factory) return E_FAIL;
    ComPtr<IGeometry> shape;
    if (FAILED(hr = factory->CreateEmptyGeometryByType(geometryType_, shape.put()))) return hr;
    ComPtr<IGeometry5> shape5 = QueryAs<IGeometry5>(shape.get());
    if (!shape5) return E_NOINTERFACE;
    if (spatialReference_) shape5->putref_SpatialReference(spatialReference_);
    if (context.currentShape) context.currentShape->Release();
    context.currentShape = shape5.detach();
    return S_OK;
  });
}

HRESULT Datafile::SearchAttributeIndexes(ScanContext& context) {
  if (context.whereClause) SearchAttributeIndexes(context.whereClause, context);
  return S_OK;
}

}  // namespace folderstore
