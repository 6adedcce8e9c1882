// A table double that watches the calls made on any table: it wraps a table, answers the faces the
// wrapped table answers of ITable, IClass, IDataset, IObjectClass and IFeatureClass (and no
// other), forwards every call on them to the wrapped table unchanged, and records each call in
// order with the argument that tells calls apart and what the wrapped table answered. Tests that
// watch how a caller uses a table wrap the table they run on, a double today, a real store's table
// once there is one.
//
// What the wrapped table hands out (rows, cursors, buffers) is its own and names the wrapped table,
// not the observer, as its table.
#pragma once
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/table_impl.h>
#include <platform/com_ptr.h>
#include <test_support/double_unknown.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// One call the observed table received.
struct TableCall {
  // "Interface::Method", e.g. "ITable::Search" or "IFeatureClass::Search".
  std::string method;
  // The filter's where clause for the calls given a filter, the object ID for GetRow, the IDs
  // separated by spaces for GetRows, the role for get_RelationshipClasses; empty for the rest.
  std::wstring argument;
  // What the wrapped table answered.
  HRESULT result = S_OK;

  bool operator==(const TableCall&) const = default;
  friend void PrintTo(const TableCall& call, std::ostream* out);
};

class ObservingTable final : public DoubleUnknown<ITable, IClass, IDataset, IFeatureClass> {
 public:
  // An observer of `table` with one reference, held by the returned pointer; empty for no table.
  static ComPtr<ObservingTable> Wrap(ITable* table);

  // The calls received, in the order they were made.
  std::vector<TableCall> calls;

  // ITable
  HRESULT CreateRow(IRow** row) override;
  HRESULT GetRow(LONG oid, IRow** row) override;
  HRESULT GetRows(VARIANT oids, VARIANT_BOOL recycling, ICursor** cursor) override;
  HRESULT CreateRowBuffer(IRowBuffer** buffer) override;
  HRESULT UpdateSearchedRows(IQueryFilter* filter, IRowBuffer* buffer) override;
  HRESULT DeleteSearchedRows(IQueryFilter* filter) override;
  HRESULT RowCount(IQueryFilter* filter, LONG* count) override;
  HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
  HRESULT Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
  HRESULT Insert(VARIANT_BOOL useBuffering, ICursor** cursor) override;
  HRESULT Select(IQueryFilter* filter, ovixSelectionType type, ovixSelectionOption option,
                 IWorkspace* container, ISelectionSet** selection) override;

  // IClass
  HRESULT get_Fields(IFields** fields) override;
  HRESULT get_HasOID(VARIANT_BOOL* hasOID) override;
  HRESULT get_OIDFieldName(BSTR* name) override;
  HRESULT get_Extension(IUnknown** extension) override;
  HRESULT AddIndex(IIndex* index) override;

  // IDataset
  HRESULT get_Name(BSTR* name) override;
  HRESULT get_FullName(IName** name) override;
  HRESULT get_Type(ovixDatasetType* type) override;
  HRESULT get_Workspace(IWorkspace** workspace) override;
  HRESULT get_Category(BSTR* category) override;
  HRESULT Delete() override;

  // IObjectClass
  HRESULT get_ObjectClassID(LONG* id) override;
  HRESULT get_RelationshipClasses(ovixRelRole role, IEnumRelationshipClass** classes) override;

  // IFeatureClass
  HRESULT get_ShapeType(ovixGeometryType* type) override;
  HRESULT get_FeatureType(ovixFeatureType* type) override;
  HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, IFeatureCursor** cursor) override;
  HRESULT CreateFeature(IFeature** feature) override;

 private:
  explicit ObservingTable(ITable* table);
  ~ObservingTable() override = default;
  // ITable for IUnknown; each other face only while the wrapped table answers it.
  void* Offered(REFIID riid) override;

  // Records the call, then makes it on the wrapped table's face (E_NOINTERFACE when the wrapped
  // table has no such face) and records the answer.
  template <class Face, class Call>
  HRESULT Forward(const char* method, std::wstring argument, const ComPtr<Face>& face, Call call) {
    calls.push_back({method, std::move(argument), E_NOINTERFACE});
    const size_t at = calls.size() - 1;
    const HRESULT hr = face ? call(face.get()) : E_NOINTERFACE;
    calls[at].result = hr;
    return hr;
  }

  ComPtr<ITable> table_;
  ComPtr<IClass> class_;
  ComPtr<IDataset> dataset_;
  ComPtr<IObjectClass> objectClass_;
  ComPtr<IFeatureClass> featureClass_;
};

}  // namespace test_support
