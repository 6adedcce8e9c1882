#include "selections/file_selection.h"

#include <recordkitlib/cursor_util.h>

#include <new>

#include "idsets/record_number_set.h"
#include "selections/selection_support.h"

namespace recordkit {

HRESULT FileSelection::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFileSelectionSetImpl)
    return AnswerInterface(static_cast<IFileSelectionSetImpl*>(this), object);
  return IdSetSelection::InternalQueryInterface(riid, object);
}

HRESULT FileSelection::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FileSelection;
  return S_OK;
}

HRESULT FileSelection::get_RecordNumberSet(IRecordNumberSet** set) {
  if (!set) return E_POINTER;
  *set = nullptr;
  if (ids_) ids_->QueryInterface(IID_IRecordNumberSet, reinterpret_cast<void**>(set));
  return S_OK;
}

HRESULT FileSelection::get_InMemory(VARIANT_BOOL* inMemory) { return get_IsInMemory(inMemory); }

HRESULT FileSelection::CreateIdSet() {
  LONG rows = 0;
  if (!table_ || FAILED(table_->RowCount(nullptr, &rows))) return E_FAIL;
  RecordNumberSet* made = new (std::nothrow) RecordNumberSet(nullptr);
  if (!made) return E_OUTOFMEMORY;
  ComPtr<IRecordNumberSet> numbers;
  HRESULT hr = framework::HandOutNew(made, numbers.put());
  if (FAILED(hr) || FAILED(hr = numbers->SetBounds(0, rows - 1))) return hr;
  return numbers->QueryInterface(IID_IFIDSet, ids_.put_void());
}

IdSetSelection* FileSelection::NewSelection() { return new (std::nothrow) FileSelection(nullptr); }

bool FileSelection::IsPartner(ISelectionSet* other, bool* inMemory) {
  ComPtr<IFileSelectionSetImpl> partner;
  if (FAILED(other->QueryInterface(IID_IFileSelectionSetImpl, partner.put_void())) || !partner)
    return false;
  VARIANT_BOOL memory = VARIANT_FALSE;
  partner->get_InMemory(&memory);
  *inMemory = memory == VARIANT_TRUE;
  return true;
}

HRESULT FileSelection::CombineIdSets(ISelectionSet* other, ovixSetOperation operation,
                                     ISelectionSet** result) {
  ComPtr<IFileSelectionSetImpl> partner;
  ComPtr<IRecordNumberSet> theirs, mine, combined;
  HRESULT hr = other->QueryInterface(IID_IFileSelectionSetImpl, partner.put_void());
  if (FAILED(hr) || FAILED(hr = partner->get_RecordNumberSet(theirs.put()))) return hr;
  if (!theirs || FAILED(ids_->QueryInterface(IID_IRecordNumberSet, mine.put_void())) || !mine)
    return E_FAIL;
  switch (operation) {
    case ovixSetUnion: hr = mine->Or(theirs.get(), combined.put()); break;
    case ovixSetIntersection: hr = mine->And(theirs.get(), combined.put()); break;
    case ovixSetDifference: hr = mine->Difference(theirs.get(), combined.put()); break;
    default: hr = mine->XOr(theirs.get(), combined.put()); break;
  }
  if (FAILED(hr)) return hr;
  ComPtr<IFIDSet> numbers;
  if (FAILED(combined->QueryInterface(IID_IFIDSet, numbers.put_void()))) return E_FAIL;
  FileSelection* made = new (std::nothrow) FileSelection(table_.get(), numbers.get());
  if (!made) return E_OUTOFMEMORY;
  *result = made->Self();
  return S_OK;
}

HRESULT FileSelection::SearchIdSet(IQueryFilter* filter, VARIANT_BOOL recycling, bool update,
                                   bool basic, ICursor** cursor) {
  ComPtr<IQueryFilter> copy;
  if (FAILED(recordkitlib::CursorUtil::CloneFilter(filter, copy.put())) || !copy) return E_FAIL;
  ComPtr<IQueryFilterFIDSet> withIds;
  ComPtr<IFIDSet> callers;
  if (FAILED(copy->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) || !withIds ||
      FAILED(withIds->get_FIDSet(callers.put()))) {
    return E_FAIL;
  }
  ComPtr<IFIDSet> restriction = ids_;
  if (callers) {
    ComPtr<IFIDSetOperator> op;
    if (FAILED(callers->QueryInterface(IID_IFIDSetOperator, op.put_void())) || !op ||
        FAILED(op->Intersect(ids_.get(), restriction.put()))) {
      return E_FAIL;
    }
  }
  if (FAILED(withIds->putref_FIDSet(restriction.get()))) return E_FAIL;
  if (!update) return table_->Search(copy.get(), recycling, cursor);
  HRESULT hr = table_->Update(copy.get(), recycling, cursor);
  // An update cursor of Update fires the class events of the rows it writes.
  if (SUCCEEDED(hr) && !basic) selections::EnableCursorEvents(*cursor);
  return hr;
}

}  // namespace recordkit
