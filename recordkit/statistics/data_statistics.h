// DataStatistics: reads one field of a cursor's rows and answers its distinct values (as texts, in
// the order first met) and the simple statistics of its values as numbers. A run reads at most the
// sample rate of rows and stops when the user presses the escape key; calling it again goes on
// where it stopped, handing out only values not met before on the same cursor.
#pragma once
#include <interfaces/geodatabase/data_statistics.h>
#include <platform/com_ptr.h>
#include <zyqcore/string.h>

#include <string>
#include <unordered_set>

#include <framework/unknown.h>

namespace recordkit {

class DataStatistics final : public framework::Unknown, public IDataStatistics {
 public:
  explicit DataStatistics(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"DataStatistics"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT put_Field(BSTR field) override;
  HRESULT get_Field(BSTR* field) override;
  HRESULT putref_Cursor(ICursor* cursor) override;
  HRESULT put_SampleRate(LONG rate) override;
  HRESULT get_SampleRate(LONG* rate) override;
  HRESULT put_SimpleStats(VARIANT_BOOL simple) override;
  HRESULT get_SimpleStats(VARIANT_BOOL* simple) override;
  HRESULT get_Statistics(IStatisticsResults** results) override;
  HRESULT get_UniqueValues(IEnumVARIANT** values) override;
  HRESULT get_UniqueValueCount(LONG* count) override;
  HRESULT get_Continue(VARIANT_BOOL* more) override;
  HRESULT get_Cancelled(VARIANT_BOOL* cancelled) override;

 private:
  // The checks both runs start with; the field's index among the cursor's fields.
  HRESULT Prepare(LONG* fieldIndex, IGenerateStatistics** generate);
  // After a counted row: true when the run is to stop (escape key or sample limit).
  bool StopAfterRow(bool* escaped);

  String field_{L""};
  ComPtr<ICursor> cursor_;
  LONG sampleRate_ = -1;
  LONG rowsRead_ = 0;
  LONG uniqueValueCount_ = 0;
  VARIANT_BOOL cancelled_ = VARIANT_FALSE;
  VARIANT_BOOL simpleStats_ = VARIANT_FALSE;
  ComPtr<IStatisticsResults> statistics_;
  // Every value text met by unique-value runs since the cursor was set.
  std::unordered_set<std::wstring> seen_;
};

}  // namespace recordkit
