// The fixture of the row tests: the value and recordkit libraries registered into a temporary
// registry, recordkit's row, field and field-set classes registered in the process, a field set
// of every kind of field the row treats apart, and a recording table that sets rows up.
#pragma once
#include <gtest/gtest.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/relationships.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geodatabase/table_impl.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <test_support/double_unknown.h>
#include <test_support/list_enumerator.h>
#include <test_support/component_registration.h>
#include <test_support/recording_table.h>
#include <test_support/registered_libraries.h>
#include <test_support/release_workspace.h>

#include <atomic>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "error_test_support.h"

namespace recordkit {

// The field indexes of the fixture's field set.
enum RowField : LONG {
  kOid = 0,
  kName = 1,        // string, nullable
  kCount = 2,       // integer, not nullable
  kCode = 3,        // GUID, nullable
  kStrictCode = 4,  // GUID, not nullable
  kLocked = 5,      // integer, not editable
  kGlobalId = 6,    // global ID
  kShape = 7,       // geometry: polygons without Z or M
  kArea = 8,        // double
  kLength = 9,      // double
  kFieldCount = 10,
};

template <class I>
ComPtr<I> As(IUnknown* object) {
  ComPtr<I> out;
  if (object) object->QueryInterface(IidOf<I>(), out.put_void());
  return out;
}

// A workspace (a local database that reports no release) that keeps a notification context.
class NotifyingWorkspace final : public test_support::WorkspaceBasics,
                                 public IWorkspaceNotification {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IWorkspace) {
      *object = static_cast<IWorkspace*>(this);
    } else if (riid == IID_IWorkspaceNotification && notifies) {
      *object = static_cast<IWorkspaceNotification*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT CreateNotificationContext(ISet*, VARIANT_BOOL* created) override {
    *created = open ? VARIANT_FALSE : VARIANT_TRUE;
    const bool wasOpen = std::exchange(open, true);
    if (!wasOpen) ++opened;
    return wasOpen ? S_FALSE : S_OK;
  }
  HRESULT ClearNotificationContext() override {
    open = false;
    return S_OK;
  }
  bool notifies = true;
  bool open = false;
  LONG opened = 0;  // contexts opened so far

 private:
  ULONG refs_ = 1;
};

// One relationship held by a RecordingRelationshipClass: its two objects and, for an attributed
// class, its row of the relationship table, whose IRow and IRowBuffer it answers.
class RecordedRelationship final : public test_support::DoubleUnknown<IRelationship> {
 public:
  RecordedRelationship(IRelationshipClass* relationshipClass, IObject* origin, IObject* destination,
                       IRow* row)
      : relationshipClass_(relationshipClass),
        origin_(origin),
        destination_(destination),
        row_(row) {}
  // The row's faces are the row's own, answered by the row.
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (object && row_ && (riid == IID_IRow || riid == IID_IRowBuffer))
      return row_->QueryInterface(riid, object);
    return DoubleUnknown::QueryInterface(riid, object);
  }
  // Not counted: the relationship class outlives its relationships in the tests.
  HRESULT get_RelationshipClass(IRelationshipClass** relationshipClass) override {
    if (!relationshipClass) return E_POINTER;
    *relationshipClass = relationshipClass_;
    relationshipClass_->AddRef();
    return S_OK;
  }
  HRESULT get_OriginObject(IObject** object) override { return origin_.CopyTo(object); }
  HRESULT get_DestinationObject(IObject** object) override { return destination_.CopyTo(object); }
  IObject* origin() const { return origin_.get(); }
  IObject* destination() const { return destination_.get(); }
  IRow* row() const { return row_.get(); }

 private:
  ~RecordedRelationship() override = default;
  void* Offered(REFIID riid) override {
    return test_support::InterfaceOf<IRelationship>(this, riid);
  }
  IRelationshipClass* relationshipClass_;
  ComPtr<IObject> origin_, destination_;
  ComPtr<IRow> row_;
};

