// InMemoryWorkspaceBase: the base of in-memory workspaces, whose tables and feature classes live in
// process memory. It carries the workspace's identity (name, unique name, browse name, connection
// properties "CLSID" and "DATABASE", factory), keeps the registry through which its classes are
// found by name (without regard to case), lists them, and answers the workspace interfaces of a
// store without files, SQL statements, feature datasets or relationship classes.
//
// The base keeps no reference count. The outside subclass supplies IUnknown, the category, the
// creation of tables and feature classes (each registered under its own name with RegisterTable)
// and the workspace events. The registry holds a reference on each class and each class one on
// the workspace: both live until the classes are deleted (the workspace's IDataset::Delete deletes
// them all and leaves the factory's cache).
#pragma once
#include <string>

#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/in_memory.h>
#include <interfaces/geodatabase/names.h>
#include <interfaces/geodatabase/order_by_sources.h>
#include <interfaces/geodatabase/sql_syntax.h>
#include <interfaces/geodatabase/workspace_factory.h>
#include <interfaces/geodatabase/workspace_properties.h>
#include <interfaces/geodatabase/workspace_release.h>
#include <interfaces/geodatabase/workspaces.h>
#include <interfaces/objects/property_set.h>
#include <platform/api.h>
#include <platform/com_ptr.h>

#include <framework/dynamic_hash.h>

