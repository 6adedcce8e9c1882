#include <recordkitlib/base_statistics.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <new>

namespace recordkitlib {

namespace {

class BaseStatistics final : public IStatisticsResults, public IGenerateStatistics {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IStatisticsResults) {
      *object = static_cast<IStatisticsResults*>(this);
    } else if (riid == IID_IGenerateStatistics) {
      *object = static_cast<IGenerateStatistics*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT get_Count(LONG* count) override { return Answer(static_cast<LONG>(count_), count); }
  HRESULT get_Minimum(DOUBLE* minimum) override { return Answer(count_ ? minimum_ : 0.0, minimum); }
  HRESULT get_Maximum(DOUBLE* maximum) override { return Answer(count_ ? maximum_ : 0.0, maximum); }
  HRESULT get_Sum(DOUBLE* sum) override { return Answer(sum_, sum); }
  HRESULT get_Mean(DOUBLE* mean) override { return Answer(count_ ? mean_ : 0.0, mean); }
  // The population standard deviation of the values added.
  HRESULT get_StandardDeviation(DOUBLE* deviation) override {
    return Answer(count_ ? std::sqrt(squares_ / static_cast<double>(count_)) : 0.0, deviation);
  }

  HRESULT Reset() override {
    count_ = 0;
    sum_ = mean_ = squares_ = 0.0;
    minimum_ = std::numeric_limits<double>::infinity();
    maximum_ = -std::numeric_limits<double>::infinity();
    return S_OK;
  }
  // Welford's running mean and sum of squared deviations, stable for many values.
  HRESULT AddValue(DOUBLE value) override {
    ++count_;
    sum_ += value;
    double delta = value - mean_;
    mean_ += delta / static_cast<double>(count_);
    squares_ += delta * (value - mean_);
    if (value < minimum_) minimum_ = value;
    if (value > maximum_) maximum_ = value;
    return S_OK;
  }
  // The results follow every value as it is added; there is nothing left to compute.
  HRESULT Complete() override { return S_OK; }

 private:
  template <class T>
  static HRESULT Answer(T value, T* out) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
  }

  std::atomic<ULONG> references_{1};
  int64_t count_ = 0;
  double sum_ = 0.0;
  double mean_ = 0.0;
  double squares_ = 0.0;
  double minimum_ = std::numeric_limits<double>::infinity();
  double maximum_ = -std::numeric_limits<double>::infinity();
};

}  // namespace

HRESULT CreateBaseStatistics(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  BaseStatistics* statistics = new (std::nothrow) BaseStatistics();
  if (!statistics) return E_OUTOFMEMORY;
  HRESULT hr = statistics->QueryInterface(iid, object);
  statistics->Release();
  return hr;
}

}  // namespace recordkitlib
