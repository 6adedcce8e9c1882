// IndexedObjectSet: a pool of open rows keyed by object ID, each held with one reference, that
// drops the rows nobody else holds and folds other pools into itself. IndexedObjectsEnum walks a
// pool with a position of its own and keeps the pool alive meanwhile.
#pragma once
#include <interfaces/geodatabase/id_sets.h>
#include <platform/com_ptr.h>

#include <framework/unknown.h>

#include "idsets/id_hash_table.h"

namespace recordkit {

class IndexedObjectSet final : public framework::Unknown, public IIndexedObjectSet {
 public:
  using Table = IdHashTable<ComPtr<IRow>>;

  explicit IndexedObjectSet(IUnknown* outer);
  ~IndexedObjectSet() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"IndexedObjectSet"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT Add(LONG objectId, IRow* row) override;
  HRESULT Remove(LONG objectId, IRow* row) override;
  HRESULT Find(LONG objectId, IRow** row) override;
  HRESULT Size(LONG* count) override;
  HRESULT GarbageCollectObjects(LONG* count) override;
  HRESULT ReleaseObjects() override;
  HRESULT MergeIn(IIndexedObjectSet* other) override;
  HRESULT get_IndexedObjects(IEnumIndexedObjects** objects) override;

  const Table& Entries() const { return table_; }

 private:
  Table table_{10007};
};

class IndexedObjectsEnum final : public framework::Unknown, public IEnumIndexedObjects {
 public:
  explicit IndexedObjectsEnum(IndexedObjectSet* set);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"IndexedObjectsEnum"; }

  HRESULT Next(LONG* objectId, IRow** row) override;
  HRESULT Reset() override;

 private:
  ComPtr<IIndexedObjectSet> hold_;  // keeps the pool alive while the enumerator lives
  IndexedObjectSet* set_;
  IndexedObjectSet::Table::Position position_;
};

}  // namespace recordkit
