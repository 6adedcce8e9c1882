// IDCursorFromTable: the object IDs of a stored database selection, read from the "ObjectID" column
// of its rows in the selection table, in the order the table's query returns them.
#pragma once
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/selections.h>
#include <platform/com_ptr.h>

#include <framework/unknown.h>

namespace recordkit {

class IDCursorFromTable final : public framework::Unknown, public IEnumIDs {
 public:
  IDCursorFromTable();

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"IDCursorFromTable"; }

  // E_INVALIDARG for no set; E_FAIL when the set has no selection table or its query fails.
  HRESULT Initialize(ISelectionSet* set);

  HRESULT Next(LONG* id) override;
  // Runs the query over the selection table again.
  HRESULT Reset() override;

 private:
  ComPtr<ISelectionSet> set_;
  ComPtr<ITable> table_;
  LONG selectionId_ = -1;
  ComPtr<ICursor> cursor_;
  LONG column_ = -1;
};

}  // namespace recordkit
