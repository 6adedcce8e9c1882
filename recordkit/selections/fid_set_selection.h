// FIDSetSelection: the selection of tables that keep no selection table of their own; its stored
// form is an object ID set, searched batch by batch through ID where clauses.
#pragma once
#include "selections/id_set_selection.h"

namespace recordkit {

class FIDSetSelection final : public IdSetSelection, public IFIDSetSelectionImpl {
 public:
  explicit FIDSetSelection(IUnknown* outer) : IdSetSelection(outer) {}
  FIDSetSelection(ITable* table, IFIDSet* ids) : IdSetSelection(table, ids) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FIDSetSelection"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_InMemory(VARIANT_BOOL* inMemory) override;
  HRESULT get_FIDSet(IFIDSet** set) override;

 protected:
  HRESULT CreateIdSet() override;
  IdSetSelection* NewSelection() override;
  bool IsPartner(ISelectionSet* other, bool* inMemory) override;
  HRESULT CombineIdSets(ISelectionSet* other, ovixSetOperation operation,
                        ISelectionSet** result) override;
  HRESULT SearchIdSet(IQueryFilter* filter, VARIANT_BOOL recycling, bool update, bool basic,
                      ICursor** cursor) override;
  // A filter that carries its own ID set is walked through that set.
  HRESULT FillIdSet(IQueryFilter* filter, ovixSelectionOption option) override;
};

}  // namespace recordkit
