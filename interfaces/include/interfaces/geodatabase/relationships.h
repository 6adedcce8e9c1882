// Relationship classes as the objects they relate see them: whether a relationship class is
// composite, its two classes and keys, the objects related to an object, and the messages that a
// relationship class passes to the objects related to one that changed, moved or rotated.
#pragma once
#include <ids/geodatabase/relationships.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/objects/set.h>
#include <platform/oleauto.h>

struct IRelationship;
struct IEnumRelationship;

// The side a class takes in a relationship class.
enum ovixRelRole : int32_t {
  ovixRelRoleAny = 1,
  ovixRelRoleOrigin = 2,
  ovixRelRoleDestination = 3,
};

enum ovixRelCardinality : int32_t {
  ovixRelCardinalityOneToOne = 1,
  ovixRelCardinalityOneToMany = 2,
  ovixRelCardinalityManyToMany = 3,
};

OVIX_INTERFACE_TYPE IRelationshipClass : IUnknown {
  OVIX_IID(IID_IRelationshipClass);
  virtual HRESULT get_IsComposite(VARIANT_BOOL * composite) = 0;
  virtual HRESULT get_Cardinality(ovixRelCardinality * cardinality) = 0;
  virtual HRESULT get_OriginClass(IObjectClass * *objectClass) = 0;
  virtual HRESULT get_DestinationClass(IObjectClass * *objectClass) = 0;
  virtual HRESULT get_OriginForeignKey(BSTR * name) = 0;
  virtual HRESULT get_DestinationForeignKey(BSTR * name) = 0;
  // A new set of the objects of the other class related to the object.
  virtual HRESULT GetObjectsRelatedToObject(IObject * object, ISet * *related) = 0;
  virtual HRESULT GetRelationshipsForObject(IObject * object,
                                            IEnumRelationship * *relationships) = 0;
  // S_FALSE when the object has none.
  virtual HRESULT DeleteRelationshipsForObject(IObject * object) = 0;
  virtual HRESULT CreateRelationship(IObject * origin, IObject * destination,
                                     IRelationship * *relationship) = 0;
};

OVIX_INTERFACE_TYPE IEnumRelationshipClass : IUnknown {
  OVIX_IID(IID_IEnumRelationshipClass);
  // S_FALSE and null past the last class.
  virtual HRESULT Next(IRelationshipClass * *relationshipClass) = 0;
  virtual HRESULT Reset() = 0;
};

// One relationship: the pair of objects it relates. A relationship of an attributed relationship
// class is also a row of its relationship table (IRow, IRowBuffer).
OVIX_INTERFACE_TYPE IRelationship : IUnknown {
  OVIX_IID(IID_IRelationship);
  virtual HRESULT get_RelationshipClass(IRelationshipClass * *relationshipClass) = 0;
  virtual HRESULT get_OriginObject(IObject * *object) = 0;
  virtual HRESULT get_DestinationObject(IObject * *object) = 0;
};

OVIX_INTERFACE_TYPE IEnumRelationship : IUnknown {
  OVIX_IID(IID_IEnumRelationship);
  // S_FALSE and null past the last relationship.
  virtual HRESULT Next(IRelationship * *relationship) = 0;
  virtual HRESULT Reset() = 0;
};

// What becomes of a split feature's relationships of one relationship class.
enum ovixRelationshipSplitPolicy : int32_t {
  ovixRSPDefault = 1,   // as ovixRSPLargest
  ovixRSPLargest = 2,   // re-created on the largest piece
  ovixRSPSmallest = 3,  // re-created on the smallest piece
  ovixRSPAll = 4,       // on the largest piece, and on every piece when the cardinality allows
  ovixRSPDelete = 5,    // deleted and not re-created
  ovixRSPPreserve = 6,  // left on the split feature
};

// One relationship of a feature kept across its split: the relationship class, the object on the
// other side, the feature's side, the policy and the attribute values of an attributed one.
OVIX_INTERFACE_TYPE IFeatureRelationshipInfo : IUnknown {
  OVIX_IID(IID_IFeatureRelationshipInfo);
  virtual HRESULT get_RelationshipClass(IRelationshipClass * *relationshipClass) = 0;
  virtual HRESULT putref_RelationshipClass(IRelationshipClass * relationshipClass) = 0;
  virtual HRESULT get_RelatedObject(IObject * *object) = 0;
  virtual HRESULT putref_RelatedObject(IObject * object) = 0;
  virtual HRESULT get_Origin(VARIANT_BOOL * origin) = 0;
  virtual HRESULT put_Origin(VARIANT_BOOL origin) = 0;
  virtual HRESULT get_SplitPolicy(ovixRelationshipSplitPolicy * policy) = 0;
  virtual HRESULT put_SplitPolicy(ovixRelationshipSplitPolicy policy) = 0;
  virtual HRESULT get_Attributes(IRowBuffer * *attributes) = 0;
  virtual HRESULT put_Attributes(IRowBuffer * attributes) = 0;
};

// A class extension that decides itself what becomes of the relationships of a split feature.
OVIX_INTERFACE_TYPE IFeatureClassEdit : IUnknown {
  OVIX_IID(IID_IFeatureClassEdit);
  // VARIANT_TRUE when the extension gives the split policies of the class's relationship classes.
  virtual HRESULT HasCustomSplitPolicyForRelationship(VARIANT_BOOL * hasCustomPolicy) = 0;
  // The policy for the relationships of the relationship class, given an object related to the
  // split feature through it.
  virtual HRESULT get_CustomSplitPolicyForRelationship(IRow * related,
                                                       IRelationshipClass * relationshipClass,
                                                       ovixRelationshipSplitPolicy * policy) = 0;
};

// Messages to an object from the objects related to it.
OVIX_INTERFACE_TYPE IRelatedObjectEvents : IUnknown {
  OVIX_IID(IID_IRelatedObjectEvents);
  virtual HRESULT RelatedObjectChanged(IRelationshipClass * relationshipClass,
                                       IObject * changed) = 0;
  virtual HRESULT RelatedObjectMoved(IRelationshipClass * relationshipClass, IObject * moved,
                                     ILine * moveVector) = 0;
  virtual HRESULT RelatedObjectSetMoved(IRelationshipClass * relationshipClass, ISet * moved,
                                        ISet * others, ILine * moveVector) = 0;
  virtual HRESULT RelatedObjectRotated(IRelationshipClass * relationshipClass, IObject * rotated,
                                       IPoint * origin, double angle) = 0;
  virtual HRESULT RelatedObjectSetRotated(IRelationshipClass * relationshipClass, ISet * rotated,
                                          ISet * others, IPoint * origin, double angle) = 0;
};

struct ICursor;
struct IFIDSet;

// How a relationship class tells the objects on the other side that one of its objects changed.
enum ovixRelNotification : int32_t {
  ovixRelNotificationNone = 1,
  ovixRelNotificationForward = 2,
  ovixRelNotificationBackward = 3,
  ovixRelNotificationBoth = 4,
};

OVIX_INTERFACE_TYPE IRelationshipClassImpl2 : IUnknown {
  OVIX_IID(IID_IRelationshipClassImpl2);
  // A cursor over the objects related to the objects of those IDs, which play `role`; an empty
  // cursor for an empty set.
  virtual HRESULT GetObjectsRelatedToObjectIds(IFIDSet * ids, ovixRelRole role, VARIANT_BOOL flag,
                                               ICursor * *cursor) = 0;
  // VARIANT_TRUE for the relationship class that links a table's rows to their attachments.
  virtual HRESULT get_IsAttachmentRelationship(VARIANT_BOOL * attachment) = 0;
};
