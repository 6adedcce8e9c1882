// The generic row object handed out as a table row, an object of an object class or a feature. Its
// state, fixed at construction, decides which of the three it answers as and which class
// identifier it reports. It holds no data of its own beyond what its table gives it: the table sets
// it up with a field set and a value buffer and fills the slots; the row reads and changes the
// slots, tracks what changed, and stores, deletes and validates itself through its table.
#pragma once
#include <interfaces/geodatabase/feature_draw.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/features.h>
#include <interfaces/geodatabase/relationships.h>
#include <interfaces/geodatabase/row_buffer.h>
#include <interfaces/geodatabase/rows.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>

#include <functional>
#include <memory>
#include <vector>

#include <framework/unknown.h>

struct ITableNotifImpl;
struct ITableWrite;
struct ITransform2D;
struct ITableRowNotifImpl;
struct IWorkspaceNotification;

namespace recordkit {

class Feature : public framework::Unknown,
                public IFeature,
                public IRowCompare,
                public IRowSetup,
                public IRowBufferImpl,
                public IFeatureSetup,
                public IRowImpl,
                public IRowEvents,
                public IFeatureEdit2,
                public IValidate,
                public IRowSubtypes,
                public IRowStatusImpl,
                public IRowChanges,
                public IRowChangesImpl,
                public IFeatureBuffer,
                public IFeatureBufferImpl,
                public IFeatureEvents,
                public IFeatureChanges,
                public IFeatureChangesImpl,
                public IFeatureDraw,
                public IFeatureEditImpl,
                public IFeatureSimplify2,
                public IFeatureProject,
                public IRelatedObjectEvents {
 public:
  // The generic factory builds it from the outer unknown alone; the row-object factories pass the
  // state.
  explicit Feature(IUnknown* outer, ovixObjectState state = ovixObjectStateFeature);
  ~Feature() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"Feature"; }
  const wchar_t* GetProgID() override { return L"\"ovix.Feature\""; }
  HRESULT GetCLSID(CLSID* clsid) override;

  ovixObjectState State() const { return state_; }

  // IRowBuffer, IRow, IObject, IFeature
  HRESULT get_Value(LONG index, VARIANT* value) override;
  HRESULT put_Value(LONG index, VARIANT value) override;
  HRESULT get_Fields(IFields** fields) override;
  HRESULT get_HasOID(VARIANT_BOOL* hasOID) override;
  HRESULT get_OID(LONG* oid) override;
  HRESULT get_Table(ITable** table) override;
  HRESULT Store() override;
  HRESULT Delete() override;
  HRESULT get_Class(IObjectClass** objectClass) override;
  HRESULT get_ShapeCopy(IGeometry** shape) override;
  HRESULT get_Shape(IGeometry** shape) override;
  HRESULT putref_Shape(IGeometry* shape) override;
  HRESULT get_Extent(IEnvelope** extent) override;
  HRESULT get_FeatureType(ovixFeatureType* type) override;

  // IRowCompare
  HRESULT get_IsEqual(IRow* other, VARIANT_BOOL* equal) override;

  // IRowSetup
  HRESULT SetupRow(ITable* table, LONG oidFieldIndex, IMemoryBlobStream* valueBuffer,
                   IFields* fields) override;
  HRESULT ReleaseValues() override;
  HRESULT get_FieldSet(IFields** fields) override;
  HRESULT QueryValueBuffer(IMemoryBlobStream* stream) override;
  HRESULT get_IsDeleted(VARIANT_BOOL* deleted) override;
  HRESULT put_IsNew(VARIANT_BOOL isNew) override;
  HRESULT put_IsRecycling(VARIANT_BOOL recycling) override;
  HRESULT get_IsRecycling(VARIANT_BOOL* recycling) override;

  // IRowBufferImpl
  HRESULT SetValue(LONG index, VARIANT value) override;
  HRESULT SetOIDValue(LONG oid) override;
  HRESULT SetGlobalIDValue(BSTR globalID) override;
  HRESULT SetGlobalIDValue2(LONG index, BSTR globalID) override;

  // IFeatureSetup
  HRESULT SetupFeature(LONG shapeFieldIndex, VARIANT_BOOL flag) override;

  // IRowImpl
  HRESULT get_IsNew(VARIANT_BOOL* isNew) override;
  HRESULT MarkAsWritten() override;
  HRESULT WriteNewRow() override;
  HRESULT WriteChangedRow() override;
  HRESULT WriteMovedRow(ILine* moveVector) override;
  HRESULT WriteRotatedRow(IPoint* origin, double angle) override;
  HRESULT RemoveDeletedRow() override;
  HRESULT Write() override;
  HRESULT Remove() override;
  HRESULT CreateNotificationContext(ISet* objects, VARIANT_BOOL* created) override;
  HRESULT ClearNotificationContext() override;
  HRESULT MarkAsDeleted() override;
  HRESULT WriteChangedRowEx(VARIANT_BOOL skipEvents) override;
  HRESULT get_IsEqualEx(IRow* other, VARIANT_BOOL* equal) override;

