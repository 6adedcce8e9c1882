// The query processor: from a statement, a statement text or a query filter to a prepared scan
// context, and the start of the scan.
#include "queries/query_processor.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include <framework/optional_query.h>
#include <interfaces/geodatabase/collections.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/xml_filter_def.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <recordkitlib/recordkit_util.h>
#include <recordkitlib/sql_node.h>
#include <recordkitlib/sql_node_clause.h>
#include <recordkitlib/sql_parse.h>
#include <recordkitlib/sql_statement.h>

namespace folderstore {

namespace {

using framework::QueryOptional;
using recordkitlib::SqlStatement;

void DeleteStatement(SqlStatement* statement) { delete statement; }

// Parser and check statuses that count as success: sound, or sound with columns not yet typed.
bool StatusPasses(int32_t status) {
  return status == recordkitlib::SqlStatusOk || status == recordkitlib::SqlStatusUntyped;
}

bool HasText(const wchar_t* text) { return text && *text; }

// Parses the text; a failure is GDB_E_SQL_NOT_SUPPORTED chained with ITable and the text, and
// leaves no statement.
HRESULT ParseStatement(const wchar_t* text, SqlStatement** statement) {
  *statement = nullptr;
  SqlStatement* parsed = nullptr;
  const int32_t status = recordkitlib::SqlParse::ParseSqlStatement(text ? text : L"", &parsed);
  if (!StatusPasses(status) || !parsed) {
    delete parsed;
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_SQL_NOT_SUPPORTED, IID_ITable, text);
  }
  *statement = parsed;
  return S_OK;
}

// Replaces what the context holds with `object` (a reference taken).
template <class I>
void Hold(I*& slot, I* object) {
  if (object) object->AddRef();
  if (slot) slot->Release();
  slot = object;
}

// Whether the relation pattern lets rows outside the query shape's envelope meet it: the first
// five characters (fewer when shorter) begin with "FF" and end with "FF", in either case.
bool OutsideEnvelopePattern(const wchar_t* description) {
  std::wstring first(description, std::min<size_t>(wcslen(description), 5));
  for (wchar_t& c : first) c = static_cast<wchar_t>(std::towupper(c));
  return first.size() >= 2 && first.compare(0, 2, L"FF") == 0 &&
         first.compare(first.size() - 2, 2, L"FF") == 0;
}

}  // namespace

void QueryProcessor::ComposeSelectStatement(const wchar_t* prefix, const wchar_t* subFields,
                                            const wchar_t* tables, const wchar_t* whereClause,
                                            const wchar_t* postfix, String& statement) {
  statement = L"SELECT ";
  if (HasText(prefix)) {
    statement += prefix;
    statement += L' ';
  }
  if (subFields) statement += subFields;
  statement += L" FROM ";
  if (tables) statement += tables;
  if (HasText(whereClause)) {
    statement += L" WHERE ";
    statement += whereClause;
  }
  if (HasText(postfix)) {
    statement += L' ';
    statement += postfix;
  }
}

HRESULT QueryProcessor::SetupSqlStatement(SqlStatement* statement, bool owned,
                                          ScanContext& context) {
  if (!statement) return E_POINTER;
  if (!StatusPasses(statement->SemanticCheck())) {
    if (owned) delete statement;
    return GDB_E_SQL_NOT_SUPPORTED;
  }
  // A statement the context owned before this one would otherwise be lost.
  if (context.statement != statement && context.ownsStatement && context.statement &&
      context.destroyStatement) {
    context.destroyStatement(context.statement);
  }
  context.statement = statement;
  context.ownsStatement = owned ? 1 : 0;
  context.destroyStatement = DeleteStatement;
  switch (statement->GetStatementType()) {
    case recordkitlib::SqlStatementDelete:
    case recordkitlib::SqlStatementSelect:
    case recordkitlib::SqlStatementUpdate: context.whereClause = statement->GetWhereClause(); break;
    default: break;
  }
  return S_OK;
}

