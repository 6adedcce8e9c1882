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
#include <test_support/process_class.h>
#include <test_support/recording_table.h>
#include <test_support/registered_libraries.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "error_test_support.h"

// The field indexes of the fixture's field set.
enum RowField : LONG {
  kOid = 0,
  kName = 1,      // string, nullable
  kCount = 2,     // integer, not nullable
  kCode = 3,      // GUID, nullable
  kStrictCode = 4,  // GUID, not nullable
  kLocked = 5,    // integer, not editable
  kGlobalId = 6,  // global ID
  kShape = 7,     // geometry: polygons without Z or M
  kArea = 8,      // double
  kLength = 9,    // double
  kFieldCount = 10,
};

template <class I>
ComPtr<I> As(IUnknown* object) {
  ComPtr<I> out;
  if (object) object->QueryInterface(IidOf<I>(), out.put_void());
  return out;
}

// A workspace that keeps a notification context.
class NotifyingWorkspace final : public IWorkspaceNotification {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || (riid == IID_IWorkspaceNotification && notifies)) {
      *object = static_cast<IWorkspaceNotification*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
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

// A relationship class that says whether it is composite and which class is its destination, and
// records the relationships it is asked to create as "<origin oid>-><destination oid>".
class RecordingRelationshipClass final : public IRelationshipClass {
 public:
  RecordingRelationshipClass(bool composite, IObjectClass* destination,
                             ovixRelCardinality cardinality = ovixRelCardinalityOneToMany)
      : composite_(composite), destination_(destination), cardinality_(cardinality) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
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
  HRESULT get_OriginClass(IObjectClass** objectClass) override { return None(objectClass); }
  HRESULT get_DestinationClass(IObjectClass** objectClass) override { return destination_.CopyTo(objectClass); }
  HRESULT get_OriginForeignKey(BSTR* name) override { return None(name); }
  HRESULT get_DestinationForeignKey(BSTR* name) override { return None(name); }
  HRESULT GetObjectsRelatedToObject(IObject*, ISet** related) override { return None(related); }
  HRESULT GetRelationshipsForObject(IObject*, IEnumRelationship** relationships) override {
    return None(relationships);
  }
  HRESULT DeleteRelationshipsForObject(IObject*) override { return E_NOTIMPL; }
  HRESULT CreateRelationship(IObject* origin, IObject* destination, IRelationship** relationship) override {
    *relationship = nullptr;
    if (!origin || !destination) return E_INVALIDARG;
    LONG from = -1, to = -1;
    origin->get_OID(&from);
    destination->get_OID(&to);
    created.push_back(std::to_string(from) + "->" + std::to_string(to));
    if (FAILED(failing) || !relationshipTable) return failing;
    // An attributed class: a stored row of its relationship table.
    ComPtr<IRow> row = relationshipTable->NewRow(CLSID_Row);
    if (!row || FAILED(row->Store())) return E_FAIL;
    *relationship = reinterpret_cast<IRelationship*>(row.detach());
    return S_OK;
  }
  // The relationship table of an attributed class; null for a class kept by foreign keys.
  test_support::RecordingTable* relationshipTable = nullptr;
  std::vector<std::string> created;
  HRESULT failing = S_OK;

 private:
  template <class T>
  static HRESULT None(T** out) {
    *out = nullptr;
    return E_NOTIMPL;
  }
  bool composite_;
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
  static ComPtr<IFeature> NewStoredFeature(test_support::RecordingTable* table, std::vector<WKSPoint> points,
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
  std::vector<std::unique_ptr<test_support::ProcessClass>> classes_;
  static std::vector<BString> strings_;
};

// An aggregating outer object that counts its hooks, or lacks IRowEvents altogether.
class OuterRow final : public IRowEvents {
 public:
  explicit OuterRow(bool answersEvents) : answersEvents_(answersEvents) {
    EXPECT_EQ(CoCreateInstance(CLSID_Object, this, CLSCTX_INPROC_SERVER, IID_IUnknown, inner_.put_void()), S_OK);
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
