#include <recordkitlib/cursor_util.h>

#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <recordkitlib/sql_in_list.h>

#include <vector>

namespace recordkitlib {

namespace CursorUtil {

HRESULT CloneFilter(IQueryFilter* filter, IQueryFilter** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  if (!filter) {
    return CoCreateInstance(CLSID_QueryFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IQueryFilter,
                            reinterpret_cast<void**>(copy));
  }
  ComPtr<IClone> source;
  HRESULT hr = filter->QueryInterface(IID_IClone, source.put_void());
  if (FAILED(hr) || !source) return FAILED(hr) ? hr : E_NOINTERFACE;
  ComPtr<IClone> made;
  if (FAILED(hr = source->Clone(made.put())) || !made) return FAILED(hr) ? hr : E_FAIL;
  return made->QueryInterface(IID_IQueryFilter, reinterpret_cast<void**>(copy));
}

HRESULT CreateIDWhereClause(const wchar_t* oidFieldName, LONG count, const LONG* ids,
                            BSTR* clause) {
  if (!oidFieldName || !clause || (count > 0 && !ids)) return E_POINTER;
  *clause = nullptr;
  return Guarded([&] {
    std::vector<LONG> list(ids, ids + (count > 0 ? count : 0));
    // No ID at all is a clause that no row meets.
    std::wstring text = list.empty()
                            ? std::wstring(L"1 = 0")
                            : sql_in_list::IdClauses(oidFieldName, list, list.size()).front();
    *clause = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *clause ? S_OK : E_OUTOFMEMORY;
  });
}

HRESULT AddIDWhereClause(IQueryFilter* filter, const wchar_t* clause) {
  if (!filter || !clause) return E_POINTER;
  return Guarded([&] {
    BString former;
    HRESULT hr = filter->get_WhereClause(&former);
    if (FAILED(hr)) return hr;
    std::wstring text = clause;
    if (former.get() && SysStringLen(former.get()) > 0) {
      text =
          L"(" + std::wstring(former.get(), SysStringLen(former.get())) + L") AND (" + text + L")";
    }
    return filter->put_WhereClause(BString(text.data(), static_cast<UINT>(text.size())));
  });
}

}  // namespace CursorUtil

}  // namespace recordkitlib
