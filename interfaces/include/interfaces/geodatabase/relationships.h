// Relationship classes as the objects they relate see them: whether a relationship class is
// composite, its two classes and keys, the objects related to an object, and the messages that a
// relationship class passes to the objects related to one that changed, moved or rotated.
#pragma once
#include <ids/geodatabase.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/objects/set.h>
#include <platform/oleauto.h>

struct IRelationship;
struct IEnumRelationship;

enum ovixRelCardinality : int32_t {
  ovixRelCardinalityOneToOne = 1,
  ovixRelCardinalityOneToMany = 2,
  ovixRelCardinalityManyToMany = 3,
};

OVIX_INTERFACE_TYPE IRelationshipClass : IUnknown {
  OVIX_IID(IID_IRelationshipClass);
  virtual HRESULT get_IsComposite(VARIANT_BOOL* composite) = 0;
  virtual HRESULT get_Cardinality(ovixRelCardinality* cardinality) = 0;
  virtual HRESULT get_OriginClass(IObjectClass** objectClass) = 0;
  virtual HRESULT get_DestinationClass(IObjectClass** objectClass) = 0;
  virtual HRESULT get_OriginForeignKey(BSTR* name) = 0;
  virtual HRESULT get_DestinationForeignKey(BSTR* name) = 0;
  // A new set of the objects of the other class related to the object.
  virtual HRESULT GetObjectsRelatedToObject(IObject* object, ISet** related) = 0;
  virtual HRESULT GetRelationshipsForObject(IObject* object, IEnumRelationship** relationships) = 0;
  // S_FALSE when the object has none.
  virtual HRESULT DeleteRelationshipsForObject(IObject* object) = 0;
  virtual HRESULT CreateRelationship(IObject* origin, IObject* destination, IRelationship** relationship) = 0;
};

// Messages to an object from the objects related to it.
OVIX_INTERFACE_TYPE IRelatedObjectEvents : IUnknown {
  OVIX_IID(IID_IRelatedObjectEvents);
  virtual HRESULT RelatedObjectChanged(IRelationshipClass* relationshipClass, IObject* changed) = 0;
  virtual HRESULT RelatedObjectMoved(IRelationshipClass* relationshipClass, IObject* moved, ILine* moveVector) = 0;
  virtual HRESULT RelatedObjectSetMoved(IRelationshipClass* relationshipClass, ISet* moved, ISet* others,
                                        ILine* moveVector) = 0;
  virtual HRESULT RelatedObjectRotated(IRelationshipClass* relationshipClass, IObject* rotated, IPoint* origin,
                                       double angle) = 0;
  virtual HRESULT RelatedObjectSetRotated(IRelationshipClass* relationshipClass, ISet* rotated, ISet* others,
                                          IPoint* origin, double angle) = 0;
};
