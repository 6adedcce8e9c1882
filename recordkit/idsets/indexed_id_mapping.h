// IndexedIDMapping: a mapping from one 32-bit ID to another that enumerates itself.
#pragma once
#include <interfaces/geodatabase/id_sets.h>

#include <framework/unknown.h>

#include "idsets/id_hash_table.h"

namespace recordkit {

class IndexedIDMapping final : public framework::Unknown,
                               public IEnumIDMapping,
                               public IIndexedIDMapping {
 public:
  explicit IndexedIDMapping(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"IndexedIDMapping"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // IEnumIDMapping; a walk that was never reset starts from the first entry.
  HRESULT Next(LONG* id, LONG* mappedId) override;
  HRESULT Reset() override;

  // IIndexedIDMapping
  HRESULT Add(LONG id, LONG mappedId) override;
  HRESULT Remove(LONG id) override;
  HRESULT Find(LONG id, LONG* mappedId) override;
  HRESULT Size(LONG* count) override;

 private:
  IdHashTable<LONG> table_{83};
  IdHashTable<LONG>::Position position_;
};

}  // namespace recordkit
