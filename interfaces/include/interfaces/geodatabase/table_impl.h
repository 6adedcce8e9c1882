// What a class (a table or feature class of any store) offers to its own rows: its schema answers,
// its change set and notifications, its write and remove path, its edit and topology state and its
// validator. Rows store, delete and validate themselves through these.
#pragma once
#include <ids/geodatabase/table_impl.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/indexes.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/objects/set.h>
#include <platform/oleauto.h>

struct IRow;
struct ICursor;
struct IQueryFilter;
struct IObject;
struct IEnumRule;

OVIX_INTERFACE_TYPE IClass : IUnknown {
  OVIX_IID(IID_IClass);
  virtual HRESULT get_Fields(IFields * *fields) = 0;
  virtual HRESULT get_HasOID(VARIANT_BOOL * hasOID) = 0;
  virtual HRESULT get_OIDFieldName(BSTR * name) = 0;
  // The class extension, null when the class has none.
  virtual HRESULT get_Extension(IUnknown * *extension) = 0;
  // Adds an attribute index over the index's fields to the class's store.
  virtual HRESULT AddIndex(IIndex * index) = 0;
};

OVIX_INTERFACE_TYPE IClassImpl : IUnknown {
  OVIX_IID(IID_IClassImpl);
  // -1 when the class has no global-ID field.
  virtual HRESULT get_GlobalIDFieldIndex(LONG * index) = 0;
};

// The class's change set and its messages to related objects while a row is stored.
OVIX_INTERFACE_TYPE ITableRowNotifImpl : IUnknown {
  OVIX_IID(IID_ITableRowNotifImpl);
  // S_FALSE when the row is in the change set already.
  virtual HRESULT AddToChangeSet(IRow * row) = 0;
  virtual HRESULT RemoveFromChangeSet(IRow * row) = 0;
  virtual HRESULT SendCreateNotifications(IRow * row) = 0;
  virtual HRESULT SendChangeNotifications(IRow * row) = 0;
};

OVIX_INTERFACE_TYPE ITableNotifImpl : IUnknown {
  OVIX_IID(IID_ITableNotifImpl);
  virtual HRESULT SendMoveNotifications(IObject * object, ILine * moveVector) = 0;
  virtual HRESULT SendRotateNotifications(IObject * object, IPoint * origin, double angle) = 0;
};

// One row written or removed through the store, the class's own refusals first.
OVIX_INTERFACE_TYPE ITableWriteImpl : IUnknown {
  OVIX_IID(IID_ITableWriteImpl);
  virtual HRESULT WriteRowEx(IRow * row) = 0;
  virtual HRESULT RemoveRowEx(IRow * row) = 0;
};

// Sets of rows deleted, moved or rotated with the class's messages.
OVIX_INTERFACE_TYPE ITableWrite : IUnknown {
  OVIX_IID(IID_ITableWrite);
  virtual HRESULT RemoveDeletedRows(ISet * rows) = 0;
  virtual HRESULT WriteMovedRows(ISet * rows, ILine * moveVector) = 0;
  virtual HRESULT WriteRotatedRows(ISet * rows, IPoint * origin, double angle) = 0;
};

OVIX_INTERFACE_TYPE IDatasetEdit : IUnknown {
  OVIX_IID(IID_IDatasetEdit);
  // VARIANT_TRUE while the dataset is edited in the current edit session.
  virtual HRESULT IsBeingEdited(VARIANT_BOOL * edited) = 0;
};

// A topology that classes take part in. The topology subsystems give it its operations.
OVIX_INTERFACE_TYPE ITopology : IUnknown { OVIX_IID(IID_ITopology); };

// What the system's own code asks of a topology.
OVIX_INTERFACE_TYPE ITopologyImpl : IUnknown {
  OVIX_IID(IID_ITopologyImpl);
  // VARIANT_TRUE while the topology is being validated.
  virtual HRESULT get_IsValidating(VARIANT_BOOL * validating) = 0;
};