  // IRowEvents: the points where an aggregating outer object adds behaviour.
  HRESULT OnChanged() override { return S_OK; }
  HRESULT OnDelete() override { return S_OK; }
  HRESULT OnInitialize() override { return S_OK; }
  HRESULT OnNew() override { return S_OK; }
  HRESULT OnValidate() override { return S_OK; }

  // IRowEdit, IFeatureEdit, IFeatureEdit2
  HRESULT DeleteSet(ISet* rows) override;
  HRESULT BeginMoveSet(ISet* features, IPoint* start, IDisplayFeedback** feedback) override;
  HRESULT MoveSet(ISet* features, ILine* moveVector) override;
  HRESULT RotateSet(ISet* features, IPoint* origin, double angle) override;
  HRESULT Split(IGeometry* splitter, ISet** pieces) override;
  HRESULT SplitAttributes(IFeature* other) override;
  HRESULT SplitWithUpdate(IGeometry* splitter, ISet** pieces) override;

  // IRowSubtypes
  HRESULT get_SubtypeCode(LONG* code) override;
  HRESULT put_SubtypeCode(LONG code) override;
  HRESULT InitDefaultValues() override;

  // IValidate
  HRESULT GetInvalidFields(IFields** fields) override;
  HRESULT GetInvalidRules(IEnumRule** rules) override;
  HRESULT GetInvalidRulesByField(BSTR fieldName, IEnumRule** rules) override;
  HRESULT Validate(BSTR* message, VARIANT_BOOL* valid) override;

  // IRowStatusImpl
  HRESULT put_FieldValueStatus(LONG index, ovixFieldValueStatus status) override;
  HRESULT get_FieldValueStatus(LONG index, ovixFieldValueStatus* status) override;
  HRESULT ResetFieldValueStatus() override;

  // IRowChanges, IRowChangesImpl
  HRESULT get_ValueChanged(LONG index, VARIANT_BOOL* changed) override;
  HRESULT get_OriginalValue(LONG index, VARIANT* value) override;
  HRESULT put_ValueChanged(LONG index, VARIANT_BOOL changed) override;
  HRESULT put_ValuesChanged(VARIANT_BOOL changed) override;

  // IFeatureBufferImpl
  HRESULT SetShape(IGeometry* shape) override;
  HRESULT get_ShapeFieldIndex(LONG* index) override;

  // IFeatureEvents: hooks of aggregating features.
  HRESULT InitShape() override { return S_OK; }
  HRESULT OnSplit() override { return S_OK; }
  HRESULT OnMerge() override { return S_OK; }

  // IFeatureChanges, IFeatureChangesImpl
  HRESULT get_ShapeChanged(VARIANT_BOOL* changed) override;
  HRESULT get_OriginalShape(IGeometry** shape) override;
  HRESULT put_ShapeChanged(VARIANT_BOOL changed) override;
  HRESULT QueryOriginalEnvelope(WKSEnvelope* envelope) override;
  HRESULT SetOriginalEnvelope(WKSEnvelope* envelope) override;

  // IFeatureDraw
  HRESULT Draw(ovixDrawPhase phase, IDisplay* display, ISymbol* symbol,
               VARIANT_BOOL symbolInstalled, IGeometry* geometry, ovixDrawStyle style) override;
  HRESULT putref_InvalidArea(IInvalidArea* area) override;
  HRESULT get_InvalidArea(IInvalidArea** area) override;

  // IFeatureEditImpl
  HRESULT SetSpatialReference() override;
  HRESULT SetSpatialReferenceGeometry(IGeometry* geometry) override;
  HRESULT SetSpatialReferenceToSpecified(IGeometry* geometry,
                                         ISpatialReference* reference) override;
  HRESULT SetSpatialReferenceSet(ISet* features) override;
  HRESULT VerifySpatialReference(VARIANT_BOOL* verified) override;
  HRESULT VerifySpatialReferenceSet(ISet* features, VARIANT_BOOL* verified) override;
  HRESULT VerifySpatialReferenceGeometry(IGeometry* geometry, VARIANT_BOOL* verified) override;
  HRESULT InitGeometryUpdate(ISet* features, VARIANT_BOOL* created) override;
  HRESULT InitGeometryUpdateSetSpatialReference(ISet* features, VARIANT_BOOL* created) override;
  HRESULT UpdateGeometryAttributes(IGeometry* geometry) override;
  HRESULT FinishMove(ISet* rest, ILine* moveVector, VARIANT_BOOL created) override;
  HRESULT FinishRotate(ISet* rest, IPoint* origin, double angle, VARIANT_BOOL created) override;
  HRESULT ApportionAttributes(IGeometry* piece, IRowBuffer* target) override;
  HRESULT ApportionAttributesEx(IGeometry* piece, double wholeMeasure, IRowBuffer* target) override;
  HRESULT CacheAndDeleteRelationships(ISet** infos) override;
  HRESULT ReestablishRelationships(ISet* pieces, ISet* infos) override;

