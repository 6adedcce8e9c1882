#include <test_support/observing_table.h>

#include "bstr_text.h"

#include <interfaces/geodatabase/query_filters.h>
#include <platform/bstring.h>
#include <platform/oleauto.h>

namespace test_support {

namespace {

// The filter's where clause; empty for no filter or one that does not answer it.
std::wstring WhereOf(IQueryFilter* filter) {
  BString clause;
  if (!filter || FAILED(filter->get_WhereClause(&clause))) return L"";
  return TextOf(clause.get());
}

// The IDs of a VT_ARRAY | VT_I4 array separated by commas; empty for anything else.
std::wstring IdsOf(const VARIANT& oids) {
  if (oids.vt != (VT_ARRAY | VT_I4) || !oids.parray) return L"";
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(oids.parray, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(oids.parray, 1, &upper))) {
    return L"";
  }
  std::wstring ids;
  for (LONG i = lower; i <= upper; ++i) {
    LONG oid = 0;
    if (FAILED(SafeArrayGetElement(oids.parray, &i, &oid))) break;
    ids += (ids.empty() ? L"" : L",") + std::to_wstring(oid);
  }
  return ids;
}

}  // namespace

void PrintTo(const TableCall& call, std::ostream* out) {
  *out << call.method << "(";
  for (wchar_t c : call.argument) *out << (c < 0x80 ? static_cast<char>(c) : '?');
  *out << ") -> 0x" << std::hex << static_cast<uint32_t>(call.result) << std::dec;
}

ComPtr<ObservingTable> ObservingTable::Wrap(ITable* table) {
  if (!table) return {};
  return ComPtr<ObservingTable>::Adopt(new ObservingTable(table));
}

ObservingTable::ObservingTable(ITable* table)
    : table_(table),
      class_(QueryAs<IClass>(table)),
      dataset_(QueryAs<IDataset>(table)),
      objectClass_(QueryAs<IObjectClass>(table)),
      featureClass_(QueryAs<IFeatureClass>(table)) {}

void* ObservingTable::Offered(REFIID riid) {
  if (riid == IID_IObjectClass) return objectClass_ ? static_cast<IFeatureClass*>(this) : nullptr;
  if ((riid == IID_IClass && !class_) || (riid == IID_IDataset && !dataset_) ||
      (riid == IID_IFeatureClass && !featureClass_)) {
    return nullptr;
  }
  return InterfaceOf<ITable, IClass, IDataset, IFeatureClass>(this, riid);
}

// ITable
HRESULT ObservingTable::CreateRow(IRow** row) {
  return Forward("ITable::CreateRow", L"", table_, [&](ITable* t) { return t->CreateRow(row); });
}
HRESULT ObservingTable::GetRow(LONG oid, IRow** row) {
  return Forward("ITable::GetRow", std::to_wstring(oid), table_,
                 [&](ITable* t) { return t->GetRow(oid, row); });
}
HRESULT ObservingTable::GetRows(VARIANT oids, VARIANT_BOOL recycling, ICursor** cursor) {
  return Forward("ITable::GetRows", IdsOf(oids), table_,
                 [&](ITable* t) { return t->GetRows(oids, recycling, cursor); });
}
HRESULT ObservingTable::CreateRowBuffer(IRowBuffer** buffer) {
  return Forward("ITable::CreateRowBuffer", L"", table_,
                 [&](ITable* t) { return t->CreateRowBuffer(buffer); });
}
HRESULT ObservingTable::UpdateSearchedRows(IQueryFilter* filter, IRowBuffer* buffer) {
  return Forward("ITable::UpdateSearchedRows", WhereOf(filter), table_,
                 [&](ITable* t) { return t->UpdateSearchedRows(filter, buffer); });
}
HRESULT ObservingTable::DeleteSearchedRows(IQueryFilter* filter) {
  return Forward("ITable::DeleteSearchedRows", WhereOf(filter), table_,
                 [&](ITable* t) { return t->DeleteSearchedRows(filter); });
}
HRESULT ObservingTable::RowCount(IQueryFilter* filter, LONG* count) {
  return Forward("ITable::RowCount", WhereOf(filter), table_,
                 [&](ITable* t) { return t->RowCount(filter, count); });
}
HRESULT ObservingTable::Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) {
  return Forward("ITable::Search", WhereOf(filter), table_,
                 [&](ITable* t) { return t->Search(filter, recycling, cursor); });
}
HRESULT ObservingTable::Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) {
  return Forward("ITable::Update", WhereOf(filter), table_,
                 [&](ITable* t) { return t->Update(filter, recycling, cursor); });
}
HRESULT ObservingTable::Insert(VARIANT_BOOL useBuffering, ICursor** cursor) {
  return Forward("ITable::Insert", L"", table_,
                 [&](ITable* t) { return t->Insert(useBuffering, cursor); });
}
HRESULT ObservingTable::Select(IQueryFilter* filter, ovixSelectionType type,
                               ovixSelectionOption option, IWorkspace* container,
                               ISelectionSet** selection) {
  return Forward("ITable::Select", WhereOf(filter), table_,
                 [&](ITable* t) { return t->Select(filter, type, option, container, selection); });
}

