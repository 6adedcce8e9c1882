// BaseStatistics: the statistics object that data statistics feed: count, minimum, maximum, sum,
// mean and standard deviation of every value added since it was made (or reset).
#pragma once
#include <interfaces/geodatabase/data_statistics.h>
#include <platform/api.h>

namespace recordkitlib {

// A new statistics object answering IStatisticsResults and IGenerateStatistics, asked for `iid`.
// Aggregation is not offered (CLASS_E_NOAGGREGATION for an outer object).
OVIX_EXPORT HRESULT CreateBaseStatistics(IUnknown* outer, REFIID iid, void** object);

}  // namespace recordkitlib
