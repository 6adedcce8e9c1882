#include <framework/unknown_error_base.h>

#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/errorinfo.h>
#include <zyqcore/create_instance.h>

#include <framework/debug_report.h>
#include <framework/module.h>

namespace framework {

namespace {

// Message texts are short; a longer one is cut.
constexpr int kMessageChars = 2048;

}  // namespace

HRESULT UnknownErrorBase::Error(HRESULT hr, USHORT resourceId, DWORD helpContext, REFIID riid) {
  return ErrorInternal(hr, resourceId, nullptr, helpContext, riid);
}

HRESULT UnknownErrorBase::Error(HRESULT hr, const wchar_t* text, DWORD helpContext, REFIID riid) {
  return ErrorInternal(hr, 0, text, helpContext, riid);
}

HRESULT UnknownErrorBase::ErrorInternal(HRESULT hr, USHORT resourceId, const wchar_t* text,
                                        DWORD helpContext, REFIID riid) {
  const wchar_t* progId = GetProgID();
  ComPtr<ICreateErrorInfo> create;
  if (FAILED(CreateErrorInfo(create.put())) || !create) return hr;
  create->SetGUID(riid);
  create->SetHelpFile(const_cast<LPOLESTR>(GetHelpFile()));
  create->SetHelpContext(helpContext);

  wchar_t loaded[kMessageChars];
  const wchar_t* description = text;
  if (!description) {
    if (LoadStringW(ResourceModule(), resourceId, loaded, kMessageChars) <= 0) return hr;
    description = loaded;
  }
  create->SetDescription(const_cast<LPOLESTR>(description));
  create->SetSource(const_cast<LPOLESTR>(progId));

  if (ComPtr<IErrorInfo> info = QueryAs<IErrorInfo>(create.get())) SetErrorInfo(0, info.get());
  return hr;
}

HRESULT UnknownErrorBase::ChainError(HRESULT hr, DWORD lookupId, REFCLSID clsid, REFIID riid) {
  ComPtr<IErrorInfo> current;
  GetErrorInfo(0, current.put());

  ComPtr<IErrorRecords> records;
  if (current) {
    HRESULT queried = current->QueryInterface(IID_IErrorRecords, records.put_void());
    if (FAILED(queried)) ReportFailedQuery(IID_IErrorRecords, queried);
  }
  if (!records) {
    SetErrorInfo(0, nullptr);
    // A failed creation is written to the debug output by the creation helper.
    HRESULT created = ZyqCreateInstance(CLSID_OVIXExtendedErrorInfo, nullptr, CLSCTX_ALL,
                                        IID_IErrorRecords, records.put_void());
    if (FAILED(created) || !records) {
      // The error taken from the thread goes back rather than being lost with the new one.
      if (current) SetErrorInfo(0, current.get());
      return hr;
    }
  }

  ERRORINFO info{};
  info.hrError = hr;
  info.dwMinor = 0;
  info.clsid = clsid;
  info.iid = riid;
  info.dispid = 0;
  records->AddErrorRecord(&info, lookupId, nullptr, nullptr, 0);

  if (ComPtr<IErrorInfo> chained = QueryAs<IErrorInfo>(records.get()))
    SetErrorInfo(0, chained.get());
  return hr;
}

}  // namespace framework