  // IFeatureSimplify, IFeatureSimplify2, IFeatureProject
  HRESULT SimplifyGeometry(IGeometry* geometry) override;
  HRESULT get_IsSimpleGeometry(IGeometry* geometry, ovixNonSimpleReasonEnum* reason,
                               VARIANT_BOOL* simple) override;
  HRESULT Project(ISpatialReference* reference) override;

  // IRelatedObjectEvents: a feature that is a composite part follows its origin.
  HRESULT RelatedObjectChanged(IRelationshipClass* relationshipClass, IObject* changed) override;
  HRESULT RelatedObjectMoved(IRelationshipClass* relationshipClass, IObject* moved,
                             ILine* moveVector) override;
  HRESULT RelatedObjectSetMoved(IRelationshipClass* relationshipClass, ISet* moved, ISet* others,
                                ILine* moveVector) override;
  HRESULT RelatedObjectRotated(IRelationshipClass* relationshipClass, IObject* rotated,
                               IPoint* origin, double angle) override;
  HRESULT RelatedObjectSetRotated(IRelationshipClass* relationshipClass, ISet* rotated,
                                  ISet* others, IPoint* origin, double angle) override;

  // Closes the notification context a geometry update opened, when it opened one.
  virtual HRESULT AbortGeometryUpdate(VARIANT_BOOL created);
  // Whether the geometry may become this feature's shape: its type fits the class's shape type
  // and its Z values fit the shape field. The codes carry no error information.
  HRESULT IsValidGeometry(IGeometry* geometry);
  // A Z-aware polyline with vertical segments is refused (GDB_E_Z_POLYLINE_NEEDS_NEWER_RELEASE) by
  // a geodatabase below release 2.4, whose stores cannot hold such segments.
  HRESULT CheckZPolylineRelease(IGeometry* geometry);
  // Gives the geometry the shape field's M awareness and snaps its measures.
  HRESULT AdjustMAwarenessAndSnap(IGeometry* geometry);
  // The geometry's own change marker.
  virtual HRESULT GetShapeChanged(VARIANT_BOOL* changed);

  // Moves or rotates a copy of each member's shape and stores it through the member's putref_Shape.
  virtual HRESULT MoveGeometry(ISet* rows, ILine* moveVector);
  virtual HRESULT RotateGeometry(ISet* rows, IPoint* origin, double angle);

  // The cutting of the feature's own shape: a polyline at a point, a polygon along a polyline.
  // Each piece becomes a new feature of the class, apportioned and stored, or, for the last piece
  // when the source is kept, the feature's own shape. S_FALSE when nothing was cut.
  virtual HRESULT SplitPolyline(IGeometry* point, bool deleteSource, ISet** pieces);
  virtual HRESULT SplitPolygon(IGeometry* polyline, bool deleteSource, ISet** pieces);

  // Copies this row's plain attributes into another buffer: every field but the object ID, the
  // shape and the class's area and length fields. S_FALSE without a feature class.
  HRESULT CopyAttributes(IRowBuffer* target);

  // The members of a set that belong to this row's table and are not deleted, in a new set;
  // with `takeOut` every member of this table is also taken out of the given set.
  HRESULT ExtractRowsForThisClass(ISet* rows, ISet** result, bool takeOut);

 private:
  struct VariantDeleter {
    void operator()(VARIANT* v) const;
  };
  using SavedValue = std::unique_ptr<VARIANT, VariantDeleter>;

  // The value slot of a field, or null when the index is out of range or the field has no slot.
  tagFieldValue* Slot(LONG index) const;
  bool InRange(LONG index) const { return index >= 0 && index < fieldCount_; }
  // Saves the slot's value from before its first change.
  HRESULT CopyOriginalValue(LONG index);
  void ReleaseOriginalValues();
  // Empties every slot and frees the buffer.
  void FreeValueBuffer();
  // " (class name: <table>, oid: <oid>)" when the table is a dataset and the row has an object ID.
  BString ClassAndOidText();
  // The row as the table sees it: the IRow of the controlling unknown.
  ComPtr<IRow> OuterRow();
  // The table as I, or empty.
  template <class I>
  ComPtr<I> TableAs() const {
    ComPtr<I> out;
    if (table_) table_->QueryInterface(IidOf<I>(), out.put_void());
    return out;
  }
  // The hooks of the controlling unknown; GDB_E_NO_ROW_EVENTS chained when it has none.
  HRESULT OuterEvents(ComPtr<IRowEvents>* events);
  // The shape held in the shape slot, or null.
  ComPtr<IGeometry> CurrentShape() const;
  // The class's spatial reference (null when it has none); failures of the table are returned.
  HRESULT ClassSpatialReference(ComPtr<ISpatialReference>* reference);
  // The shape field's geometry definition, or empty.
  ComPtr<IGeometryDef> ShapeGeometryDef();
  // Fills the empty original envelope from the geometry, always in the class's spatial reference.
  void CaptureOriginalEnvelope(IGeometry* geometry);
  bool OriginalEnvelopeEmpty() const { return originalEnvelope_.XMin > originalEnvelope_.XMax; }

