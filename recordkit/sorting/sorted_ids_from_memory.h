// SortedIDsFromMemory: the object IDs of a table sort's result, one by one, read from the sort as
// they are handed out.
#pragma once
#include <interfaces/geodatabase/table_sort.h>
#include <platform/com_ptr.h>

#include <framework/unknown.h>

namespace recordkit {

class SortedIDsFromMemory final : public framework::Unknown, public IEnumIDs {
 public:
  // `count` is the number of IDs the sort held when the enumerator was made; a later sort does not
  // change it.
  SortedIDsFromMemory(ITableSort* sort, LONG count);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"SortedIDsFromMemory"; }

  HRESULT Next(LONG* id) override;
  HRESULT Reset() override;

 private:
  ComPtr<ITableSort> sort_;
  LONG count_;
  LONG position_ = 0;
};

}  // namespace recordkit
