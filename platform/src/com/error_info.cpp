// Error objects and the thread's error object.
#include <new>

#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/errorinfo.h>

#include "com/ref_counted.h"

namespace {

// Copies a text into an owned string; false when the copy could not be allocated.
bool Assign(BString& target, const wchar_t* text) {
  BString copy(text);
  if (text && !copy.get()) return false;
  target = std::move(copy);
  return true;
}

HRESULT CopyOut(const BString& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = text.copy();
  return text.get() && !*out ? E_OUTOFMEMORY : S_OK;
}

// An error object: written through ICreateErrorInfo, read through IErrorInfo. Used on one thread
// at a time, as the thread's error object is.
class ErrorObject final : public IErrorInfo, public ICreateErrorInfo, private platform::RefCounted {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    return platform::QueryInterfaces<IErrorInfo, ICreateErrorInfo>(this, riid, object);
  }
  ULONG AddRef() override { return AddReference(); }
  ULONG Release() override { return DropReference(); }

  HRESULT GetGUID(GUID* guid) override {
    if (!guid) return E_POINTER;
    *guid = guid_;
    return S_OK;
  }
  HRESULT GetSource(BSTR* source) override { return CopyOut(source_, source); }
  HRESULT GetDescription(BSTR* description) override { return CopyOut(description_, description); }
  HRESULT GetHelpFile(BSTR* helpFile) override { return CopyOut(helpFile_, helpFile); }
  HRESULT GetHelpContext(DWORD* helpContext) override {
    if (!helpContext) return E_POINTER;
    *helpContext = helpContext_;
    return S_OK;
  }

  HRESULT SetGUID(REFGUID guid) override {
    guid_ = guid;
    return S_OK;
  }
  HRESULT SetSource(LPOLESTR source) override {
    return Assign(source_, source) ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT SetDescription(LPOLESTR description) override {
    return Assign(description_, description) ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT SetHelpFile(LPOLESTR helpFile) override {
    return Assign(helpFile_, helpFile) ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT SetHelpContext(DWORD helpContext) override {
    helpContext_ = helpContext;
    return S_OK;
  }

 private:
  GUID guid_ = GUID_NULL;
  BString source_;
  BString description_;
  BString helpFile_;
  DWORD helpContext_ = 0;
};

// The thread's error object; released when the thread ends.
thread_local ComPtr<IErrorInfo> t_errorInfo;

}  // namespace

PLATFORM_API HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) {
  if (reserved != 0) return E_INVALIDARG;
  // Release the old object only after the new one is in place: its release may set error
  // information of its own.
  ComPtr<IErrorInfo> previous = std::move(t_errorInfo);
  t_errorInfo = ComPtr<IErrorInfo>(info);
  return S_OK;
}

PLATFORM_API HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (reserved != 0) return E_INVALIDARG;
  *info = t_errorInfo.detach();
  return *info ? S_OK : S_FALSE;
}

PLATFORM_API HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
  if (!info) return E_POINTER;
  *info = new (std::nothrow) ErrorObject();
  return *info ? S_OK : E_OUTOFMEMORY;
}