  // The change-set bracket of a write: `steps` (events and notifications) run while the row is in
  // its table's change set; it leaves the set again (unless it was there before), and on success
  // the row is written and marked as written.
  HRESULT WriteThroughChangeSet(const std::function<HRESULT(ITableRowNotifImpl*, IRow*)>& steps);
  // A moved or rotated row written alone: its change hook and the class's notification `notify`
  // while it is in the change set, then the write.
  HRESULT WriteTransformedRow(const std::function<HRESULT(ITableNotifImpl*, IObject*)>& notify);
  // The frame of MoveSet and RotateSet: the notification context, this class's members taken out,
  // transformed and written by the table, then the rest handed on by `finish`.
  HRESULT TransformSet(ISet* features, const std::function<HRESULT(ISet*)>& transform,
                       const std::function<HRESULT(ITableWrite*, ISet*)>& write,
                       const std::function<HRESULT(VARIANT_BOOL)>& finish);
  // Hands the rest of a set to a member of each other class in turn (`step` on its IFeatureEdit),
  // then closes the notification context when this feature opened it. Any failure is E_FAIL.
  HRESULT FinishSet(ISet* rest, const std::function<HRESULT(IFeatureEdit*)>& step,
                    VARIANT_BOOL created);
  // Each member's shape copy transformed by `transform` and stored back; the class's invalid area
  // gets the copy before the transformation and after it, or, with `markAfterStore`, once it is
  // stored.
  HRESULT TransformShapes(ISet* rows, const std::function<HRESULT(ITransform2D*)>& transform,
                          bool markAfterStore);
  // Split and SplitWithUpdate: checks that the split can be made before the relationships are
  // cached and deleted, cuts, brings the shape into the class's reference and re-creates them.
  HRESULT SplitFeature(IGeometry* splitter, bool deleteSource, ISet** pieces);
  // A new feature of this feature's class, not yet stored.
  HRESULT CreateSibling(ComPtr<IFeature>* feature);
  // The piece as a new feature: shaped (a polygon piece's Z values made simple when they are
  // refused as not simple; a line piece's refusal is returned), apportioned, stored and added to
  // the set.
  HRESULT StorePiece(IGeometry* piece, ISet* pieces, bool polygonPiece);
  // True when this feature is a part of the relationship class's composite: the class is composite
  // and this feature's class is its destination class.
  bool IsCompositePart(IRelationshipClass* relationshipClass);
  // Moves or rotates this feature alone (`step` on a set of it), unless the set operation under way
  // on this thread has moved it already, which bounds the messages of cyclic composites.
  HRESULT FollowOrigin(const std::function<HRESULT(IFeatureEdit*, ISet*)>& step);
  // True when this feature is a composite part following under a set operation already under way.
  bool AlreadyTransformed();
  // True when the table is in a topology that is validating and the class wants no events then.
  bool TopologyIsValidatingQuietly();
  // The workspace's notification interface; E_FAIL without a table or workspace, S_FALSE when the
  // workspace has none.
  HRESULT WorkspaceNotification(ComPtr<IWorkspaceNotification>* notification);

  WKSEnvelope originalEnvelope_;
  ComPtr<ITable> table_;
  const ovixObjectState state_;
  bool isRecycling_ = false;
  tagFieldValue* values_ = nullptr;
  // Slots the buffer has room for, from the size its stream gave; map entries past it have no slot.
  size_t slotCapacity_ = 0;
  LONG fieldCount_ = 0;
  ComPtr<IFields> fields_;
  const LONG* fieldMap_ = nullptr;
  const ULONG* fieldTypes_ = nullptr;
  std::vector<SavedValue> originalValues_;
  IUnknown** shapeValue_ = nullptr;
  LONG shapeFieldIndex_ = -1;
  bool isDeleted_ = false;
  bool isNew_ = false;
  LONG oidFieldIndex_ = -1;
  tagFieldValue* oidValue_ = nullptr;
};

}  // namespace recordkit
