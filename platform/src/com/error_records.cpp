// The error-records store: error records kept in the order added, each resolved into error
// information through the error lookup service that it names.
#include <algorithm>
#include <utility>
#include <vector>

#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/errorinfo.h>
#include <platform/guarded.h>

#include "com/builtin_classes.h"
#include "com/builtin_factory.h"
#include "com/ref_counted.h"

namespace {

// A deep copy of a record's parameters; the variants are cleared with the copy.
class ParameterCopy {
 public:
  ParameterCopy() = default;
  ParameterCopy(const ParameterCopy&) = delete;
  ParameterCopy& operator=(const ParameterCopy&) = delete;
  ParameterCopy(ParameterCopy&& other) noexcept = default;
  // Swaps, so that the values this copy held are cleared with the other.
  ParameterCopy& operator=(ParameterCopy&& other) noexcept {
    std::swap(values_, other.values_);
    std::swap(names_, other.names_);
    return *this;
  }
  ~ParameterCopy() {
    for (VARIANT& value : values_) VariantClear(&value);
  }

  HRESULT Assign(const DISPPARAMS* params) {
    if (!params || params->cArgs == 0) return S_OK;
    if (!params->rgvarg || params->cNamedArgs > params->cArgs ||
        (params->cNamedArgs && !params->rgdispidNamedArgs)) {
      return E_INVALIDARG;
    }
    values_.reserve(params->cArgs);
    for (UINT i = 0; i < params->cArgs; ++i) {
      values_.emplace_back();
      VariantInit(&values_.back());
      HRESULT hr = VariantCopy(&values_.back(), &params->rgvarg[i]);
      if (FAILED(hr)) return hr;
    }
    names_.assign(params->rgdispidNamedArgs, params->rgdispidNamedArgs + params->cNamedArgs);
    return S_OK;
  }

  // A view for a lookup service, which reads the parameters.
  DISPPARAMS View() {
    return {values_.empty() ? nullptr : values_.data(), names_.empty() ? nullptr : names_.data(),
            static_cast<UINT>(values_.size()), static_cast<UINT>(names_.size())};
  }

  // A copy that the caller owns: variants to clear, arrays to free with CoTaskMemFree.
  HRESULT CopyOut(DISPPARAMS* out) const {
    *out = {nullptr, nullptr, 0, 0};
    if (values_.empty()) return S_OK;
    auto* values = static_cast<VARIANT*>(CoTaskMemAlloc(values_.size() * sizeof(VARIANT)));
    if (!values) return E_OUTOFMEMORY;
    DISPID* names = nullptr;
    if (!names_.empty()) {
      names = static_cast<DISPID*>(CoTaskMemAlloc(names_.size() * sizeof(DISPID)));
      if (!names) {
        CoTaskMemFree(values);
        return E_OUTOFMEMORY;
      }
      std::copy(names_.begin(), names_.end(), names);
    }
    for (size_t i = 0; i < values_.size(); ++i) VariantInit(&values[i]);
    for (size_t i = 0; i < values_.size(); ++i) {
      HRESULT hr = VariantCopy(&values[i], &values_[i]);
      if (FAILED(hr)) {
        for (size_t j = 0; j < i; ++j) VariantClear(&values[j]);
        CoTaskMemFree(values);
        CoTaskMemFree(names);
        return hr;
      }
    }
    *out = {values, names, static_cast<UINT>(values_.size()), static_cast<UINT>(names_.size())};
    return S_OK;
  }

 private:
  std::vector<VARIANT> values_;
  std::vector<DISPID> names_;
};

struct ErrorRecord {
  ERRORINFO info;
  DWORD lookupId;
  ParameterCopy params;
  ComPtr<IUnknown> customError;
  DWORD dynamicErrorId;
};

// The store. Its own IErrorInfo speaks for the newest record. Used on one thread at a time, as the
// thread's error object is.
class ErrorRecords final : public IErrorRecords, public IErrorInfo, private platform::RefCounted {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    return platform::QueryInterfaces<IErrorRecords, IErrorInfo>(this, riid, object);
  }
  ULONG AddRef() override { return AddReference(); }
  ULONG Release() override { return DropReference(); }

  HRESULT AddErrorRecord(ERRORINFO* info, DWORD lookupId, DISPPARAMS* params, IUnknown* customError,
                         DWORD dynamicErrorId) override {
    if (!info) return E_INVALIDARG;
    return Guarded([&] {
      ErrorRecord record{*info, lookupId, {}, ComPtr<IUnknown>(customError), dynamicErrorId};
      HRESULT hr = record.params.Assign(params);
      if (FAILED(hr)) return hr;
      records_.push_back(std::move(record));
      return S_OK;
    });
  }

