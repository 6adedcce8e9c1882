// Helpers of the error tests: reading what an error object and the thread's error information hold.
#pragma once
#include <string>
#include <vector>

#include <interfaces/geodatabase/errors.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/errorinfo.h>
#include <platform/windows.h>

namespace recordkit {

// One record as the records store resolves it.
struct RecordView {
  HRESULT code;
  CLSID lookup;
  IID iid;
  std::wstring source;
  std::wstring description;
  DWORD helpContext;
};

inline std::vector<RecordView> ReadRecords(IUnknown* error) {
  std::vector<RecordView> out;
  ComPtr<IErrorRecords> records;
  if (!error || FAILED(error->QueryInterface(IID_IErrorRecords, records.put_void()))) return out;
  ULONG count = 0;
  records->GetRecordCount(&count);
  for (ULONG i = 0; i < count; ++i) {
    RecordView view{};
    ERRORINFO basic{};
    records->GetBasicErrorInfo(i, &basic);
    view.code = basic.hrError;
    view.lookup = basic.clsid;
    view.iid = basic.iid;
    ComPtr<IErrorInfo> info;
    if (SUCCEEDED(records->GetErrorInfo(i, 0, info.put())) && info) {
      BString source, description;
      info->GetSource(&source);
      info->GetDescription(&description);
      info->GetHelpContext(&view.helpContext);
      if (source.get()) view.source = source.get();
      if (description.get()) view.description = description.get();
    }
    out.push_back(view);
  }
  return out;
}

// Takes the thread's error information.
inline ComPtr<IErrorInfo> TakeThreadError() {
  ComPtr<IErrorInfo> info;
  GetErrorInfo(0, info.put());
  return info;
}

}  // namespace recordkit
