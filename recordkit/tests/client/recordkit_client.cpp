// A second process that uses recordkit through the registry alone: it finds classes by their
// ProgIDs and creates them by the class identifiers found. Exits 0 when every check holds, else
// prints the first failed check and exits 1.
#include <cstdio>

#include <interfaces/geodatabase/collections.h>
#include <interfaces/geodatabase/errors.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/windows.h>

namespace {

int Fail(const char* what, HRESULT hr = S_OK) {
  std::fprintf(stderr, "recordkit_client: %s (0x%08X)\n", what, static_cast<unsigned>(hr));
  return 1;
}

template <class I>
HRESULT CreateByProgId(const wchar_t* progId, REFCLSID expected, ComPtr<I>* object) {
  CLSID clsid = GUID_NULL;
  HRESULT hr = CLSIDFromProgID(progId, &clsid);
  if (FAILED(hr)) return hr;
  if (clsid != expected) return E_UNEXPECTED;
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<I>(), object->put_void());
}

int Run() {
  ComPtr<IFDOErrorManager> manager;
  HRESULT hr = CreateByProgId(L"strataForm.FdoErrorManager.1", CLSID_FdoErrorManager, &manager);
  if (FAILED(hr)) return Fail("create FdoErrorManager by ProgID", hr);
  BString message;
  if (manager->GetErrorMessage(E_FAIL, &message) != S_OK || message.empty()) {
    return Fail("message of E_FAIL from the library's string table");
  }

  ComPtr<IFieldArray> fields;
  hr = CreateByProgId(L"strataForm.FieldArray", CLSID_FieldArray, &fields);
  LONG count = -1;
  if (FAILED(hr) || FAILED(fields->get_Count(&count)) || count != 0)
    return Fail("create an empty FieldArray", hr);

  ComPtr<IUnknown> lookup;
  hr = CreateByProgId(L"strataForm.GeoDatabase Error Lookup Service.1", CLSID_GeoDatabaseELS,
                      &lookup);
  if (FAILED(hr)) return Fail("create the error lookup service by its ProgID with spaces", hr);

  manager = nullptr;
  fields = nullptr;
  lookup = nullptr;
  CoFreeUnusedLibraries();
  return 0;
}

}  // namespace

int main() { return Run(); }
