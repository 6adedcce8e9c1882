// FileSelection: the selection of tables without a database behind them (dBASE, shapefile, INFO
// and coverage tables); its stored form is a record-number set bounded by the table's row count,
// which the table's own search takes as the filter's ID set.
#pragma once
#include "selections/id_set_selection.h"

namespace recordkit {

class FileSelection final : public IdSetSelection, public IFileSelectionSetImpl {
 public:
  explicit FileSelection(IUnknown* outer) : IdSetSelection(outer) {}
  FileSelection(ITable* table, IFIDSet* numbers) : IdSetSelection(table, numbers) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FileSelection"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_RecordNumberSet(IRecordNumberSet** set) override;
  HRESULT get_InMemory(VARIANT_BOOL* inMemory) override;

 protected:
  HRESULT CreateIdSet() override;
  IdSetSelection* NewSelection() override;
  bool IsPartner(ISelectionSet* other, bool* inMemory) override;
  HRESULT CombineIdSets(ISelectionSet* other, ovixSetOperation operation,
                        ISelectionSet** result) override;
  // One query of the table with a copy of the filter that carries the selection's record numbers,
  // intersected with the filter's own ID set when it carries one (for updates too).
  HRESULT SearchIdSet(IQueryFilter* filter, VARIANT_BOOL recycling, bool update, bool basic,
                      ICursor** cursor) override;
};

}  // namespace recordkit