namespace geostore {

class OVIX_EXPORT InMemoryWorkspaceBase : public IWorkspace,
                                          public IWorkspaceConnection,
                                          public IFeatureWorkspace,
                                          public IFeatureWorkspaceImpl,
                                          public IGeodatabaseRelease,
                                          public IWorkspaceEventsImpl,
                                          public IDataset,
                                          public IWorkspaceEdit,
                                          public ISQLSyntax,
                                          public IWorkspaceProperties {
 public:
  InMemoryWorkspaceBase();
  virtual ~InMemoryWorkspaceBase();
  InMemoryWorkspaceBase(const InMemoryWorkspaceBase&) = delete;
  InMemoryWorkspaceBase& operator=(const InMemoryWorkspaceBase&) = delete;

  // Gives a new workspace its identity: the unique name (the factory's cache key), the plain name
  // and the factory.
  virtual HRESULT Create(BSTR uniqueName, BSTR name, IWorkspaceFactory* factory);

  // IWorkspace
  HRESULT get_ConnectionProperties(IPropertySet** properties) override;
  HRESULT get_WorkspaceFactory(IWorkspaceFactory** factory) override;
  HRESULT get_PathName(BSTR* path) override;
  HRESULT get_Type(ovixWorkspaceType* type) override;
  HRESULT IsDirectory(VARIANT_BOOL* directory) override;
  HRESULT ExecuteSQL(BSTR statement) override;
  // The registered datasets of a type (1 all, 3 and 5 the feature classes, 10 all), and their
  // names, as enumerators of a snapshot.
  virtual HRESULT get_Datasets(ovixDatasetType type, IEnumDataset** datasets);
  virtual HRESULT get_DatasetNames(ovixDatasetType type, IEnumDatasetName** names);
  virtual HRESULT IsDirty();

  // IWorkspaceConnection
  HRESULT put_PathName(BSTR path) override;
  HRESULT IsConnectedAs(IPropertySet* properties, VARIANT_BOOL* connected) override;
  // Holds a clone of the set, never the caller's own.
  virtual HRESULT put_ConnectionProperties(IPropertySet* properties);
  virtual HRESULT putref_WorkspaceFactory(IWorkspaceFactory* factory);

  // IFeatureWorkspace (CreateTable and CreateFeatureClass are the subclass's)
  HRESULT OpenTable(BSTR name, ITable** table) override;
  HRESULT OpenFeatureClass(BSTR name, IFeatureClass** featureClass) override;
  HRESULT OpenFeatureDataset(BSTR name, IFeatureDataset** dataset) override;
  // Drops the named table from the registry without deleting it.
  virtual HRESULT DeleteByName(IDatasetName* name);
  virtual HRESULT CanDelete(IName* name, VARIANT_BOOL* canDelete);

  // IFeatureWorkspaceImpl
  HRESULT get_TableNames(IDatasetName* container, IEnumDatasetName** names) override;
  HRESULT get_FeatureClassNames(IDatasetName* container, IEnumDatasetName** names) override;
  HRESULT get_RelationshipClassNames(IDatasetName* container, IEnumDatasetName** names) override;
  HRESULT get_GeometricNetworkNames(IDatasetName* container, IEnumDatasetName** names) override;
  HRESULT FindTable(BSTR name, ITable** table) override;
  HRESULT RegisterTable(BSTR name, ITable* table) override;
  HRESULT UnregisterTable(BSTR name) override;

  // IGeodatabaseRelease
  HRESULT get_MajorVersion(LONG* major) override;
  HRESULT get_MinorVersion(LONG* minor) override;
  HRESULT get_BugfixVersion(LONG* bugfix) override;

  // IDataset (get_Category is the subclass's)
  HRESULT get_Name(BSTR* name) override;
  HRESULT get_FullName(IName** name) override;
  HRESULT get_Type(ovixDatasetType* type) override;
  HRESULT get_Workspace(IWorkspace** workspace) override;
  HRESULT Delete() override;
  virtual HRESULT get_BrowseName(BSTR* name);
  virtual HRESULT put_BrowseName(BSTR name);

  // IWorkspaceEdit
  HRESULT IsBeingEdited(VARIANT_BOOL* beingEdited) override;

  // ISQLSyntax: function names, special characters, the case rules and the keywords are the SQL
  // parser's (the keywords in the reverse of its order).
  HRESULT ParseColumnName(BSTR fullName, BSTR* database, BSTR* owner, BSTR* table,
                          BSTR* column) override;
  HRESULT GetKeywords(IEnumBSTR** keywords) override;
  HRESULT GetInvalidCharacters(BSTR* characters) override;
  HRESULT GetInvalidStartingCharacters(BSTR* characters) override;
  HRESULT GetFunctionName(LONG function, BSTR* name) override;
  HRESULT GetSpecialCharacter(LONG character, BSTR* text) override;
  HRESULT GetStringComparisonCase(VARIANT_BOOL* caseSensitive) override;
  virtual HRESULT QualifyTableName(BSTR database, BSTR owner, BSTR table, BSTR* qualified);
  virtual HRESULT QualifyColumnName(BSTR table, BSTR column, BSTR* qualified);
  virtual HRESULT ParseTableName(BSTR fullName, BSTR* database, BSTR* owner, BSTR* table);
  // The parser's masks of the predicates and of the clauses it accepts, and whether it compares
  // plain and delimited names with case.
  virtual HRESULT GetSupportedPredicates(LONG* predicates);
  virtual HRESULT GetSupportedClauses(LONG* clauses);
  virtual HRESULT GetIdentifierCase(VARIANT_BOOL* caseSensitive);
  virtual HRESULT GetDelimitedIdentifierCase(VARIANT_BOOL* caseSensitive);

  // IWorkspaceProperties
  HRESULT get_Property(ovixWorkspacePropertyGroupType group, LONG property,
                       IWorkspaceProperty** value) override;

  int32_t RegisteredCount() const { return registry_.Count(); }

 protected:
  // The registered tables in registry order (no references taken).
  std::vector<ITable*> RegisteredTables() const;

  ComPtr<IPropertySet> m_connectionProperties;
  ComPtr<IWorkspaceFactory> m_factory;
  std::wstring m_name;
  std::wstring m_browseName;
  std::wstring m_uniqueName;
  bool m_foreignFactory = true;
  bool m_isEditing = false;
  bool m_isDirty = false;

 private:
  using Registry =
      framework::ovixSystem::DynamicHash<std::wstring, const std::wstring&, ITable*, ITable*>;
  Registry registry_{127};
};

}  // namespace geostore
