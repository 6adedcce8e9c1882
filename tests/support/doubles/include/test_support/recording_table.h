// A table double for the contract of rows with their class: it answers the class-side interfaces
// that a row stores, deletes, moves and validates itself through, logs every hook in the order it
// is called, and answers as a class would: it keeps a change set (S_FALSE for a row already in
// it), keeps the values of the rows written to it by object ID and forgets removed rows. Any hook
// can be made to fail, and its schema answers (name, object-ID field, global-ID field, editing and
// topology state, the fields that fail validation) are set by the test.
//
// It also sets rows up as a store's table would: NewRow creates the row object by class
// identifier, gives it a zero-filled value buffer with one slot per field that has one, each
// slot's type preset from the field types, and marks it new with the next object ID.
//
// As a feature class it answers its shape type (its geometry field's), its feature type and its
// invalid area, and makes features through CreateRow; as an object class it walks the
// relationship classes the test lists and answers the extension the test gives.
#pragma once
#include <ids/geodatabase/workspaces.h>
#include <ids/strataform/type_library.h>
#include <test_support/double_unknown.h>
#include <test_support/out_value.h>
#include <test_support/relationship_class_list.h>
#include <test_support/table_operations.h>
#include <interfaces/geodatabase/feature_draw.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/domains.h>
#include <interfaces/geodatabase/names.h>
#include <interfaces/geodatabase/features.h>
#include <interfaces/geodatabase/relationships.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <interfaces/objects/set.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <recordkitlib/recordkit_util.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

