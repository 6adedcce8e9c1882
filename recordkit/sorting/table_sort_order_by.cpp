// The table sort's decision to hand the ordering to the database, and the ORDER BY clause.
#include <interfaces/geodatabase/order_by_sources.h>
#include <interfaces/geodatabase/sql_syntax.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geodatabase/workspace_factory.h>
#include <interfaces/geodatabase/workspaces.h>
#include <interfaces/objects/uid.h>
#include <platform/bstring.h>
#include <platform/guid.h>
#include <recordkitlib/sql_in_list.h>

#include <algorithm>
#include <new>

#include "filters/filter_support.h"
#include "sorting/table_sort.h"

namespace recordkit {

using filters::Query;

namespace {

// Numbers of the database functions and SQL characters asked of the store's syntax.
constexpr LONG kSubstringFunction = 12;
constexpr LONG kUpperFunction = 14;
constexpr LONG kDelimitedIdentifierPrefix = 3;
constexpr LONG kDelimitedIdentifierSuffix = 4;

enum class StoreKind { Other, Enterprise, FileGeodatabase, Access };

std::wstring BracedText(const GUID& id) {
  wchar_t text[40] = {};
  StringFromGUID2(id, text, 40);
  return text;
}

// The kind of store by the class identifier of the factory that opened the workspace.
StoreKind KindOf(IWorkspace* workspace) {
  ComPtr<IWorkspaceFactory> factory;
  ComPtr<IUID> uid;
  if (FAILED(workspace->get_WorkspaceFactory(factory.put())) || !factory ||
      FAILED(factory->GetClassID(uid.put())) || !uid) {
    return StoreKind::Other;
  }
  VARIANT value;
  VariantInit(&value);
  uid->get_Value(&value);
  StoreKind kind = StoreKind::Other;
  if (value.vt == VT_BSTR && value.bstrVal) {
    std::wstring text(value.bstrVal, SysStringLen(value.bstrVal));
    if (text == BracedText(CLSID_KvzWorkspaceFactory)) kind = StoreKind::Enterprise;
    if (text == BracedText(CLSID_FolderstoreWorkspaceFactory)) kind = StoreKind::FileGeodatabase;
    if (text == BracedText(CLSID_AccessWorkspaceFactory)) kind = StoreKind::Access;
  }
  VariantClear(&value);
  return kind;
}

ComPtr<IWorkspace> WorkspaceOf(ITable* table) {
  ComPtr<IWorkspace> workspace;
  if (ComPtr<IDataset> dataset = Query<IDataset>(table)) dataset->get_Workspace(workspace.put());
  return workspace;
}

std::wstring Text(BSTR text) {
  return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

}  // namespace

HRESULT TableSort::IsOrderByPossible(OrderByPlan* plan) {
  *plan = OrderByPlan();
  if (selectionSet_) {
    VARIANT_BOOL inMemory = VARIANT_FALSE;
    if (ComPtr<ISelectionSetImpl2> impl = Query<ISelectionSetImpl2>(selectionSet_.get())) {
      impl->get_IsInMemory(&inMemory);
    } else if (ComPtr<IKvzSelectionSetImpl> kvz =
                   Query<IKvzSelectionSetImpl>(selectionSet_.get())) {
      kvz->get_InMemory(&inMemory);
    }
    if (inMemory == VARIANT_TRUE) return S_FALSE;
  }
  if (!pushOrderByIfPossible_) return S_FALSE;
  if (Query<IRouteEventSource>(table_.get())) return S_FALSE;
  ComPtr<IWorkspace> workspace = WorkspaceOf(table_.get());
  if (!workspace) return S_FALSE;
  switch (KindOf(workspace.get())) {
    case StoreKind::Enterprise: break;
    case StoreKind::FileGeodatabase: plan->collate = true; break;
    case StoreKind::Access: {
      plan->delimit = true;
      VARIANT_BOOL editing = VARIANT_FALSE;
      if (ComPtr<IWorkspaceEdit> edit = Query<IWorkspaceEdit>(workspace.get()))
        edit->IsBeingEdited(&editing);
      if (editing == VARIANT_TRUE) return S_FALSE;
      break;
    }
    case StoreKind::Other: return S_FALSE;
  }
  if (compare_ || cursor_) return S_FALSE;

  ComPtr<ISQLSyntax> syntax = Query<ISQLSyntax>(workspace.get());
  if (!sortCharacters_.empty()) {
    BString substring;
    if (!syntax || syntax->GetFunctionName(kSubstringFunction, &substring) != S_OK ||
        SysStringLen(substring) == 0) {
      return S_FALSE;
    }
    plan->substringFunction = Text(substring);
    for (const auto& [name, count] : sortCharacters_) plan->substrings[name] = count;
  }
  VARIANT_BOOL storeCase = VARIANT_FALSE;
  BString upper;
  if (syntax) {
    syntax->GetStringComparisonCase(&storeCase);
    syntax->GetFunctionName(kUpperFunction, &upper);
  }
  for (const auto& [name, caseSensitive] : caseSensitive_) {
    if (storeCase != VARIANT_TRUE && caseSensitive) return S_FALSE;
    if (storeCase == VARIANT_TRUE && !caseSensitive && !plan->collate) {
      if (SysStringLen(upper) == 0) return S_FALSE;
      plan->upperFunction = Text(upper);
      plan->upperCased[name] = true;
    }
  }
  if (selectionSet_ && Query<IRelQueryTableSelectionSet>(selectionSet_.get())) return S_FALSE;
  plan->possible = true;
  return S_OK;
}

namespace {

// A function name as the store gave it: letters, digits and '_' only.
bool IsFunctionName(const std::wstring& name) {
  return recordkitlib::sql_in_list::IsPlainName(name);
}

}  // namespace

// Only names of the table's own fields go into the clause, written as the schema spells them and
// delimited when the store's syntax has delimiters; a name that cannot be written safely sends the
// sort to memory.
bool TableSort::OrderByClause(const OrderByPlan& plan, const std::vector<std::wstring>& names,
                              std::wstring* clause) {
  std::wstring prefix, suffix;
  ComPtr<IWorkspace> workspace = WorkspaceOf(table_.get());
  if (ComPtr<ISQLSyntax> syntax = Query<ISQLSyntax>(workspace.get())) {
    BString text;
    if (syntax->GetSpecialCharacter(kDelimitedIdentifierPrefix, &text) == S_OK) prefix = Text(text);
    if (syntax->GetSpecialCharacter(kDelimitedIdentifierSuffix, &text) == S_OK) suffix = Text(text);
  }
  bool delimited = !prefix.empty() && !suffix.empty();
  ComPtr<IClass> tableClass = Query<IClass>(table_.get());
  ComPtr<IFields> fields;
  if (!tableClass || FAILED(tableClass->get_Fields(fields.put())) || !fields) return false;
  if ((!plan.substrings.empty() && !IsFunctionName(plan.substringFunction)) ||
      (!plan.upperCased.empty() && !IsFunctionName(plan.upperFunction))) {
    return false;
  }

  std::wstring out = L"ORDER BY ";
  for (size_t i = 0; i < names.size(); ++i) {
    const std::wstring& name = names[i];
    LONG index = -1;
    ComPtr<IField> field;
    BString own;
    if (FAILED(fields->FindField(BString(name.c_str()), &index)) || index < 0 ||
        FAILED(fields->get_Field(index, field.put())) || !field || FAILED(field->get_Name(&own))) {
      return false;
    }
    std::wstring column = Text(own);
    if (delimited) {
      if (column.empty() || column.find(prefix) != std::wstring::npos ||
          column.find(suffix) != std::wstring::npos || column.find(L'\0') != std::wstring::npos) {
        return false;
      }
      column = prefix + column + suffix;
    } else if (!recordkitlib::sql_in_list::IsPlainName(column)) {
      return false;
    }
    auto substring = plan.substrings.find(name);
    if (substring != plan.substrings.end()) {
      column = plan.substringFunction + L"(" + column + L", 1, " +
               std::to_wstring(substring->second) + L") ";
    }
    if (plan.upperCased.count(name)) column = plan.upperFunction + L"(" + column + L")";
    if (i > 0) out += L", ";
    out += column;
    if (plan.collate) {
      auto caseSensitive = caseSensitive_.find(name);
      if (caseSensitive != caseSensitive_.end())
        out += caseSensitive->second ? L" COLLATE CASE" : L" COLLATE NOCASE";
    }
    auto ascending = ascending_.find(name);
    if (ascending != ascending_.end()) out += ascending->second ? L" ASC" : L" DESC";
  }
  *clause = std::move(out);
  return true;
}

}  // namespace recordkit
