#include "selections/id_cursor_from_memory.h"

#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/table_impl.h>

namespace recordkit {

IDCursorFromMemory::IDCursorFromMemory() : framework::Unknown(nullptr) {}

HRESULT IDCursorFromMemory::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IEnumIDs) return AnswerInterface(static_cast<IEnumIDs*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT IDCursorFromMemory::Initialize(ISelectionSet* set, LONG rowCount) {
  if (!set) return E_POINTER;
  set_ = ComPtr<ISelectionSet>(set);
  rowCount_ = rowCount;
  ComPtr<ITable> target;
  ComPtr<IClass> schema;
  VARIANT_BOOL hasOID = VARIANT_FALSE;
  if (FAILED(set->QueryInterface(IID_ISelectionSetImpl, impl_.put_void())) || !impl_ ||
      FAILED(set->get_Target(target.put())) || !target ||
      FAILED(target->QueryInterface(IID_IClass, schema.put_void())) || !schema ||
      FAILED(schema->get_HasOID(&hasOID)) || hasOID != VARIANT_TRUE) {
    return E_FAIL;
  }
  position_ = 0;
  return S_OK;
}

HRESULT IDCursorFromMemory::Next(LONG* id) {
  if (!id) return E_POINTER;
  *id = -1;
  if (position_ >= rowCount_) return S_FALSE;
  ComPtr<IRow> row;
  HRESULT hr = impl_->get_Row(position_, row.put());
  if (FAILED(hr)) return E_FAIL;
  if (hr == S_FALSE || !row) return S_FALSE;
  if (FAILED(row->get_OID(id))) {
    *id = -1;
    return E_FAIL;
  }
  ++position_;
  return S_OK;
}

HRESULT IDCursorFromMemory::Reset() {
  position_ = 0;
  return S_OK;
}

}  // namespace recordkit
