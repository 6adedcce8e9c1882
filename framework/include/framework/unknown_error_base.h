// Error reporting that every framework object carries: a method that fails with a message of its
// own returns Error(code, message number, 0, interface) and the thread's error information is set.
#pragma once
#include <platform/guid.h>

namespace framework {

class UnknownErrorBase {
 public:
  // The source of the object's error information (its ProgID) and its help file; null when none.
  virtual const wchar_t* GetProgID() { return nullptr; }
  virtual const wchar_t* GetHelpFile() { return nullptr; }

  // Reports the string of that number from the library's string table; answers `hr`.
  HRESULT Error(HRESULT hr, USHORT resourceId, DWORD helpContext, REFIID riid);
  // Reports the text (also an empty one); answers `hr`.
  HRESULT Error(HRESULT hr, const wchar_t* text, DWORD helpContext, REFIID riid);
  // Adds a record to the error-records object on the thread, keeping the errors set before; answers
  // `hr`.
  HRESULT ChainError(HRESULT hr, DWORD lookupId, REFCLSID clsid, REFIID riid);

 protected:
  UnknownErrorBase() = default;
  ~UnknownErrorBase() = default;
  HRESULT ErrorInternal(HRESULT hr, USHORT resourceId, const wchar_t* text, DWORD helpContext,
                        REFIID riid);
};

}  // namespace framework
