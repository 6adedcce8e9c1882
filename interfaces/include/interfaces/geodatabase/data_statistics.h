// Data statistics over one field of a cursor's rows: its distinct values and the simple statistics
// of its values as numbers; the enumerators of values it hands out and the statistics object it
// feeds.
#pragma once
#include <ids/geodatabase/data_statistics.h>
#include <interfaces/geodatabase/cursors.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IEnumVariantSimple : IUnknown {
  OVIX_IID(IID_IEnumVariantSimple);
  virtual HRESULT Next(VARIANT * value) = 0;
  virtual HRESULT Reset() = 0;
};

OVIX_INTERFACE_TYPE IStatisticsResults : IUnknown {
  OVIX_IID(IID_IStatisticsResults);
  virtual HRESULT get_Count(LONG * count) = 0;
  virtual HRESULT get_Minimum(DOUBLE * minimum) = 0;
  virtual HRESULT get_Maximum(DOUBLE * maximum) = 0;
  virtual HRESULT get_Sum(DOUBLE * sum) = 0;
  virtual HRESULT get_Mean(DOUBLE * mean) = 0;
  virtual HRESULT get_StandardDeviation(DOUBLE * deviation) = 0;
};

// Feeds a statistics object: values one by one, then Complete before the results are read.
OVIX_INTERFACE_TYPE IGenerateStatistics : IUnknown {
  OVIX_IID(IID_IGenerateStatistics);
  virtual HRESULT Reset() = 0;
  virtual HRESULT AddValue(DOUBLE value) = 0;
  virtual HRESULT Complete() = 0;
};

OVIX_INTERFACE_TYPE IDataStatistics : IUnknown {
  OVIX_IID(IID_IDataStatistics);
  virtual HRESULT put_Field(BSTR field) = 0;
  virtual HRESULT get_Field(BSTR * field) = 0;
  virtual HRESULT putref_Cursor(ICursor * cursor) = 0;
  // The most rows one call reads; 0 or less reads every row.
  virtual HRESULT put_SampleRate(LONG rate) = 0;
  virtual HRESULT get_SampleRate(LONG * rate) = 0;
  virtual HRESULT put_SimpleStats(VARIANT_BOOL simple) = 0;
  virtual HRESULT get_SimpleStats(VARIANT_BOOL * simple) = 0;
  virtual HRESULT get_Statistics(IStatisticsResults * *results) = 0;
  virtual HRESULT get_UniqueValues(IEnumVARIANT * *values) = 0;
  virtual HRESULT get_UniqueValueCount(LONG * count) = 0;
  // VARIANT_TRUE when the last run stopped early (sample limit or escape key) and may go on.
  virtual HRESULT get_Continue(VARIANT_BOOL * more) = 0;
  virtual HRESULT get_Cancelled(VARIANT_BOOL * cancelled) = 0;
};