  HRESULT GetBasicErrorInfo(ULONG record, ERRORINFO* info) override {
    if (!info) return E_INVALIDARG;
    if (record >= records_.size()) return DISP_E_BADINDEX;
    *info = records_[record].info;
    return S_OK;
  }

  HRESULT GetCustomErrorObject(ULONG record, REFIID riid, IUnknown** object) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (record >= records_.size()) return DISP_E_BADINDEX;
    const ComPtr<IUnknown>& custom = records_[record].customError;
    // A record without a custom error object answers success with none.
    if (!custom) return S_OK;
    return custom->QueryInterface(riid, reinterpret_cast<void**>(object));
  }

  HRESULT GetErrorInfo(ULONG record, LCID locale, IErrorInfo** info) override {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    if (record >= records_.size()) return DISP_E_BADINDEX;
    ErrorRecord& entry = records_[record];
    ComPtr<IErrorLookup> lookup;
    HRESULT hr = CoCreateInstance(entry.info.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IErrorLookup,
                                  lookup.put_void());
    if (FAILED(hr)) return hr;
    DISPPARAMS params = entry.params.View();
    BString source;
    BString description;
    hr = lookup->GetErrorDescription(entry.info.hrError, entry.lookupId, &params, locale, &source,
                                     &description);
    if (FAILED(hr)) return hr;
    BString helpFile;
    DWORD helpContext = 0;
    hr = lookup->GetHelpInfo(entry.info.hrError, entry.lookupId, locale, &helpFile, &helpContext);
    if (FAILED(hr)) return hr;
    ComPtr<ICreateErrorInfo> created;
    hr = CreateErrorInfo(created.put());
    if (FAILED(hr)) return hr;
    created->SetGUID(entry.info.iid);
    created->SetHelpContext(helpContext);
    if (FAILED(hr = created->SetSource(source)) ||
        FAILED(hr = created->SetDescription(description)) ||
        FAILED(hr = created->SetHelpFile(helpFile))) {
      return hr;
    }
    ComPtr<IErrorInfo> result;
    hr = created.As(&result);
    if (FAILED(hr)) return hr;
    *info = result.detach();
    return S_OK;
  }

  HRESULT GetErrorParameters(ULONG record, DISPPARAMS* params) override {
    if (!params) return E_INVALIDARG;
    if (record >= records_.size()) return DISP_E_BADINDEX;
    return records_[record].params.CopyOut(params);
  }

  HRESULT GetRecordCount(ULONG* count) override {
    if (!count) return E_INVALIDARG;
    *count = static_cast<ULONG>(records_.size());
    return S_OK;
  }

  // IErrorInfo of the newest record. An empty store has nothing to tell: a null identifier, no
  // texts and help context 0.
  HRESULT GetGUID(GUID* guid) override {
    if (!guid) return E_POINTER;
    *guid = records_.empty() ? GUID_NULL : records_.back().info.iid;
    return S_OK;
  }
  HRESULT GetSource(BSTR* source) override {
    return Newest(source, [](IErrorInfo* info, BSTR* out) { return info->GetSource(out); });
  }
  HRESULT GetDescription(BSTR* description) override {
    return Newest(description,
                  [](IErrorInfo* info, BSTR* out) { return info->GetDescription(out); });
  }
  HRESULT GetHelpFile(BSTR* helpFile) override {
    return Newest(helpFile, [](IErrorInfo* info, BSTR* out) { return info->GetHelpFile(out); });
  }
  HRESULT GetHelpContext(DWORD* helpContext) override {
    return Newest(helpContext,
                  [](IErrorInfo* info, DWORD* out) { return info->GetHelpContext(out); });
  }

 private:
  template <class T, class Get>
  HRESULT Newest(T* out, Get get) {
    if (!out) return E_POINTER;
    *out = T{};
    if (records_.empty()) return S_OK;
    ComPtr<IErrorInfo> info;
    HRESULT hr = GetErrorInfo(static_cast<ULONG>(records_.size() - 1), 0, info.put());
    if (FAILED(hr)) return hr;
    return get(info.get(), out);
  }

  std::vector<ErrorRecord> records_;
};

}  // namespace

namespace platform {

HRESULT CreateErrorRecordsFactory(IClassFactory** factory) {
  return CreateBuiltinFactory<ErrorRecords>(factory);
}

}  // namespace platform