class RecordingTable final
    : public DoubleUnknown<ITable, IDataset, IFeatureClass, IClass, IClassImpl, ITableRowNotifImpl,
                           ITableNotifImpl, ITableWriteImpl, ITableWrite, IDatasetEdit,
                           ITopologyClass, IValidationImpl, IGeoDataset, IFeatureClassImpl,
                           ISubtypes, IFeatureClassDrawImpl> {
 public:
  // A new table with one reference, held by the returned pointer.
  // ITable: new rows as the class makes them; the searches belong to the SQLite table double.
  HRESULT CreateRow(IRow** row) override {
    if (!row) return E_POINTER;
    *row = nullptr;
    if (HRESULT hr = Hook("CreateRow", {}); FAILED(hr)) return hr;
    ComPtr<IRow> made =
        NewRow(shapeFieldIndex >= 0 ? CLSID_Feature : CLSID_Object, shapeFieldIndex);
    if (!made) return E_FAIL;
    *row = made.detach();
    return S_OK;
  }
  HRESULT GetRow(LONG, IRow** row) override { return Refuse(row); }
  HRESULT GetRows(VARIANT, VARIANT_BOOL, ICursor** cursor) override { return Refuse(cursor); }
  // A row buffer: a new row of the table that is not stored.
  HRESULT CreateRowBuffer(IRowBuffer** buffer) override {
    if (!buffer) return E_POINTER;
    *buffer = nullptr;
    ComPtr<IRow> row = NewRow(CLSID_Row);
    return row ? row->QueryInterface(IID_IRowBuffer, reinterpret_cast<void**>(buffer)) : E_FAIL;
  }
  HRESULT UpdateSearchedRows(IQueryFilter*, IRowBuffer*) override { return E_NOTIMPL; }
  HRESULT DeleteSearchedRows(IQueryFilter*) override { return E_NOTIMPL; }
  HRESULT RowCount(IQueryFilter*, LONG* count) override {
    if (count) *count = 0;
    return E_NOTIMPL;
  }
  HRESULT Search(IQueryFilter*, VARIANT_BOOL, ICursor** cursor) override { return Refuse(cursor); }
  HRESULT Update(IQueryFilter*, VARIANT_BOOL, ICursor** cursor) override { return Refuse(cursor); }
  HRESULT Insert(VARIANT_BOOL, ICursor** cursor) override { return Refuse(cursor); }
  HRESULT Select(IQueryFilter*, ovixSelectionType, ovixSelectionOption, IWorkspace*,
                 ISelectionSet** set) override {
    return Refuse(set);
  }

  static ComPtr<RecordingTable> Create(IFields* fields, const wchar_t* name = L"parcels") {
    return ComPtr<RecordingTable>::Adopt(new RecordingTable(fields, name));
  }

  // What the test sets.
  std::wstring oidFieldName = L"OBJECTID";
  bool hasOID = true;
  LONG globalIDFieldIndex = -1;
  bool beingEdited = false;
  bool inTopology = false;
  bool notifyOnValidate = true;
  ComPtr<ITopology> topology;
  ComPtr<IUnknown> workspace;
  LONG objectClassID = 1;
  ComPtr<IUnknown> extension;
  // The relationship classes the class takes part in, in order. Not counted: the test keeps them
  // alive while the table lives.
  std::vector<IRelationshipClass*> relationshipClasses;
  ovixFeatureType featureType = ovixFeatureTypeSimple;
  // The class's invalid area (IFeatureClassDrawImpl).
  ComPtr<IInvalidArea> invalidArea;
  bool answersValidation = true;
  // A feature class answers its spatial reference and its area and length fields.
  bool featureClass = false;
  // The shape field of the rows CreateRow makes (features), -1 for objects.
  LONG shapeFieldIndex = -1;
  ComPtr<ISpatialReference> spatialReference;
  LONG areaFieldIndex = -1;
  LONG lengthFieldIndex = -1;
  // Field names whose values the validator finds invalid; a row is valid when none is listed.
  std::set<std::wstring> invalidFields;
  // Subtypes: the subtype field (-1 for none; the class then answers no ISubtypes unless
  // `answersSubtypes`), the codes with their names, and default values as texts by code and field.
  bool answersSubtypes = false;
  LONG subtypeFieldIndex = -1;
  std::map<LONG, std::wstring> subtypes;
  std::map<std::pair<LONG, std::wstring>, std::wstring> defaults;
  // The split policy of the domain of each field that has one (the same for every subtype).
  std::map<std::wstring, ovixSplitPolicyType> splitPolicies;
  // The objects related to the rows of this class through `relationshipClass`, told when a set of
  // rows was moved or rotated, as the class tells them. Not counted: the test keeps them alive.
  IRelationshipClass* relationshipClass = nullptr;
  std::vector<IUnknown*> relatedObjects;
  // Hooks (by the names logged) that fail with the code given.
  std::map<std::string, HRESULT> failures;

  // The hooks called, in order: the hook's name, then " <oid>" for each row it was given.
  std::vector<std::string> log;
  // The values of the rows written, by object ID; removed rows are taken out.
  std::map<LONG, std::vector<std::wstring>> stored;
  LONG ChangeSetSize() const { return static_cast<LONG>(changeSet_.size()); }

  // A row of this table set up as a store hands it out: created by class identifier (CLSID_Row,
  // CLSID_Object or CLSID_Feature), its buffer filled with the object ID and marked new. A shape
  // field index of -1 leaves a feature without shape field. Null when any step fails.
  ComPtr<IRow> NewRow(REFCLSID clsid, LONG shapeFieldIndex = -1) {
    ComPtr<IRowSetup> setup;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IRowSetup,
                                setup.put_void())))
      return {};
    ComPtr<IMemoryBlobStream> stream = NewValueBuffer();
    if (!stream || FAILED(setup->SetupRow(this, -1, stream.get(), fields_.get()))) return {};
    if (shapeFieldIndex >= 0) {
      ComPtr<IFeatureSetup> feature;
      if (FAILED(setup->QueryInterface(IID_IFeatureSetup, feature.put_void())) ||
          FAILED(feature->SetupFeature(shapeFieldIndex, VARIANT_FALSE))) {
        return {};
      }
    }
    ComPtr<IRowBufferImpl> buffer;
    if (FAILED(setup->QueryInterface(IID_IRowBufferImpl, buffer.put_void()))) return {};
    buffer->SetOIDValue(nextOid_++);
    setup->put_IsNew(VARIANT_TRUE);
    ComPtr<IRow> row;
    setup->QueryInterface(IID_IRow, row.put_void());
    return row;
  }

  // A value buffer laid out by the table's fields (RecordkitUtil::NewValueBuffer), lent to a new
  // memory stream for SetupRow (which takes ownership of the block); the stream stays empty when no
  // field has a slot.
  ComPtr<IMemoryBlobStream> NewValueBuffer() {
    tagFieldValue* buffer = nullptr;
    ULONG bytes = 0;
    if (FAILED(recordkitlib::RecordkitUtil::NewValueBuffer(fields_.get(), &buffer, &bytes)))
      return {};
    ComPtr<IMemoryBlobStream> stream;
    if (FAILED(CoCreateInstance(CLSID_MemoryBlobStream, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IMemoryBlobStream, stream.put_void())) ||
        (buffer && FAILED(stream->AttachToMemory(reinterpret_cast<BYTE*>(buffer), bytes, FALSE)))) {
      CoTaskMemFree(buffer);
      return {};
    }
    return stream;
  }

  // IDataset
  HRESULT get_Name(BSTR* name) override { return OutText(name, name_); }
  HRESULT get_FullName(IName** name) override {
    if (name) *name = nullptr;
    return E_NOTIMPL;
  }
  HRESULT get_Type(ovixDatasetType* type) override { return OutValue(type, ovixDatasetTypeTable); }
  // The test's workspace object asked for IWorkspace; E_FAIL when the test gave none.
  HRESULT get_Workspace(IWorkspace** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (!workspace) return E_FAIL;
    return workspace->QueryInterface(IID_IWorkspace, reinterpret_cast<void**>(result));
  }

  // IObjectClass
  HRESULT get_ObjectClassID(LONG* id) override { return OutValue(id, objectClassID); }
  // Every listed relationship class for any role; only the origin's for the origin role.
  HRESULT get_RelationshipClasses(ovixRelRole role, IEnumRelationshipClass** classes) override {
    if (!classes) return E_POINTER;
    *classes = nullptr;
    if (auto failure = failures.find("get_RelationshipClasses"); failure != failures.end())
      return failure->second;
    std::vector<ComPtr<IRelationshipClass>> listed;
    for (IRelationshipClass* relationshipClass : relationshipClasses) {
      ComPtr<IObjectClass> origin;
      LONG originId = -1;
      if (role == ovixRelRoleAny || (SUCCEEDED(relationshipClass->get_OriginClass(origin.put())) &&
                                     origin && SUCCEEDED(origin->get_ObjectClassID(&originId)) &&
                                     (role == ovixRelRoleOrigin) == (originId == objectClassID))) {
        listed.emplace_back(relationshipClass);
      }
    }
    *classes = new RelationshipClassList(std::move(listed));
    return S_OK;
  }
  OVIX_TEST_DATASET_UPKEEP_REFUSED

  // IFeatureClass: the shape type is the geometry field's.
  HRESULT get_ShapeType(ovixGeometryType* type) override {
    if (!type) return E_POINTER;
    *type = ovixGeometryNull;
    LONG count = 0;
    fields_->get_FieldCount(&count);
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IField> field;
      ComPtr<IGeometryDef> definition;
      if (SUCCEEDED(fields_->get_Field(i, field.put())) && field &&
          SUCCEEDED(field->get_GeometryDef(definition.put())) && definition) {
        return definition->get_GeometryType(type);
      }
    }
    return S_OK;
  }
  HRESULT get_FeatureType(ovixFeatureType* type) override { return OutValue(type, featureType); }
  HRESULT Search(IQueryFilter*, VARIANT_BOOL, IFeatureCursor** cursor) override {
    return Refuse(cursor);
  }
  // A new row of CreateRow as a feature; the hook "CreateFeature" comes first and may fail.
  HRESULT CreateFeature(IFeature** feature) override {
    if (!feature) return E_POINTER;
    *feature = nullptr;
    if (HRESULT hr = Hook("CreateFeature", {}); FAILED(hr)) return hr;
    ComPtr<IRow> row;
    HRESULT hr = CreateRow(row.put());
    if (FAILED(hr)) return hr;
    return row->QueryInterface(IID_IFeature, reinterpret_cast<void**>(feature));
  }

  // IFeatureClassDrawImpl
  HRESULT putref_InvalidArea(IInvalidArea* area) override {
    invalidArea = ComPtr<IInvalidArea>(area);
    return S_OK;
  }
  HRESULT get_InvalidArea(IInvalidArea** area) override {
    if (!area) return E_POINTER;
    *area = nullptr;
    if (!invalidArea) return E_FAIL;
    return invalidArea.CopyTo(area);
  }

  // IClass
  HRESULT get_Fields(IFields** fields) override { return fields_.CopyTo(fields); }
  HRESULT get_HasOID(VARIANT_BOOL* result) override { return OutFlag(result, hasOID); }
  HRESULT get_OIDFieldName(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    // Schema answers are not logged, only made to fail.
    if (auto failure = failures.find("get_OIDFieldName"); failure != failures.end())
      return failure->second;
    *name = SysAllocString(oidFieldName.c_str());
    return S_OK;
  }
  HRESULT get_Extension(IUnknown** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (auto failure = failures.find("get_Extension"); failure != failures.end())
      return failure->second;
    return extension ? extension.CopyTo(result) : S_OK;
  }
  OVIX_TEST_ADD_INDEX_REFUSED

  // IClassImpl
  HRESULT get_GlobalIDFieldIndex(LONG* index) override {
    return OutValue(index, globalIDFieldIndex);
  }

  // ITableRowNotifImpl
  HRESULT AddToChangeSet(IRow* row) override {
    if (HRESULT hr = Hook("AddToChangeSet", {row}); FAILED(hr)) return hr;
    return changeSet_.insert(Identity(row)).second ? S_OK : S_FALSE;
  }
  HRESULT RemoveFromChangeSet(IRow* row) override {
    if (HRESULT hr = Hook("RemoveFromChangeSet", {row}); FAILED(hr)) return hr;
    changeSet_.erase(Identity(row));
    return S_OK;
  }
  HRESULT SendCreateNotifications(IRow* row) override {
    return Hook("SendCreateNotifications", {row});
  }
  HRESULT SendChangeNotifications(IRow* row) override {
    return Hook("SendChangeNotifications", {row});
  }

  // ITableNotifImpl
  HRESULT SendMoveNotifications(IObject* object, ILine*) override {
    return Hook("SendMoveNotifications", {reinterpret_cast<IUnknown*>(object)});
  }
  HRESULT SendRotateNotifications(IObject* object, IPoint*, double) override {
    return Hook("SendRotateNotifications", {reinterpret_cast<IUnknown*>(object)});
  }

  // ITableWriteImpl
  HRESULT WriteRowEx(IRow* row) override {
    if (!row) return E_POINTER;
    if (HRESULT hr = Hook("WriteRowEx", {row}); FAILED(hr)) return hr;
    LONG oid = -1;
    if (FAILED(row->get_OID(&oid))) return E_FAIL;
    stored[oid] = ValuesOf(row);
    return S_OK;
  }
  HRESULT RemoveRowEx(IRow* row) override {
    if (!row) return E_POINTER;
    if (HRESULT hr = Hook("RemoveRowEx", {row}); FAILED(hr)) return hr;
    LONG oid = -1;
    row->get_OID(&oid);
    stored.erase(oid);
    return S_OK;
  }

  // ITableWrite
  HRESULT RemoveDeletedRows(ISet* rows) override {
    if (!rows) return E_POINTER;
    std::vector<IUnknown*> members = Members(rows);
    std::vector<ComPtr<IUnknown>> held(members.size());
    for (size_t i = 0; i < members.size(); ++i) held[i] = ComPtr<IUnknown>(members[i]);
    if (HRESULT hr = Hook("RemoveDeletedRows", members); FAILED(hr)) return hr;
    for (IUnknown* member : members) {
      ComPtr<IRow> row;
      LONG oid = -1;
      if (SUCCEEDED(member->QueryInterface(IID_IRow, row.put_void())) &&
          SUCCEEDED(row->get_OID(&oid))) {
        stored.erase(oid);
      }
    }
    return S_OK;
  }
  HRESULT WriteMovedRows(ISet* rows, ILine* moveVector) override {
    return WriteSet("WriteMovedRows", rows, [&](IRelatedObjectEvents* events, ISet* related) {
      return events->RelatedObjectSetMoved(relationshipClass, related, rows, moveVector);
    });
  }
  HRESULT WriteRotatedRows(ISet* rows, IPoint* origin, double angle) override {
    return WriteSet("WriteRotatedRows", rows, [&](IRelatedObjectEvents* events, ISet* related) {
      return events->RelatedObjectSetRotated(relationshipClass, related, rows, origin, angle);
    });
  }

  // IDatasetEdit
  HRESULT IsBeingEdited(VARIANT_BOOL* edited) override { return OutFlag(edited, beingEdited); }

  // ITopologyClass
  HRESULT get_IsInTopology(VARIANT_BOOL* result) override { return OutFlag(result, inTopology); }
  HRESULT get_EventNotificationOnValidate(VARIANT_BOOL* notify) override {
    return OutFlag(notify, notifyOnValidate);
  }
  HRESULT get_Topology(ITopology** result) override { return topology.CopyTo(result); }

  // IValidationImpl
  HRESULT ValidateRow(IRow* row, BSTR* message, VARIANT_BOOL* valid) override {
    if (!message || !valid) return E_POINTER;
    *message = nullptr;
    if (HRESULT hr = Hook("ValidateRow", {row}); FAILED(hr)) return hr;
    *valid = invalidFields.empty() ? VARIANT_TRUE : VARIANT_FALSE;
    if (!*valid) *message = SysAllocString((L"invalid value in " + *invalidFields.begin()).c_str());
    return S_OK;
  }
  HRESULT ValidateField(IRow* row, BSTR fieldName, BSTR* message, VARIANT_BOOL* valid) override {
    if (!message || !valid) return E_POINTER;
    *message = nullptr;
    if (HRESULT hr = Hook("ValidateField " + Narrow(fieldName), {row}); FAILED(hr)) return hr;
    const bool bad = invalidFields.count(fieldName ? fieldName : L"") != 0;
    *valid = bad ? VARIANT_FALSE : VARIANT_TRUE;
    if (bad) *message = SysAllocString(L"invalid value");
    return S_OK;
  }
  HRESULT GetInvalidRulesForRow(IRow* row, IEnumRule** rules) override {
    if (rules) *rules = nullptr;
    HRESULT hr = Hook("GetInvalidRulesForRow", {row});
    return FAILED(hr) ? hr : S_FALSE;
  }
  HRESULT GetInvalidRulesForRowByField(IRow* row, BSTR fieldName, IEnumRule** rules) override {
    if (rules) *rules = nullptr;
    HRESULT hr = Hook("GetInvalidRulesForRowByField " + Narrow(fieldName), {row});
    return FAILED(hr) ? hr : S_FALSE;
  }

  // IGeoDataset
  HRESULT get_SpatialReference(ISpatialReference** reference) override {
    return spatialReference.CopyTo(reference);
  }
  HRESULT get_Extent(IEnvelope** extent) override {
    if (extent) *extent = nullptr;
    return E_NOTIMPL;
  }

  // IFeatureClassImpl
  HRESULT get_AreaFieldIndex(LONG* index) override {
    return FieldIndex("get_AreaFieldIndex", areaFieldIndex, index);
  }
  HRESULT get_LengthFieldIndex(LONG* index) override {
    return FieldIndex("get_LengthFieldIndex", lengthFieldIndex, index);
  }
  HRESULT GetProjectionHintInfo(ISpatialReference*, ISpatialReference*, ovixTransformDirection*,
                                IUnknown** transformation, LONG*) override {
    if (!transformation) return E_INVALIDARG;
    *transformation = nullptr;
    return E_FAIL;
  }

  // ISubtypes
  HRESULT get_SubtypeFieldIndex(LONG* index) override { return OutValue(index, subtypeFieldIndex); }
  HRESULT get_SubtypeName(LONG code, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    auto found = subtypes.find(code);
    if (found == subtypes.end()) return S_FALSE;
    *name = SysAllocString(found->second.c_str());
    return S_OK;
  }
  HRESULT get_DefaultValue(LONG code, BSTR fieldName, VARIANT* value) override {
    if (!value) return E_POINTER;
    VariantInit(value);
    value->vt = VT_NULL;
    auto found = defaults.find({code, fieldName ? fieldName : L""});
    if (found == defaults.end()) return S_FALSE;
    value->vt = VT_BSTR;
    value->bstrVal = SysAllocString(found->second.c_str());
    return S_OK;
  }
  HRESULT get_Domain(LONG, BSTR fieldName, IDomain** domain) override {
    if (!domain) return E_POINTER;
    *domain = nullptr;
    auto found = splitPolicies.find(fieldName ? fieldName : L"");
    if (found == splitPolicies.end()) return S_FALSE;
    *domain = new PolicyDomain(found->first, found->second);
    return S_OK;
  }

 private:
  template <class T>
  static HRESULT Refuse(T** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

  // A domain that answers its name and split policy.
  class PolicyDomain final : public DoubleUnknown<IDomain> {
   public:
    PolicyDomain(std::wstring name, ovixSplitPolicyType policy)
        : name_(std::move(name)), policy_(policy) {}
    HRESULT get_Name(BSTR* name) override { return OutText(name, name_); }
    HRESULT get_SplitPolicy(ovixSplitPolicyType* policy) override {
      return OutValue(policy, policy_);
    }

   private:
    ~PolicyDomain() override = default;
    void* Offered(REFIID riid) override { return InterfaceOf<IDomain>(this, riid); }
    std::wstring name_;
    ovixSplitPolicyType policy_;
  };

  HRESULT FieldIndex(const char* name, LONG value, LONG* index) {
    if (!index) return E_POINTER;
    *index = -1;
    if (auto failure = failures.find(name); failure != failures.end()) return failure->second;
    *index = value;
    return value == -1 ? S_FALSE : S_OK;
  }

  RecordingTable(IFields* fields, const wchar_t* name) : fields_(fields), name_(name) {}
  ~RecordingTable() override = default;

  // ITable for IUnknown; IFeatureClass also for IObjectClass. The feature-class side, validation
  // and subtypes only as the test sets them.
  void* Offered(REFIID riid) override {
    if (riid == IID_IObjectClass) return static_cast<IFeatureClass*>(this);
    bool featureSide = riid == IID_IFeatureClass || riid == IID_IFeatureClassDrawImpl ||
                       riid == IID_IGeoDataset || riid == IID_IFeatureClassImpl;
    if ((featureSide && !featureClass) || (riid == IID_IValidationImpl && !answersValidation) ||
        (riid == IID_ISubtypes && !answersSubtypes)) {
      return nullptr;
    }
    return InterfaceOf<ITable, IDataset, IFeatureClass, IClass, IClassImpl, ITableRowNotifImpl,
                       ITableNotifImpl, ITableWriteImpl, ITableWrite, IDatasetEdit, ITopologyClass,
                       IValidationImpl, IGeoDataset, IFeatureClassImpl, ISubtypes,
                       IFeatureClassDrawImpl>(this, riid);
  }

  static IUnknown* Identity(IUnknown* object) {
    ComPtr<IUnknown> identity;
    if (object) object->QueryInterface(IID_IUnknown, identity.put_void());
    return identity.get();
  }

  static std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; text && *text; ++text) out += static_cast<char>(*text);
    return out;
  }

  // The members of a set, walked from its start and left reset.
  static std::vector<IUnknown*> Members(ISet* set) {
    std::vector<IUnknown*> out;
    set->Reset();
    for (;;) {
      ComPtr<IUnknown> member;
      if (set->Next(member.put()) != S_OK || !member) break;
      out.push_back(member.get());
    }
    set->Reset();
    return out;
  }

  // Logs the hook with the object IDs of the rows it was given and answers its injected failure.
  HRESULT Hook(const std::string& name, std::vector<IUnknown*> rows) {
    std::string entry = name;
    for (IUnknown* object : rows) {
      ComPtr<IRow> row;
      LONG oid = -1;
      if (object && SUCCEEDED(object->QueryInterface(IID_IRow, row.put_void()))) row->get_OID(&oid);
      entry += " " + std::to_string(oid);
    }
    log.push_back(entry);
    auto failure = failures.find(name);
    return failure == failures.end() ? S_OK : failure->second;
  }

  // Writes a moved or rotated set, then tells each related object with `notify`.
  HRESULT WriteSet(const std::string& name, ISet* rows,
                   const std::function<HRESULT(IRelatedObjectEvents*, ISet*)>& notify) {
    if (!rows) return E_POINTER;
    std::vector<IUnknown*> members = Members(rows);
    if (HRESULT hr = Hook(name, members); FAILED(hr)) return hr;
    if (!relatedObjects.empty()) {
      ComPtr<ISet> related;
      if (FAILED(CoCreateInstance(CLSID_Set, nullptr, CLSCTX_INPROC_SERVER, IID_ISet,
                                  related.put_void()))) {
        return E_FAIL;
      }
      for (IUnknown* object : relatedObjects) related->Add(object);
      for (IUnknown* object : relatedObjects) {
        ComPtr<IRelatedObjectEvents> events;
        object->QueryInterface(IID_IRelatedObjectEvents, events.put_void());
        if (events) {
          if (HRESULT hr = notify(events.get(), related.get()); FAILED(hr)) return hr;
        }
      }
    }
    for (IUnknown* member : members) {
      ComPtr<IRow> row;
      LONG oid = -1;
      if (SUCCEEDED(member->QueryInterface(IID_IRow, row.put_void())) &&
          SUCCEEDED(row->get_OID(&oid))) {
        stored[oid] = ValuesOf(row.get());
      }
    }
    return S_OK;
  }

  // The row's values as texts ("<null>" for null or empty values), field by field.
  std::vector<std::wstring> ValuesOf(IRow* row) {
    std::vector<std::wstring> out;
    LONG count = 0;
    fields_->get_FieldCount(&count);
    for (LONG i = 0; i < count; ++i) {
      VARIANT value;
      VariantInit(&value);
      row->get_Value(i, &value);
      if (value.vt == VT_EMPTY || value.vt == VT_NULL) {
        out.emplace_back(L"<null>");
      } else if (value.vt == VT_UNKNOWN) {
        out.emplace_back(L"<object>");
      } else if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BSTR))) {
        out.emplace_back(value.bstrVal ? value.bstrVal : L"");
      } else {
        out.emplace_back(L"<value>");
      }
      VariantClear(&value);
    }
    return out;
  }

  ComPtr<IFields> fields_;
  std::wstring name_;
  LONG nextOid_ = 1;
  std::set<IUnknown*> changeSet_;
};

}  // namespace test_support
