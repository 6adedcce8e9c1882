#include "idsets/indexed_fid_sets.h"

#include <platform/guarded.h>

namespace recordkit {

IndexedFIDSets::IndexedFIDSets(IUnknown* outer) : framework::Unknown(outer) {}

IndexedFIDSets::~IndexedFIDSets() { ReleaseObjects(); }

HRESULT IndexedFIDSets::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IIndexedFIDSets)
    return AnswerInterface(static_cast<IIndexedFIDSets*>(this), object);
  if (riid == IID_IEnumFIDSet) return AnswerInterface(static_cast<IEnumFIDSet*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT IndexedFIDSets::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_IndexedFIDSets;
  return S_OK;
}

HRESULT IndexedFIDSets::Next(LONG* classId, IFIDSet** set) {
  if (!classId || !set) return E_POINTER;
  *classId = 0;
  *set = nullptr;
  auto* entry = table_.Step(&position_);
  if (!entry) return S_FALSE;
  *classId = entry->key;
  return entry->value.CopyTo(set);
}

HRESULT IndexedFIDSets::Reset() {
  position_ = {};
  return S_OK;
}

HRESULT IndexedFIDSets::Add(LONG classId, IFIDSet* set) {
  return Guarded([&] {
    bool isNew = false;
    auto* entry = table_.Insert(classId, &isNew);
    entry->value = ComPtr<IFIDSet>(set);
    return isNew ? S_OK : E_FAIL;
  });
}

HRESULT IndexedFIDSets::Remove(LONG classId) { return table_.Remove(classId) ? S_OK : S_FALSE; }

HRESULT IndexedFIDSets::Find(LONG classId, IFIDSet** set) {
  if (!set) return E_POINTER;
  auto* entry = table_.Find(classId);
  if (!entry) return S_FALSE;
  return entry->value.CopyTo(set);
}

HRESULT IndexedFIDSets::Size(LONG* count) {
  if (!count) return E_POINTER;
  *count = table_.Size();
  return S_OK;
}

HRESULT IndexedFIDSets::ReleaseObjects() {
  table_.Clear();
  position_ = {-1, 0};
  return S_OK;
}

}  // namespace recordkit
