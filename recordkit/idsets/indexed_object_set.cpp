#include "idsets/indexed_object_set.h"

#include <new>
#include <vector>

#include <platform/guarded.h>

namespace recordkit {

namespace {

// Whether the pool's reference is the only one a row has. The count is read from a balanced
// AddRef/Release probe while the pool's own reference keeps the row alive, so the row is never
// touched after a release that may have destroyed it; a row whose count is misreported is at worst
// kept, or dropped from the pool while its other holders keep it alive.
bool OnlyPoolHoldsIt(IRow* row) {
  ULONG withProbe = row->AddRef();
  row->Release();
  return withProbe == 2;
}

}  // namespace

IndexedObjectSet::IndexedObjectSet(IUnknown* outer) : framework::Unknown(outer) {}

IndexedObjectSet::~IndexedObjectSet() { ReleaseObjects(); }

HRESULT IndexedObjectSet::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IIndexedObjectSet)
    return AnswerInterface(static_cast<IIndexedObjectSet*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT IndexedObjectSet::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_IndexedObjectSet;
  return S_OK;
}

HRESULT IndexedObjectSet::Add(LONG objectId, IRow* row) {
  return Guarded([&] {
    bool isNew = false;
    Table::Entry* entry = table_.Insert(objectId, &isNew);
    ComPtr<IRow> previous = std::move(entry->value);
    entry->value = ComPtr<IRow>(row);
    return isNew ? S_OK : E_FAIL;  // the row given up is released last, by `previous`
  });
}

HRESULT IndexedObjectSet::Remove(LONG objectId, IRow*) {
  return table_.Remove(objectId) ? S_OK : S_FALSE;
}

HRESULT IndexedObjectSet::Find(LONG objectId, IRow** row) {
  if (!row) return E_POINTER;
  Table::Entry* entry = table_.Find(objectId);
  if (!entry) return S_FALSE;
  return entry->value.CopyTo(row);
}

HRESULT IndexedObjectSet::Size(LONG* count) {
  if (!count) return E_POINTER;
  *count = table_.Size();
  return S_OK;
}

HRESULT IndexedObjectSet::GarbageCollectObjects(LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return Guarded([&] {
    std::vector<LONG> unused;
    Table::Position position;
    while (Table::Entry* entry = table_.Step(&position)) {
      if (!entry->value || OnlyPoolHoldsIt(entry->value.get())) unused.push_back(entry->key);
    }
    // Each entry is unlinked before its row is let go.
    for (LONG id : unused) table_.Remove(id);
    *count = static_cast<LONG>(unused.size());
    return S_OK;
  });
}

HRESULT IndexedObjectSet::ReleaseObjects() {
  table_.Clear();
  return S_OK;
}

HRESULT IndexedObjectSet::MergeIn(IIndexedObjectSet* other) {
  if (!other) return E_POINTER;
  // A pool merged into itself would only be emptied.
  if (other == static_cast<IIndexedObjectSet*>(this)) return S_OK;
  LONG collected = 0;
  other->GarbageCollectObjects(&collected);
  ComPtr<IEnumIndexedObjects> walk;
  if (SUCCEEDED(other->get_IndexedObjects(walk.put())) && walk) {
    LONG id = -1;
    ComPtr<IRow> row;
    while (walk->Next(&id, row.put()) == S_OK) Add(id, row.get());
  }
  other->ReleaseObjects();
  return S_OK;
}

HRESULT IndexedObjectSet::get_IndexedObjects(IEnumIndexedObjects** objects) {
  if (!objects) return E_POINTER;
  *objects = nullptr;
  auto* walk = new (std::nothrow) IndexedObjectsEnum(this);
  if (!walk) return E_OUTOFMEMORY;
  *objects = walk;
  return S_OK;
}

IndexedObjectsEnum::IndexedObjectsEnum(IndexedObjectSet* set)
    : framework::Unknown(nullptr), hold_(static_cast<IIndexedObjectSet*>(set)), set_(set) {}

HRESULT IndexedObjectsEnum::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IEnumIndexedObjects)
    return AnswerInterface(static_cast<IEnumIndexedObjects*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT IndexedObjectsEnum::Next(LONG* objectId, IRow** row) {
  if (!objectId || !row) return E_POINTER;
  *objectId = -1;
  *row = nullptr;
  IndexedObjectSet::Table::Entry* entry = set_->Entries().Step(&position_);
  if (!entry) return S_FALSE;
  *objectId = entry->key;
  return entry->value.CopyTo(row);
}

HRESULT IndexedObjectsEnum::Reset() {
  position_ = {};
  return S_OK;
}

}  // namespace recordkit