HRESULT QueryProcessor::GetDatafile(SqlStatement* statement, Catalog::fileAccessMode mode,
                                    Datafile** datafile) {
  if (!statement || !datafile) return E_POINTER;
  *datafile = nullptr;
  if (!catalog_) return E_UNEXPECTED;
  return Guarded([&]() -> HRESULT {
    switch (statement->GetStatementType()) {
      case recordkitlib::SqlStatementDelete:
      case recordkitlib::SqlStatementUpdate:
        return catalog_->GetDatafile(statement->GetTableName().c_str(), mode, datafile);
      case recordkitlib::SqlStatementSelect: {
        auto* select = static_cast<recordkitlib::SqlSelectStatement*>(statement);
        std::vector<std::wstring> tables;
        if (select->GetTables()) select->GetTables()->GetTables(&tables);
        if (tables.size() != 1) return E_UNEXPECTED;
        return catalog_->GetDatafile(tables.front().c_str(), mode, datafile);
      }
      default: return E_UNEXPECTED;
    }
  });
}

HRESULT QueryProcessor::Prepare(SqlStatement* statement, bool recycling,
                                Catalog::fileAccessMode mode, ScanContext& context,
                                Datafile** datafile) {
  context.noCopy = recycling ? 1 : 0;
  HRESULT hr = SetupSqlStatement(statement, false, context);
  if (FAILED(hr)) return hr;
  if (datafile && FAILED(hr = GetDatafile(statement, mode, datafile))) return hr;
  return S_OK;
}

HRESULT QueryProcessor::Prepare(const String& statementText, bool recycling,
                                Catalog::fileAccessMode mode, ScanContext& context,
                                Datafile** datafile) {
  context.noCopy = recycling ? 1 : 0;
  SqlStatement* statement = nullptr;
  HRESULT hr = ParseStatement(statementText.c_str(), &statement);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = SetupSqlStatement(statement, true, context))) return hr;
  if (datafile && FAILED(hr = GetDatafile(statement, mode, datafile))) return hr;
  return S_OK;
}

HRESULT QueryProcessor::Prepare(IQueryFilter* filter, IQueryDef* queryDef, bool recycling,
                                Catalog::fileAccessMode mode, ScanContext& context,
                                Datafile** datafile) {
  if (!filter || !queryDef) return E_POINTER;
  context.noCopy = recycling ? 1 : 0;
  return Guarded([&]() -> HRESULT {
    BString tables, whereClause, subFields, prefix, postfix;
    HRESULT hr = queryDef->get_Tables(&tables);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = filter->get_WhereClause(&whereClause))) return hr;
    if (FAILED(hr = filter->get_SubFields(&subFields))) return hr;
    // A filter without the definition interface has no prefix, postfix or definitions.
    ComPtr<IQueryFilterDefinition2> definition = QueryOptional<IQueryFilterDefinition2>(filter);
    if (definition) {
      if (FAILED(hr = definition->get_PrefixClause(&prefix))) return hr;
      if (FAILED(hr = definition->get_PostfixClause(&postfix))) return hr;
    }

    String text;
    ComposeSelectStatement(prefix.get(), subFields.get(), tables.get(), whereClause.get(),
                           postfix.get(), text);
    SqlStatement* statement = nullptr;
    if (FAILED(hr = ParseStatement(text.c_str(), &statement))) return hr;
    if (FAILED(hr = SetupSqlStatement(statement, true, context)))
      return recordkitlib::RecordkitUtil::ChainError(hr, IID_ITable, text.c_str());

    ComPtr<IFIDSet> ids;
    if (ComPtr<IQueryFilterFIDSet> idFilter = QueryOptional<IQueryFilterFIDSet>(filter)) {
      if (FAILED(hr = idFilter->get_FIDSet(ids.put()))) return hr;
    }
    Hold(context.restrictingIds, ids.get());

    if (ComPtr<ISpatialFilter> spatial = QueryOptional<ISpatialFilter>(filter))
      SetupSpatialFilter(spatial.get(), context);

    ComPtr<ISpatialReference> output;
    if (FAILED(hr = filter->get_OutputSpatialReference(nullptr, output.put()))) return hr;
    Hold(context.outputSpatialReference, output.get());

    // The last XML filter definition of the list is the scan's XML condition.
    if (definition) {
      ComPtr<IFilterDefs> defs;
      if (FAILED(hr = definition->get_FilterDefs(defs.put()))) return hr;
      LONG count = 0;
      if (defs && FAILED(hr = defs->get_Count(&count))) return hr;
      for (LONG i = 0; i < count; ++i) {
        ComPtr<IFilterDef> element;
        if (FAILED(hr = defs->get_Element(i, element.put()))) return hr;
        ComPtr<IXMLFilterDef> xml = QueryOptional<IXMLFilterDef>(element.get());
        if (!xml) continue;
        BString expression, fieldName;
        if (FAILED(hr = xml->get_Expression(&expression))) return hr;
        delete context.xpathQuery;
        context.xpathQuery = new XPathQuery;
        if (FAILED(hr = context.xpathQuery->Parse(expression.get()))) return hr;
        if (FAILED(hr = xml->get_FieldName(&fieldName))) return hr;
        SysFreeString(context.xmlFieldName);
        context.xmlFieldName = fieldName.detach();
      }
    }

    if (datafile && FAILED(hr = GetDatafile(statement, mode, datafile))) return hr;
    return S_OK;
  });
}