// A relationship class that keeps its relationships as a list: it answers the objects related to
// an object and its relationships from the list, deletes them from it, and records each
// relationship it is asked to create as "<origin oid>-><destination oid>" before it adds it. An
// attributed class (one with a relationship table) answers ITable for its table and stores a row
// of it for each new relationship. Calls named in `failures` fail with their code.
class RecordingRelationshipClass final : public IRelationshipClass {
 public:
  RecordingRelationshipClass(bool composite, IObjectClass* destination,
                             ovixRelCardinality cardinality = ovixRelCardinalityOneToMany,
                             IObjectClass* origin = nullptr)
      : composite_(composite),
        origin_(origin),
        destination_(destination),
        cardinality_(cardinality) {}
  ~RecordingRelationshipClass() { relationships.clear(); }
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_ITable && relationshipTable)
      return relationshipTable->QueryInterface(riid, object);
    if (riid != IID_IUnknown && riid != IID_IRelationshipClass) return E_NOINTERFACE;
    *object = static_cast<IRelationshipClass*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT get_IsComposite(VARIANT_BOOL* composite) override {
    *composite = composite_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_Cardinality(ovixRelCardinality* cardinality) override {
    *cardinality = cardinality_;
    return S_OK;
  }
  HRESULT get_OriginClass(IObjectClass** objectClass) override {
    return Class(origin_, objectClass);
  }
  HRESULT get_DestinationClass(IObjectClass** objectClass) override {
    return Class(destination_, objectClass);
  }
  HRESULT get_OriginForeignKey(BSTR* name) override { return None(name); }
  HRESULT get_DestinationForeignKey(BSTR* name) override { return None(name); }
  HRESULT GetObjectsRelatedToObject(IObject* object, ISet** related) override;
  HRESULT GetRelationshipsForObject(IObject* object, IEnumRelationship** result) override;
  HRESULT DeleteRelationshipsForObject(IObject* object) override;
  HRESULT CreateRelationship(IObject* origin, IObject* destination,
                             IRelationship** relationship) override;

  // Adds a relationship as if it had been stored earlier; an attributed class stores its row with
  // the name given.
  void Relate(IObject* origin, IObject* destination, const wchar_t* name = nullptr);
  // The relationships as "<origin oid>-><destination oid>", in order.
  std::vector<std::string> Listed() const;

  // The relationship table of an attributed class; null for a class kept by foreign keys.
  test_support::RecordingTable* relationshipTable = nullptr;
  std::vector<std::string> created;
  std::vector<std::string> deleted;  // the object IDs whose relationships were deleted
  HRESULT failing = S_OK;            // CreateRelationship's answer
  std::map<std::string, HRESULT> failures;
  std::vector<ComPtr<RecordedRelationship>> relationships;
  // Objects reported as related to every object without a relationship of their own, as a class
  // whose relationship table lost rows would report them. Not counted.
  std::vector<IObject*> unlinked;

 private:
  template <class T>
  static HRESULT None(T** out) {
    *out = nullptr;
    return E_NOTIMPL;
  }
  static HRESULT Class(const ComPtr<IObjectClass>& held, IObjectClass** objectClass) {
    if (!objectClass) return E_POINTER;
    *objectClass = nullptr;
    return held ? held.CopyTo(objectClass) : E_NOTIMPL;
  }
  HRESULT Failure(const char* name) const {
    auto found = failures.find(name);
    return found == failures.end() ? S_OK : found->second;
  }
  bool composite_;
  ComPtr<IObjectClass> origin_;
  ComPtr<IObjectClass> destination_;
  ovixRelCardinality cardinality_;
  ULONG refs_ = 1;
};

class RowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The fixture's field set; `unfetched` fields get no value slot.
  static ComPtr<IFields> NewFields(std::initializer_list<LONG> unfetched = {},
                                   ovixGeometryType shapeType = ovixGeometryPolygon);
  // A table over NewFields(unfetched) and a row of it of the class given.
  ComPtr<IRow> NewRow(REFCLSID clsid = CLSID_Object, std::initializer_list<LONG> unfetched = {});

  static VARIANT Text(const wchar_t* text);  // owned by the fixture's string pool
  static VARIANT Int(LONG value);
  static VARIANT Null();
  // The value of a field as a variant; VT_ERROR with the code when the read fails.
  static std::wstring ValueText(IRowBuffer* row, LONG index);
  // The records of the thread's error information, taken.
  static std::vector<RecordView> TakeRecords() { return ReadRecords(TakeThreadError().get()); }

  // A feature class over NewFields({}, shapeType) in the fixture's workspace.
  ComPtr<test_support::RecordingTable> NewClass(ovixGeometryType shapeType = ovixGeometryPolygon);
  // A stored feature of the table with a shape of that class through those points (none when no
  // points are given); the table's log is cleared afterwards.
  static ComPtr<IFeature> NewStoredFeature(test_support::RecordingTable* table,
                                           std::vector<WKSPoint> points,
                                           const CLSID& clsid = CLSID_Polygon);
  // The ring of a square with its lower left corner at (x, y).
  static std::vector<WKSPoint> SquareRing(double x, double y, double side) {
    return {{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}};
  }
  // Writes a value straight into the field's slot, as a store filling the row does.
  static void Fill(IUnknown* row, LONG field, VARIANT value);
  // A line from (0, 0) to (dx, dy).
  static ComPtr<ILine> Line(double dx, double dy);
  static ComPtr<ISet> SetOf(std::initializer_list<IUnknown*> members);

  ComPtr<test_support::RecordingTable> table_;
  // The workspace of NewClass's tables; every notification context must be closed at the end.
  NotifyingWorkspace workspace_;

 private:
  std::unique_ptr<test_support::RegisteredLibraries> libraries_;
  std::unique_ptr<test_support::ProcessComponentTable> classes_;
  static std::vector<BString> strings_;
};

// An aggregating outer object that counts its hooks, or lacks IRowEvents altogether.
class OuterRow final : public IRowEvents {
 public:
  explicit OuterRow(bool answersEvents) : answersEvents_(answersEvents) {
    EXPECT_EQ(
        CoCreateInstance(CLSID_Object, this, CLSCTX_INPROC_SERVER, IID_IUnknown, inner_.put_void()),
        S_OK);
  }
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || (riid == IID_IRowEvents && answersEvents_)) {
      *object = static_cast<IRowEvents*>(this);
      AddRef();
      return S_OK;
    }
    if (riid == IID_IRowEvents) return E_NOINTERFACE;
    return inner_->QueryInterface(riid, object);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG refs() const { return refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT OnChanged() override { return Hook("OnChanged"); }
  HRESULT OnDelete() override { return Hook("OnDelete"); }
  HRESULT OnInitialize() override { return Hook("OnInitialize"); }
  HRESULT OnNew() override { return Hook("OnNew"); }
  HRESULT OnValidate() override { return Hook("OnValidate"); }

  // Sets the inner row up in the table as the table's own rows are.
  bool SetUpIn(test_support::RecordingTable* table) {
    ComPtr<IFields> fields;
    ComPtr<IMemoryBlobStream> buffer = table->NewValueBuffer();
    ComPtr<IRowSetup> setup = As<IRowSetup>(inner_.get());
    if (!buffer || FAILED(table->get_Fields(fields.put())) ||
        FAILED(setup->SetupRow(table, -1, buffer.get(), fields.get()))) {
      return false;
    }
    As<IRowBufferImpl>(inner_.get())->SetOIDValue(42);
    return SUCCEEDED(setup->put_IsNew(VARIANT_TRUE));
  }
  ComPtr<IRow> row() { return As<IRow>(this); }
  IUnknown* inner_unknown() const { return inner_.get(); }

  std::vector<std::string>* log = nullptr;  // the table's log, where the hooks go too
  HRESULT failing = S_OK;

 private:
  HRESULT Hook(const char* name) {
    if (log) log->emplace_back(name);
    return failing;
  }
  bool answersEvents_;
  ULONG refs_ = 1;
  ComPtr<IUnknown> inner_;
};

}  // namespace recordkit
