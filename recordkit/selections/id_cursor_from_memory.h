// IDCursorFromMemory: the object IDs of a selection that holds its rows in memory, in the order it
// holds them.
#pragma once
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/selections.h>
#include <platform/com_ptr.h>

#include <framework/unknown.h>

namespace recordkit {

class IDCursorFromMemory final : public framework::Unknown, public IEnumIDs {
 public:
  IDCursorFromMemory();

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"IDCursorFromMemory"; }

  // E_FAIL when the selection's target has no object-ID field.
  HRESULT Initialize(ISelectionSet* set, LONG rowCount);

  HRESULT Next(LONG* id) override;
  HRESULT Reset() override;

 private:
  ComPtr<ISelectionSet> set_;
  ComPtr<ISelectionSetImpl> impl_;
  LONG rowCount_ = 0;
  LONG position_ = 0;
};

}  // namespace recordkit