// IClass
HRESULT ObservingTable::get_Fields(IFields** fields) {
  return Forward("IClass::get_Fields", L"", class_,
                 [&](IClass* c) { return c->get_Fields(fields); });
}
HRESULT ObservingTable::get_HasOID(VARIANT_BOOL* hasOID) {
  return Forward("IClass::get_HasOID", L"", class_,
                 [&](IClass* c) { return c->get_HasOID(hasOID); });
}
HRESULT ObservingTable::get_OIDFieldName(BSTR* name) {
  return Forward("IClass::get_OIDFieldName", L"", class_,
                 [&](IClass* c) { return c->get_OIDFieldName(name); });
}
HRESULT ObservingTable::get_Extension(IUnknown** extension) {
  return Forward("IClass::get_Extension", L"", class_,
                 [&](IClass* c) { return c->get_Extension(extension); });
}
HRESULT ObservingTable::AddIndex(IIndex* index) {
  return Forward("IClass::AddIndex", L"", class_, [&](IClass* c) { return c->AddIndex(index); });
}

// IDataset
HRESULT ObservingTable::get_Name(BSTR* name) {
  return Forward("IDataset::get_Name", L"", dataset_,
                 [&](IDataset* d) { return d->get_Name(name); });
}
HRESULT ObservingTable::get_FullName(IName** name) {
  return Forward("IDataset::get_FullName", L"", dataset_,
                 [&](IDataset* d) { return d->get_FullName(name); });
}
HRESULT ObservingTable::get_Type(ovixDatasetType* type) {
  return Forward("IDataset::get_Type", L"", dataset_,
                 [&](IDataset* d) { return d->get_Type(type); });
}
HRESULT ObservingTable::get_Workspace(IWorkspace** workspace) {
  return Forward("IDataset::get_Workspace", L"", dataset_,
                 [&](IDataset* d) { return d->get_Workspace(workspace); });
}
HRESULT ObservingTable::get_Category(BSTR* category) {
  return Forward("IDataset::get_Category", L"", dataset_,
                 [&](IDataset* d) { return d->get_Category(category); });
}
HRESULT ObservingTable::Delete() {
  return Forward("IDataset::Delete", L"", dataset_, [&](IDataset* d) { return d->Delete(); });
}

// IObjectClass
HRESULT ObservingTable::get_ObjectClassID(LONG* id) {
  return Forward("IObjectClass::get_ObjectClassID", L"", objectClass_,
                 [&](IObjectClass* o) { return o->get_ObjectClassID(id); });
}
HRESULT ObservingTable::get_RelationshipClasses(ovixRelRole role,
                                                IEnumRelationshipClass** classes) {
  return Forward("IObjectClass::get_RelationshipClasses", std::to_wstring(role), objectClass_,
                 [&](IObjectClass* o) { return o->get_RelationshipClasses(role, classes); });
}

// IFeatureClass
HRESULT ObservingTable::get_ShapeType(ovixGeometryType* type) {
  return Forward("IFeatureClass::get_ShapeType", L"", featureClass_,
                 [&](IFeatureClass* f) { return f->get_ShapeType(type); });
}
HRESULT ObservingTable::get_FeatureType(ovixFeatureType* type) {
  return Forward("IFeatureClass::get_FeatureType", L"", featureClass_,
                 [&](IFeatureClass* f) { return f->get_FeatureType(type); });
}
HRESULT ObservingTable::Search(IQueryFilter* filter, VARIANT_BOOL recycling,
                               IFeatureCursor** cursor) {
  return Forward("IFeatureClass::Search", WhereOf(filter), featureClass_,
                 [&](IFeatureClass* f) { return f->Search(filter, recycling, cursor); });
}
HRESULT ObservingTable::CreateFeature(IFeature** feature) {
  return Forward("IFeatureClass::CreateFeature", L"", featureClass_,
                 [&](IFeatureClass* f) { return f->CreateFeature(feature); });
}

}  // namespace test_support
