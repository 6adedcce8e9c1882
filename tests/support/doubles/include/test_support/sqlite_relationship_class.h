// A geodatabase double over the SQLite workspace double: the workspace as a geodatabase (workspace
// property 7 of group 1, an item catalog with a root folder, relationship classes created from
// their data elements and recorded in a catalog table of the same SQLite database), object-class
// tables over its SQLite tables (relationship classes, attachment storage, a current query
// definition whose sub-fields narrow what rows show, blobs kept as hex text), and relationship
// classes whose related-object queries run in SQLite over the foreign-key column.
#pragma once
#include <interfaces/geodatabase/attachment_manager.h>
#include <interfaces/geodatabase/catalog.h>
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/relationships.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geodatabase/sql_syntax.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geodatabase/workspace_properties.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/com_ptr.h>
#include <test_support/double_unknown.h>
#include <test_support/sqlite_table.h>
#include <test_support/sqlite_workspace.h>
#include <test_support/table_operations.h>

#include <map>
#include <string>
#include <vector>

namespace test_support {

class SqliteClassTable;
class SqliteRelationshipClass;

// One relationship class as the catalog table records it.
struct CatalogRelationship {
  std::wstring name;
  std::wstring origin;
  std::wstring destination;
  std::wstring originPrimaryKey;
  std::wstring originForeignKey;
  bool attachment = false;
  std::wstring forwardLabel;
  std::wstring backwardLabel;
  LONG cardinality = ovixRelCardinalityOneToMany;
  LONG notification = ovixRelNotificationNone;
  bool composite = false;
};

class SqliteGeodatabase final
    : public DoubleUnknown<IWorkspace, IFeatureWorkspace, ISQLSyntax, IWorkspaceProperties,
                           IWorkspaceCatalogManagerImpl, ICatalogWorkspaceImpl,
                           IGeodatabaseReleaseImpl> {
 public:
  static ComPtr<SqliteGeodatabase> Create();

  SqliteWorkspace& Inner() { return *inner_; }
  // A table of the workspace as an object class (the same object while it lives); null for none.
  ComPtr<SqliteClassTable> Open(const std::wstring& name);
  // A new table with an "OBJECTID" key and the columns, opened as an object class.
  ComPtr<SqliteClassTable> CreateClassTable(const std::wstring& name,
                                            std::vector<ColumnDef> columns);
  // Records a relationship class in the catalog; false when the catalog refuses it (a name taken).
  bool Record(const CatalogRelationship& relationship);
  // The recorded relationship classes, in the order recorded.
  std::vector<CatalogRelationship> Relationships();
  // The relationship class of that name over the two tables opened; null when none is recorded.
  ComPtr<SqliteRelationshipClass> RelationshipClass(const std::wstring& name);
  bool Forget(const std::wstring& relationshipName);

  // What the workspace says of itself: a geodatabase (property 7 of group 1), with a catalog, at a
  // release that supports attachments, and the connected user (its connection properties hold it as
  // "USER"; "" leaves them empty, as a file store's).
  bool geodatabase = true;
  bool hasCatalog = true;
  bool attachmentsSupported = true;
  std::wstring connectedUser;
  // A failure that the relationship classes' CreateRelationship answers (S_OK: none).
  HRESULT relationshipFailure = S_OK;
  // Objects that GetObjectsRelatedToObject puts into its set ahead of the related rows.
  std::vector<ComPtr<IUnknown>> relatedAhead;
  // The root folder item of the catalog.
  static const GUID kRootItem;

  // The interfaces of the geodatabase; the SQLite workspace answers the others.
  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT get_ConnectionProperties(IPropertySet** properties) override;
  HRESULT get_WorkspaceFactory(IWorkspaceFactory** factory) override {
    return inner_->get_WorkspaceFactory(factory);
  }
  HRESULT get_PathName(BSTR* path) override { return inner_->get_PathName(path); }
  HRESULT get_Type(ovixWorkspaceType* type) override { return inner_->get_Type(type); }
  HRESULT IsDirectory(VARIANT_BOOL* directory) override { return inner_->IsDirectory(directory); }
  HRESULT ExecuteSQL(BSTR statement) override { return inner_->ExecuteSQL(statement); }

  HRESULT OpenTable(BSTR name, ITable** table) override;
  HRESULT OpenFeatureClass(BSTR name, IFeatureClass** featureClass) override {
    return inner_->OpenFeatureClass(name, featureClass);
  }
  HRESULT OpenFeatureDataset(BSTR name, IFeatureDataset** dataset) override {
    return inner_->OpenFeatureDataset(name, dataset);
  }
  // The SQLite workspace's table, opened as an object class of this geodatabase.
  HRESULT CreateTable(BSTR name, IFields* fields, IUID* instanceClass, IUID* extensionClass,
                      BSTR configKeyword, ITable** table) override;
  HRESULT CreateFeatureClass(BSTR, IFields*, IUID*, IUID*, ovixFeatureType, BSTR, BSTR,
                             IFeatureClass** featureClass) override {
    if (featureClass) *featureClass = nullptr;
    return E_NOTIMPL;
  }

  HRESULT ParseColumnName(BSTR fullName, BSTR* database, BSTR* owner, BSTR* table,
                          BSTR* column) override {
    return inner_->ParseColumnName(fullName, database, owner, table, column);
  }
  HRESULT GetKeywords(IEnumBSTR** keywords) override { return inner_->GetKeywords(keywords); }
  HRESULT GetInvalidCharacters(BSTR* characters) override {
    return inner_->GetInvalidCharacters(characters);
  }
  HRESULT GetInvalidStartingCharacters(BSTR* characters) override {
    return inner_->GetInvalidStartingCharacters(characters);
  }
  HRESULT GetFunctionName(LONG function, BSTR* name) override {
    return inner_->GetFunctionName(function, name);
  }
  HRESULT GetSpecialCharacter(LONG character, BSTR* text) override {
    return inner_->GetSpecialCharacter(character, text);
  }
  HRESULT GetStringComparisonCase(VARIANT_BOOL* caseSensitive) override {
    return inner_->GetStringComparisonCase(caseSensitive);
  }

  // Group 1, property 7: whether this is a geodatabase; everything else as the SQLite workspace.
  HRESULT get_Property(ovixWorkspacePropertyGroupType group, LONG property,
                       IWorkspaceProperty** value) override;

  HRESULT get_GeodatabaseCatalog(ICatalogDataset** catalog) override;
  // Records the relationship class that the element describes; the parent item must be the root
  // folder, the element's catalog path the root folder's path joined with the name, and the two
  // classes must exist.
  HRESULT CreateRelationshipClassEx(IDERelationshipClassEx2* element, BSTR name,
                                    VARIANT_BOOL visible, GUID parentItem,
                                    IRelationshipClass** relationshipClass) override;

  HRESULT get_CatalogSchemaSupported(VARIANT_BOOL* supported) override;

 private:
  friend class SqliteClassTable;
  SqliteGeodatabase();
  ~SqliteGeodatabase() override = default;
  void* Offered(REFIID riid) override;

  ComPtr<SqliteWorkspace> inner_;
  std::map<std::wstring, SqliteClassTable*> open_;  // live class tables, not held
};

class SqliteClassTable final
    : public DoubleUnknown<ITable, IClass, IDataset, IObjectClass, ITableImpl, ITableAttachments> {
 public:
  SqliteClassTable(SqliteGeodatabase* geodatabase, SqliteTable* inner);

  SqliteTable& Inner() { return *inner_; }
  SqliteGeodatabase& Geodatabase() { return *geodatabase_; }
  // The column list each query fetched ("*" for every column), in order.
  std::vector<std::wstring> fetched;
  // How many DeleteSet calls rows of this table served, and how many rows they deleted.
  int deleteSetCalls = 0;
  int rowsDeletedBySet = 0;
  // Whether the table says it has an object ID (get_HasOID).
  bool hasOid = true;
  // How many update cursors the basic update path opened (UpdateBasic; Update does not count).
  int basicUpdates = 0;
  // The name get_Name answers when set (an owner-qualified name, say); else the SQLite table's.
  std::wstring qualifiedName;

  HRESULT CreateRow(IRow** row) override;
  HRESULT GetRow(LONG oid, IRow** row) override;
  HRESULT GetRows(VARIANT oids, VARIANT_BOOL recycling, ICursor** cursor) override {
    return inner_->GetRows(oids, recycling, cursor);
  }
  HRESULT CreateRowBuffer(IRowBuffer** buffer) override { return inner_->CreateRowBuffer(buffer); }
  HRESULT UpdateSearchedRows(IQueryFilter* filter, IRowBuffer* buffer) override {
    return inner_->UpdateSearchedRows(filter, buffer);
  }
  HRESULT DeleteSearchedRows(IQueryFilter* filter) override {
    return inner_->DeleteSearchedRows(filter);
  }
  HRESULT RowCount(IQueryFilter* filter, LONG* count) override {
    return inner_->RowCount(filter, count);
  }
  // The rows that meet the filter, each showing only the filter's sub-fields (the current query
  // definition's when the filter names none).
  HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
  HRESULT Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override {
    return inner_->Update(filter, recycling, cursor);
  }
  HRESULT Insert(VARIANT_BOOL useBuffering, ICursor** cursor) override {
    return inner_->Insert(useBuffering, cursor);
  }
  HRESULT Select(IQueryFilter* filter, ovixSelectionType type, ovixSelectionOption option,
                 IWorkspace* container, ISelectionSet** selection) override {
    return inner_->Select(filter, type, option, container, selection);
  }

  HRESULT get_Fields(IFields** fields) override { return inner_->get_Fields(fields); }
  HRESULT get_HasOID(VARIANT_BOOL* has) override;
  HRESULT get_OIDFieldName(BSTR* name) override { return inner_->get_OIDFieldName(name); }
  HRESULT get_Extension(IUnknown** extension) override { return inner_->get_Extension(extension); }
  HRESULT AddIndex(IIndex* index) override { return inner_->AddIndex(index); }

  HRESULT get_Name(BSTR* name) override;
  HRESULT get_FullName(IName** name) override { return inner_->get_FullName(name); }
  HRESULT get_Type(ovixDatasetType* type) override { return inner_->get_Type(type); }
  HRESULT get_Workspace(IWorkspace** workspace) override;
  HRESULT get_Category(BSTR* category) override { return inner_->get_Category(category); }
  HRESULT Delete() override { return inner_->Delete(); }

  HRESULT get_ObjectClassID(LONG* id) override { return inner_->get_ObjectClassID(id); }
  // The relationship classes of the catalog in which this table plays the role.
  HRESULT get_RelationshipClasses(ovixRelRole role, IEnumRelationshipClass** classes) override;

  HRESULT get_QueryDef(IQueryDef** queryDef) override { return queryDef_.CopyTo(queryDef); }
  HRESULT putref_QueryDef(IQueryDef* queryDef) override {
    queryDef_ = ComPtr<IQueryDef>(queryDef);
    return S_OK;
  }
  // The SQLite table's update cursor, counted in basicUpdates when it opens.
  HRESULT UpdateBasic(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override {
    HRESULT hr = inner_->Update(filter, recycling, cursor);
    if (SUCCEEDED(hr)) ++basicUpdates;
    return hr;
  }

  // True when the catalog records an attachment relationship class from this table to a table that
  // exists; GDB_E_ATTACHMENTS_UNSUPPORTED when the geodatabase's release does not support
  // attachments.
  HRESULT get_HasAttachments(VARIANT_BOOL* has) override;
  HRESULT get_AttachmentManager(IAttachmentManager** manager) override {
    if (manager) *manager = nullptr;
    return E_NOTIMPL;
  }
  HRESULT AddAttachments() override { return E_NOTIMPL; }
  HRESULT DeleteAttachments() override { return E_NOTIMPL; }

  std::wstring Name() const;
  // The position of a column (or the object ID) by name, without case; -1 for none.
  LONG IndexOf(const std::wstring& name) const { return inner_->IndexOf(name); }
  // The rows that meet the where clause, showing only the columns of `subFields` ("" or "*": all).
  HRESULT Rows(const std::wstring& where, const std::wstring& subFields,
               std::vector<ComPtr<IRow>>* rows);
  // The sub-fields of the current query definition ("" when there is none).
  std::wstring QueryDefSubFields() const;
  // Deletes the rows of the set that belong to this table; what the rows' IRowEdit calls.
  HRESULT DeleteSet(ISet* rows);
  // A row of the inner table wrapped so that it shows `subFields` only and keeps blobs.
  ComPtr<IRow> Wrap(IRow* inner, const std::wstring& subFields);

 private:
  ~SqliteClassTable() override;
  void* Offered(REFIID riid) override;

  ComPtr<SqliteGeodatabase> geodatabase_;
  ComPtr<SqliteTable> inner_;
  ComPtr<IQueryDef> queryDef_;
};

class SqliteRelationshipClass final
    : public DoubleUnknown<IRelationshipClass, IRelationshipClassImpl2, IDataset> {
 public:
  // The destination is kept; the origin class is opened when asked for.
  SqliteRelationshipClass(SqliteGeodatabase* geodatabase, CatalogRelationship record,
                          SqliteClassTable* destination);

  HRESULT get_IsComposite(VARIANT_BOOL* composite) override;
  HRESULT get_Cardinality(ovixRelCardinality* cardinality) override;
  HRESULT get_OriginClass(IObjectClass** objectClass) override;
  HRESULT get_DestinationClass(IObjectClass** objectClass) override;
  HRESULT get_OriginForeignKey(BSTR* name) override;
  HRESULT get_DestinationForeignKey(BSTR* name) override;
  // The destination rows whose foreign key holds the origin object's key, as the destination's
  // current query definition shows them.
  HRESULT GetObjectsRelatedToObject(IObject* object, ISet** related) override;
  HRESULT GetRelationshipsForObject(IObject*, IEnumRelationship** relationships) override {
    if (relationships) *relationships = nullptr;
    return E_NOTIMPL;
  }
  HRESULT DeleteRelationshipsForObject(IObject*) override { return E_NOTIMPL; }
  // Writes the origin's object ID into the destination's foreign key and stores the destination.
  HRESULT CreateRelationship(IObject* origin, IObject* destination,
                             IRelationship** relationship) override;

  HRESULT GetObjectsRelatedToObjectIds(IFIDSet* ids, ovixRelRole role, VARIANT_BOOL flag,
                                       ICursor** cursor) override;
  HRESULT get_IsAttachmentRelationship(VARIANT_BOOL* attachment) override;

  HRESULT get_Name(BSTR* name) override;
  HRESULT get_FullName(IName** name) override {
    if (name) *name = nullptr;
    return E_NOTIMPL;
  }
  HRESULT get_Type(ovixDatasetType* type) override;
  HRESULT get_Workspace(IWorkspace** workspace) override;
  HRESULT get_Category(BSTR* category) override {
    if (category) *category = nullptr;
    return E_NOTIMPL;
  }
  // Removes the relationship class from the catalog.
  HRESULT Delete() override;

 private:
  ~SqliteRelationshipClass() override = default;
  void* Offered(REFIID riid) override;

  ComPtr<SqliteGeodatabase> geodatabase_;
  CatalogRelationship record_;
  ComPtr<SqliteClassTable> destination_;
};

}  // namespace test_support
