#include "sorting/sorted_ids_from_memory.h"

namespace recordkit {

SortedIDsFromMemory::SortedIDsFromMemory(ITableSort* sort, LONG count)
    : framework::Unknown(nullptr), sort_(sort), count_(count) {}

HRESULT SortedIDsFromMemory::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IEnumIDs) return AnswerInterface(static_cast<IEnumIDs*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT SortedIDsFromMemory::Next(LONG* id) {
  if (!id) return E_POINTER;
  *id = -1;
  if (position_ >= count_) return S_FALSE;
  return sort_->get_IDByIndex(position_++, id);
}

HRESULT SortedIDsFromMemory::Reset() {
  position_ = 0;
  return S_OK;
}

}  // namespace recordkit
