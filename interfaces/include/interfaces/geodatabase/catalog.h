// The item catalog of a geodatabase as dataset creation sees it: data elements that describe a
// dataset before it exists (here a relationship class), the catalog's items and its search service,
// and the workspace services that hand out the catalog and create a relationship class from its
// description under a catalog item.
#pragma once
#include <ids/geodatabase/catalog.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/relationships.h>
#include <interfaces/objects/array.h>
#include <platform/oleauto.h>

// The description of a dataset: its name and its path in the catalog's folder tree.
OVIX_INTERFACE_TYPE IDataElement : IUnknown {
  OVIX_IID(IID_IDataElement);
  virtual HRESULT get_Name(BSTR * name) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT get_CatalogPath(BSTR * path) = 0;
  virtual HRESULT put_CatalogPath(BSTR path) = 0;
};

OVIX_INTERFACE_TYPE IDEDataset : IDataElement {
  OVIX_IID(IID_IDEDataset);
  virtual HRESULT get_DatasetType(ovixDatasetType * type) = 0;
};

// The description of a relationship class: its two classes (by name), labels, cardinality,
// notification, flags and the four key fields (a key not given is null).
OVIX_INTERFACE_TYPE IDERelationshipClass : IDEDataset {
  OVIX_IID(IID_IDERelationshipClass);
  virtual HRESULT get_OriginClassNames(IStringArray * *names) = 0;
  virtual HRESULT putref_OriginClassNames(IStringArray * names) = 0;
  virtual HRESULT get_DestinationClassNames(IStringArray * *names) = 0;
  virtual HRESULT putref_DestinationClassNames(IStringArray * names) = 0;
  virtual HRESULT get_ForwardPathLabel(BSTR * label) = 0;
  virtual HRESULT put_ForwardPathLabel(BSTR label) = 0;
  virtual HRESULT get_BackwardPathLabel(BSTR * label) = 0;
  virtual HRESULT put_BackwardPathLabel(BSTR label) = 0;
  virtual HRESULT get_Cardinality(ovixRelCardinality * cardinality) = 0;
  virtual HRESULT put_Cardinality(ovixRelCardinality cardinality) = 0;
  virtual HRESULT get_Notification(ovixRelNotification * notification) = 0;
  virtual HRESULT put_Notification(ovixRelNotification notification) = 0;
  virtual HRESULT get_IsComposite(VARIANT_BOOL * composite) = 0;
  virtual HRESULT put_IsComposite(VARIANT_BOOL composite) = 0;
  virtual HRESULT get_IsAttributed(VARIANT_BOOL * attributed) = 0;
  virtual HRESULT put_IsAttributed(VARIANT_BOOL attributed) = 0;
  virtual HRESULT get_OriginPrimaryKey(BSTR * key) = 0;
  virtual HRESULT put_OriginPrimaryKey(BSTR key) = 0;
  virtual HRESULT get_OriginForeignKey(BSTR * key) = 0;
  virtual HRESULT put_OriginForeignKey(BSTR key) = 0;
  virtual HRESULT get_DestinationPrimaryKey(BSTR * key) = 0;
  virtual HRESULT put_DestinationPrimaryKey(BSTR key) = 0;
  virtual HRESULT get_DestinationForeignKey(BSTR * key) = 0;
  virtual HRESULT put_DestinationForeignKey(BSTR key) = 0;
};

OVIX_INTERFACE_TYPE IDERelationshipClassEx2 : IDERelationshipClass {
  OVIX_IID(IID_IDERelationshipClassEx2);
  // VARIANT_TRUE for the relationship class that links a table's rows to their attachments.
  virtual HRESULT get_IsAttachmentRelationship(VARIANT_BOOL * attachment) = 0;
  virtual HRESULT put_IsAttachmentRelationship(VARIANT_BOOL attachment) = 0;
};

// One item of the catalog: a folder, a dataset or another entry.
OVIX_INTERFACE_TYPE ICatalogItem : IUnknown {
  OVIX_IID(IID_ICatalogItem);
  virtual HRESULT get_ID(GUID * id) = 0;
  virtual HRESULT get_Name(BSTR * name) = 0;
  // The item's path in the catalog's folder tree.
  virtual HRESULT get_Path(BSTR * path) = 0;
};

OVIX_INTERFACE_TYPE ICatalogSearch : IUnknown {
  OVIX_IID(IID_ICatalogSearch);
  // The folder at the top of the catalog's folder tree.
  virtual HRESULT GetRootFolderItem(ICatalogItem * *item) = 0;
};

// A geodatabase's catalog; its search service answers ICatalogSearch.
OVIX_INTERFACE_TYPE ICatalogDataset : IUnknown { OVIX_IID(IID_ICatalogDataset); };

OVIX_INTERFACE_TYPE IWorkspaceCatalogManagerImpl : IUnknown {
  OVIX_IID(IID_IWorkspaceCatalogManagerImpl);
  // E_INVALIDARG for a null output; S_OK with null when the workspace has no catalog.
  virtual HRESULT get_GeodatabaseCatalog(ICatalogDataset * *catalog) = 0;
};

OVIX_INTERFACE_TYPE ICatalogWorkspaceImpl : IUnknown {
  OVIX_IID(IID_ICatalogWorkspaceImpl);
  // Creates the relationship class that the element describes, named `name`, and records it in the
  // catalog under the item `parentItem`.
  virtual HRESULT CreateRelationshipClassEx(IDERelationshipClassEx2 * element, BSTR name,
                                            VARIANT_BOOL visible, GUID parentItem,
                                            IRelationshipClass * *relationshipClass) = 0;
};