OVIX_INTERFACE_TYPE ITopologyClass : IUnknown {
  OVIX_IID(IID_ITopologyClass);
  virtual HRESULT get_IsInTopology(VARIANT_BOOL * inTopology) = 0;
  // Whether the class wants its events while its topology is validated.
  virtual HRESULT get_EventNotificationOnValidate(VARIANT_BOOL * notify) = 0;
  virtual HRESULT get_Topology(ITopology * *topology) = 0;
};

// A feature of a topology answers its class through this.
OVIX_INTERFACE_TYPE ITopologyFeatureImpl : IUnknown {
  OVIX_IID(IID_ITopologyFeatureImpl);
  virtual HRESULT get_Table(IUnknown * *table) = 0;
};

// The class's validator, created on first use.
OVIX_INTERFACE_TYPE IValidationImpl : IUnknown {
  OVIX_IID(IID_IValidationImpl);
  virtual HRESULT ValidateRow(IRow * row, BSTR * message, VARIANT_BOOL * valid) = 0;
  virtual HRESULT ValidateField(IRow * row, BSTR fieldName, BSTR * message,
                                VARIANT_BOOL * valid) = 0;
  virtual HRESULT GetInvalidRulesForRow(IRow * row, IEnumRule * *rules) = 0;
  virtual HRESULT GetInvalidRulesForRowByField(IRow * row, BSTR fieldName, IEnumRule * *rules) = 0;
};

// The subtypes of a class: its subtype field, the subtypes it has, and each field's default value
// and domain for a subtype.
OVIX_INTERFACE_TYPE ISubtypes : IUnknown {
  OVIX_IID(IID_ISubtypes);
  // -1 when the class has no subtype field.
  virtual HRESULT get_SubtypeFieldIndex(LONG * index) = 0;
  // S_OK for a subtype of the class, S_FALSE for an unknown code.
  virtual HRESULT get_SubtypeName(LONG code, BSTR * name) = 0;
  // S_FALSE with a null value when the field has no default for the subtype.
  virtual HRESULT get_DefaultValue(LONG code, BSTR fieldName, VARIANT * value) = 0;
  // S_FALSE with no domain when the field has none for the subtype.
  virtual HRESULT get_Domain(LONG code, BSTR fieldName, IDomain * *domain) = 0;
};

// The workspace's notification context, which set operations on features share.
OVIX_INTERFACE_TYPE IWorkspaceNotification : IUnknown {
  OVIX_IID(IID_IWorkspaceNotification);
  // S_FALSE with the flag 0 when a context exists already; otherwise -1 and a new context.
  virtual HRESULT CreateNotificationContext(ISet * objects, VARIANT_BOOL * created) = 0;
  virtual HRESULT ClearNotificationContext() = 0;
};

// A query over the tables of a workspace: the tables it reads, the columns it fetches and its where
// clause. A table's current query definition narrows the columns its own queries fetch.
OVIX_INTERFACE_TYPE IQueryDef : IUnknown {
  OVIX_IID(IID_IQueryDef);
  virtual HRESULT get_SubFields(BSTR * subFields) = 0;
  virtual HRESULT put_SubFields(BSTR subFields) = 0;
  virtual HRESULT get_Tables(BSTR * tables) = 0;
  virtual HRESULT put_Tables(BSTR tables) = 0;
  virtual HRESULT get_WhereClause(BSTR * whereClause) = 0;
  virtual HRESULT put_WhereClause(BSTR whereClause) = 0;
};

// The table's current query definition.
OVIX_INTERFACE_TYPE ITableImpl : IUnknown {
  OVIX_IID(IID_ITableImpl);
  // The current definition with a reference; null when the table has none.
  virtual HRESULT get_QueryDef(IQueryDef * *queryDef) = 0;
  // Replaces the current definition; null clears it.
  virtual HRESULT putref_QueryDef(IQueryDef * queryDef) = 0;
  // An update cursor of the table's basic path: the store's own update, without the class's
  // editing checks.
  virtual HRESULT UpdateBasic(IQueryFilter * filter, VARIANT_BOOL recycling, ICursor * *cursor) = 0;
};
