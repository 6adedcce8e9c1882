// IndexedFIDSets: object ID sets keyed by class ID, each held with a reference, that enumerates
// itself.
#pragma once
#include <interfaces/geodatabase/id_sets.h>
#include <platform/com_ptr.h>

#include <framework/unknown.h>

#include "idsets/id_hash_table.h"

namespace recordkit {

class IndexedFIDSets final : public framework::Unknown, public IEnumFIDSet, public IIndexedFIDSets {
 public:
  explicit IndexedFIDSets(IUnknown* outer);
  ~IndexedFIDSets() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"IndexedFIDSets"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // IEnumFIDSet; a walk that was never reset starts from the first entry.
  HRESULT Next(LONG* classId, IFIDSet** set) override;
  HRESULT Reset() override;

  // IIndexedFIDSets
  HRESULT Add(LONG classId, IFIDSet* set) override;
  HRESULT Remove(LONG classId) override;
  HRESULT Find(LONG classId, IFIDSet** set) override;
  HRESULT Size(LONG* count) override;
  HRESULT ReleaseObjects() override;

 private:
  IdHashTable<ComPtr<IFIDSet>> table_{17};
  IdHashTable<ComPtr<IFIDSet>>::Position position_;
};

}  // namespace recordkit
