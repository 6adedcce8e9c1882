// BatchedInQueryCursorImpl: a read-only cursor over the rows of a table whose key column takes any
// of a list of values, one query per batch of at most 100 values, each row handed out once. Every
// value must be one SQL literal and the key one column name, so no other SQL can ride along; a
// batch whose query fails ends the walk with that failure.
#pragma once
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/id_sets.h>
#include <platform/com_ptr.h>

#include <string>
#include <vector>

#include <framework/unknown.h>

namespace recordkit {

class BatchedInQueryCursorImpl final : public framework::Unknown,
                                       public ICursor,
                                       public IFeatureCursor,
                                       public IBatchedInQueryCursorImpl {
 public:
  static constexpr size_t kValuesPerQuery = 100;

  explicit BatchedInQueryCursorImpl(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"BatchedInQueryCursorImpl"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT FindField(BSTR name, LONG* index) override;
  HRESULT get_Fields(IFields** fields) override;
  HRESULT NextRow(IRow** row) override;
  HRESULT UpdateRow(IRow* row) override;
  HRESULT DeleteRow() override;
  HRESULT InsertRow(IRowBuffer* buffer, VARIANT* oid) override;
  HRESULT Flush() override;
  HRESULT NextFeature(IFeature** feature) override;
  HRESULT UpdateFeature(IFeature* feature) override;
  HRESULT DeleteFeature() override;
  HRESULT InsertFeature(IFeatureBuffer* buffer, VARIANT* oid) override;

  // E_INVALIDARG for a value that is not one SQL literal or a key that is not a column name.
  HRESULT Initialize(ITable* table, IStringArray* values, BSTR key, VARIANT_BOOL recycling,
                     BSTR subFields) override;

 private:
  // Opens the next batch's cursor; S_FALSE (with an empty cursor) when no value is left.
  HRESULT RunBatchQuery();
  HRESULT NextSearchedRow(IRow** row);

  ComPtr<ITable> table_;
  std::vector<std::wstring> values_;
  std::wstring key_;
  std::wstring subFields_;
  bool isFeatureClass_ = false;
  bool initialised_ = false;
  ComPtr<ICursor> batch_;
  ComPtr<IFields> fields_;
  VARIANT_BOOL recycling_ = VARIANT_FALSE;
  ComPtr<IFIDSet> returned_;
  size_t position_ = 0;
};

}  // namespace recordkit