HRESULT QueryProcessor::SetupSpatialRel(ISpatialFilter* filter, ovixSpatialRelEnum& relation,
                                        BString& relationText, bool& outsideEnvelope) {
  outsideEnvelope = false;
  relation = ovixSpatialRelUndefined;
  if (!filter || FAILED(filter->get_SpatialRel(&relation))) return S_OK;
  if (relation != ovixSpatialRelRelation) return S_OK;
  BString description;
  if (FAILED(filter->get_SpatialRelDescription(&description)) || !HasText(description.get())) {
    relation = ovixSpatialRelUndefined;
    return S_OK;
  }
  return Guarded(
      [&]() -> HRESULT {
        const std::wstring text = std::wstring(L"RELATE(G1, G2, '") + description.get() + L"')";
        relationText = BString(text.c_str());
        outsideEnvelope = OutsideEnvelopePattern(description.get());
        return S_OK;
      },
      S_OK);
}

HRESULT QueryProcessor::SetupSpatialFilter(ISpatialFilter* filter, ScanContext& context) {
  SpatialFilterBlock& block = context.spatialFilter;
  BString text;
  bool outside = false;
  SetupSpatialRel(filter, block.relation, text, outside);
  block.noSpatialIndex = outside ? 1 : 0;
  if (text.get()) {
    SysFreeString(block.relationDescription);
    block.relationDescription = text.detach();
  }
  if (block.relation == ovixSpatialRelUndefined) {
    block.active = 0;
    return S_OK;
  }
  block.active = block.relation == ovixSpatialRelIndexIntersects ? 0 : 1;
  block.exactTestNeeded = block.relation == ovixSpatialRelIndexIntersects ||
                                  block.relation == ovixSpatialRelEnvelopeIntersects
                              ? 0
                              : 1;
  ComPtr<IGeometry> shape;
  if (filter) filter->get_Geometry(shape.put());
  Hold(block.geometry, shape.get());
  if (!shape) {
    block.active = 0;
    block.relation = ovixSpatialRelUndefined;
  }
  return S_OK;
}

HRESULT QueryProcessor::Execute(Datafile* datafile, ScanContext& context, LONG* fieldMap) {
  if (!context.statement) return E_UNEXPECTED;
  if (!datafile) return E_POINTER;
  return datafile->ExecuteScan(context, fieldMap);
}

}  // namespace folderstore
