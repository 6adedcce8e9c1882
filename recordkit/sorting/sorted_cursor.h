// SortedCursor: the rows of a table sort's result in sorted order. It fetches the rows from the
// table in batches of IDs (an IN-list where clause, or GetRows when the store's where clauses are
// too short for even one ID), caches each batch by object ID and hands the rows out in the order of
// the ID list; a row deleted since the sort is skipped. Read-only.
#pragma once
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geodatabase/table_sort.h>
#include <platform/com_ptr.h>

#include <map>
#include <string>

#include <framework/unknown.h>

namespace recordkit {

class SortedCursor final : public framework::Unknown, public ICursor, public IFeatureCursor {
 public:
  // `count` is the number of IDs the sort held when the cursor was made.
  SortedCursor(ITableSort* sort, LONG count);
  ~SortedCursor() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"SortedCursor"; }

  // ICursor (FindField, get_Fields and Flush serve IFeatureCursor too)
  HRESULT FindField(BSTR name, LONG* index) override;
  HRESULT get_Fields(IFields** fields) override;
  HRESULT NextRow(IRow** row) override;
  HRESULT UpdateRow(IRow* row) override;
  HRESULT DeleteRow() override;
  HRESULT InsertRow(IRowBuffer* buffer, VARIANT* oid) override;
  HRESULT Flush() override;

  // IFeatureCursor
  HRESULT NextFeature(IFeature** feature) override;
  HRESULT UpdateFeature(IFeature* feature) override;
  HRESULT DeleteFeature() override;
  HRESULT InsertFeature(IFeatureBuffer* buffer, VARIANT* oid) override;

  // IDs a batch asks for at most, and the rows after which a load stops.
  static constexpr LONG kBatchSize = 100;
  static constexpr LONG kEnoughRows = 49;

 private:
  HRESULT LoadCache();
  // A cursor over the rows of positions [first, last) of the ID list; fetched by where clause
  // unless `byIdArray`.
  HRESULT OpenBatch(LONG first, LONG last, bool byIdArray, ICursor** cursor);
  // The end of the next batch from the fetch position, cut so that its IN list fits the store's
  // longest where clause; `byIdArray` when not even one ID fits.
  HRESULT BatchEnd(LONG* end, bool* byIdArray);

  ComPtr<ITableSort> sort_;
  LONG count_;
  LONG readPosition_ = 0;
  LONG fetchPosition_ = 0;
  ComPtr<ITable> table_;
  bool featureClass_ = false;
  ComPtr<IFields> fields_;
  std::wstring oidFieldName_;
  std::map<LONG, ComPtr<IRow>> cache_;
};

}  // namespace recordkit
