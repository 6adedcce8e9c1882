// Running a scan over a table file as the query processor prepares one: a SELECT whose where clause
// the context owns, a spatial filter block set by relation, restricting object IDs; then
// ExecuteScan and ReadNextRow until the end, collecting the object IDs of the rows read.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geometry/geometry.h>
#include <platform/com_ptr.h>
#include <recordkitlib/sql_node_where.h>
#include <recordkitlib/sql_parse.h>
#include <recordkitlib/sql_statement.h>

#include "storage/datafile.h"
#include "storage/scan_context.h"

namespace folderstore::scan_run {

struct Request {
  std::wstring where;  // empty: no where clause
  IGeometry* geometry = nullptr;
  ovixSpatialRelEnum relation = ovixSpatialRelUndefined;
  IFIDSet* ids = nullptr;
  bool objectIdsOnly = false;
  const wchar_t* pattern = nullptr;  // the intersection pattern of relation 9
};

// Puts the statement "SELECT * FROM <table> [WHERE <where>]" into the context, which owns it.
inline HRESULT PrepareStatement(ScanContext& context, const std::wstring& table,
                                const std::wstring& where) {
  std::wstring text = L"SELECT * FROM " + table;
  if (!where.empty()) text += L" WHERE " + where;
  recordkitlib::SqlStatement* statement = nullptr;
  if (recordkitlib::SqlParse::ParseSqlStatement(text.c_str(), &statement) != 0 || !statement)
    return E_INVALIDARG;
  context.statement = statement;
  context.destroyStatement = [](recordkitlib::SqlStatement* s) { delete s; };
  context.ownsStatement = 1;
  context.whereClause = statement->GetWhereClause();
  return S_OK;
}

// The spatial filter block as the query processor sets it for the relation (and, for relation 9,
// its pattern: a pattern that disjoint shapes can meet, "FF" first and fourth and fifth, does not
// use the spatial index).
inline void PrepareFilter(ScanContext& context, IGeometry* geometry, ovixSpatialRelEnum relation,
                          const wchar_t* pattern = nullptr) {
  SpatialFilterBlock& filter = context.spatialFilter;
  if (!geometry || relation == ovixSpatialRelUndefined) return;
  if (pattern) {
    const std::wstring p = pattern;
    filter.relationDescription = SysAllocString((L"RELATE(G1, G2, '" + p + L"')").c_str());
    filter.noSpatialIndex =
        p.size() >= 5 && p.compare(0, 2, L"FF") == 0 && p.compare(3, 2, L"FF") == 0 ? 1 : 0;
  }
  filter.relation = relation;
  filter.geometry = geometry;
  geometry->AddRef();
  filter.active = relation == ovixSpatialRelIndexIntersects ? 0 : 1;
  filter.exactTestNeeded =
      relation == ovixSpatialRelIndexIntersects || relation == ovixSpatialRelEnvelopeIntersects ? 0
                                                                                                : 1;
}

// The object IDs the scan reads, in order; `result` receives ExecuteScan's failure, or the first
// failure of ReadNextRow, else FGDB_S_END_OF_FILE. Only the object-ID field is decoded.
inline std::vector<LONG> Scan(Datafile& table, const Request& request, HRESULT* result = nullptr,
                              const std::wstring& tableName = L"t") {
  std::vector<LONG> ids;
  ScanContext context(0);
  HRESULT hr = PrepareStatement(context, tableName, request.where);
  if (SUCCEEDED(hr)) {
    PrepareFilter(context, request.geometry, request.relation, request.pattern);
    if (request.ids) {
      context.restrictingIds = request.ids;
      request.ids->AddRef();
    }
    context.objectIdsOnly = request.objectIdsOnly ? 1 : 0;
    ComPtr<IFields> fields;
    table.GetFieldSet(fields.put());
    LONG count = 0;
    if (fields) fields->get_FieldCount(&count);
    std::vector<LONG> map(static_cast<size_t>(count), -1);
    std::vector<tagFieldValue> values(1);
    VariantInit(&values[0].value);
    if (table.GetOIDFieldIndex() >= 0) map[static_cast<size_t>(table.GetOIDFieldIndex())] = 0;
    hr = table.ExecuteScan(context, map.data());
    while (SUCCEEDED(hr)) {
      hr = table.ReadNextRow(context, values.data(), map.data());
      if (hr != S_OK) break;
      ids.push_back(values[0].value.vt == VT_I4 ? values[0].value.lVal : -1);
    }
    VariantClear(&values[0].value);
  }
  if (result) *result = hr;
  return ids;
}

}  // namespace folderstore::scan_run
