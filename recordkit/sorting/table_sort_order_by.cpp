// The table sort's decision to hand the ordering to the database, and the ORDER BY clause.
#include <interfaces/geodatabase/order_by_sources.h>
#include <interfaces/geodatabase/sql_syntax.h>
#include <interfaces/geodatabase/workspace_factory.h>
#include <interfaces/geodatabase/workspaces.h>
#include <interfaces/objects/uid.h>
#include <platform/bstring.h>
#include <platform/guid.h>

#include <new>

#include "filters/filter_support.h"
#include "sorting/table_sort.h"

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
  if (FAILED(workspace->get_WorkspaceFactory(factory.put())) || !factory || FAILED(factory->GetClassID(uid.put())) ||
      !uid) {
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

std::wstring Text(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

}  // namespace

HRESULT TableSort::IsOrderByPossible(OrderByPlan* plan) {
  *plan = OrderByPlan();
  if (selectionSet_) {
    VARIANT_BOOL inMemory = VARIANT_FALSE;
    if (ComPtr<ISelectionSetImpl2> impl = Query<ISelectionSetImpl2>(selectionSet_.get())) {
      impl->get_IsInMemory(&inMemory);
    } else if (ComPtr<IKvzSelectionSetImpl> kvz = Query<IKvzSelectionSetImpl>(selectionSet_.get())) {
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
      if (ComPtr<IWorkspaceEdit> edit = Query<IWorkspaceEdit>(workspace.get())) edit->IsBeingEdited(&editing);
      if (editing == VARIANT_TRUE) return S_FALSE;
      break;
    }
    case StoreKind::Other: return S_FALSE;
  }
  if (compare_ || cursor_) return S_FALSE;

  ComPtr<ISQLSyntax> syntax = Query<ISQLSyntax>(workspace.get());
  if (!sortCharacters_.empty()) {
    BString substring;
    if (!syntax || syntax->GetFunctionName(kSubstringFunction, &substring) != S_OK || SysStringLen(substring) == 0) {
      return S_FALSE;
    }
    for (const auto& [name, count] : sortCharacters_) {
      plan->expressions[name] = Text(substring) + L"(" + name + L", 1, " + std::to_wstring(count) + L") ";
    }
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
      auto expression = plan->expressions.find(name);
      std::wstring inner = expression != plan->expressions.end() ? expression->second : name;
      plan->expressions[name] = Text(upper) + L"(" + inner + L")";
    }
  }
  if (selectionSet_ && Query<IRelQueryTableSelectionSet>(selectionSet_.get())) return S_FALSE;
  plan->possible = true;
  return S_OK;
}

std::wstring TableSort::OrderByClause(const OrderByPlan& plan, const std::vector<std::wstring>& names) {
  std::wstring prefix, suffix;
  if (plan.collate || plan.delimit) {
    ComPtr<IWorkspace> workspace = WorkspaceOf(table_.get());
    if (ComPtr<ISQLSyntax> syntax = Query<ISQLSyntax>(workspace.get())) {
      BString text;
      if (SUCCEEDED(syntax->GetSpecialCharacter(kDelimitedIdentifierPrefix, &text))) prefix = Text(text);
      if (SUCCEEDED(syntax->GetSpecialCharacter(kDelimitedIdentifierSuffix, &text))) suffix = Text(text);
    }
  }
  std::wstring clause = L"ORDER BY ";
  for (size_t i = 0; i < names.size(); ++i) {
    const std::wstring& name = names[i];
    if (i > 0) clause += L", ";
    auto expression = plan.expressions.find(name);
    if (expression != plan.expressions.end()) {
      clause += expression->second;
    } else {
      clause += prefix + name + suffix;
    }
    if (plan.collate) {
      auto caseSensitive = caseSensitive_.find(name);
      if (caseSensitive != caseSensitive_.end()) clause += caseSensitive->second ? L" COLLATE CASE" : L" COLLATE NOCASE";
    }
    auto ascending = ascending_.find(name);
    if (ascending != ascending_.end()) clause += ascending->second ? L" ASC" : L" DESC";
  }
  return clause;
}
