#include "idsets/indexed_id_mapping.h"

#include <platform/guarded.h>

namespace recordkit {

IndexedIDMapping::IndexedIDMapping(IUnknown* outer) : framework::Unknown(outer) {}

HRESULT IndexedIDMapping::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IIndexedIDMapping)
    return AnswerInterface(static_cast<IIndexedIDMapping*>(this), object);
  if (riid == IID_IEnumIDMapping)
    return AnswerInterface(static_cast<IEnumIDMapping*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT IndexedIDMapping::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_IndexedIDMapping;
  return S_OK;
}

HRESULT IndexedIDMapping::Next(LONG* id, LONG* mappedId) {
  if (!id || !mappedId) return E_POINTER;
  *id = 0;
  *mappedId = 0;
  auto* entry = table_.Step(&position_);
  if (!entry) return S_FALSE;
  *id = entry->key;
  *mappedId = entry->value;
  return S_OK;
}

HRESULT IndexedIDMapping::Reset() {
  position_ = {};
  return S_OK;
}

HRESULT IndexedIDMapping::Add(LONG id, LONG mappedId) {
  return Guarded([&] {
    bool isNew = false;
    table_.Insert(id, &isNew)->value = mappedId;
    return isNew ? S_OK : E_FAIL;
  });
}

HRESULT IndexedIDMapping::Remove(LONG id) { return table_.Remove(id) ? S_OK : S_FALSE; }

HRESULT IndexedIDMapping::Find(LONG id, LONG* mappedId) {
  if (!mappedId) return E_POINTER;
  auto* entry = table_.Find(id);
  if (!entry) return S_FALSE;
  *mappedId = entry->value;
  return S_OK;
}

HRESULT IndexedIDMapping::Size(LONG* count) {
  if (!count) return E_POINTER;
  *count = table_.Size();
  return S_OK;
}

}  // namespace recordkit
