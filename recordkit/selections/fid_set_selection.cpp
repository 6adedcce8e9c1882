#include "selections/fid_set_selection.h"

#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/table_impl.h>
#include <platform/bstring.h>
#include <recordkitlib/recordkit_util.h>

#include <new>

#include "idsets/fid_set.h"
#include "selections/fid_set_select_cursor.h"
#include "selections/selection_support.h"

namespace recordkit {

HRESULT FIDSetSelection::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFIDSetSelectionImpl)
    return AnswerInterface(static_cast<IFIDSetSelectionImpl*>(this), object);
  return IdSetSelection::InternalQueryInterface(riid, object);
}

HRESULT FIDSetSelection::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FIDSetSelection;
  return S_OK;
}

HRESULT FIDSetSelection::get_InMemory(VARIANT_BOOL* inMemory) { return get_IsInMemory(inMemory); }

HRESULT FIDSetSelection::get_FIDSet(IFIDSet** set) {
  if (!set) return E_POINTER;
  return ids_.CopyTo(set);
}

HRESULT FIDSetSelection::CreateIdSet() {
  FIDSet* set = new (std::nothrow) FIDSet(nullptr);
  if (!set) return E_OUTOFMEMORY;
  return framework::HandOutNew(set, ids_.put());
}

IdSetSelection* FIDSetSelection::NewSelection() {
  return new (std::nothrow) FIDSetSelection(nullptr);
}

bool FIDSetSelection::IsPartner(ISelectionSet* other, bool* inMemory) {
  ComPtr<IFIDSetSelectionImpl> partner;
  if (FAILED(other->QueryInterface(IID_IFIDSetSelectionImpl, partner.put_void())) || !partner)
    return false;
  VARIANT_BOOL memory = VARIANT_FALSE;
  partner->get_InMemory(&memory);
  *inMemory = memory == VARIANT_TRUE;
  return true;
}

HRESULT FIDSetSelection::CombineIdSets(ISelectionSet* other, ovixSetOperation operation,
                                       ISelectionSet** result) {
  ComPtr<IFIDSetSelectionImpl> partner;
  ComPtr<IFIDSet> otherIds;
  ComPtr<IFIDSetOperator> op;
  HRESULT hr = other->QueryInterface(IID_IFIDSetSelectionImpl, partner.put_void());
  if (FAILED(hr) || FAILED(hr = partner->get_FIDSet(otherIds.put()))) return hr;
  if (!otherIds) {
    FIDSet* empty = new (std::nothrow) FIDSet(nullptr);
    if (!empty || FAILED(framework::HandOutNew(empty, otherIds.put()))) return E_OUTOFMEMORY;
  }
  if (FAILED(ids_->QueryInterface(IID_IFIDSetOperator, op.put_void())) || !op) return E_FAIL;
  ComPtr<IFIDSet> combined;
  switch (operation) {
    case ovixSetUnion: hr = op->Union(otherIds.get(), combined.put()); break;
    case ovixSetIntersection: hr = op->Intersect(otherIds.get(), combined.put()); break;
    case ovixSetDifference: hr = op->Difference(otherIds.get(), combined.put()); break;
    default: hr = op->SymmetricDifference(otherIds.get(), combined.put()); break;
  }
  if (FAILED(hr)) return hr;
  FIDSetSelection* made = new (std::nothrow) FIDSetSelection(table_.get(), combined.get());
  if (!made) return E_OUTOFMEMORY;
  *result = made->Self();
  return S_OK;
}

HRESULT FIDSetSelection::SearchIdSet(IQueryFilter* filter, VARIANT_BOOL recycling, bool update,
                                     bool basic, ICursor** cursor) {
  auto* made = new (std::nothrow) FIDSetSelectCursor();
  if (!made) return E_OUTOFMEMORY;
  VARIANT_BOOL updateFlag = update ? VARIANT_TRUE : VARIANT_FALSE;
  VARIANT_BOOL basicFlag = basic ? VARIANT_TRUE : VARIANT_FALSE;
  return selections::HandOutInitialized(
      made,
      [&](FIDSetSelectCursor* c) {
        return c->Initialize(Self(), filter, recycling, updateFlag, basicFlag);
      },
      cursor);
}

HRESULT FIDSetSelection::FillIdSet(IQueryFilter* filter, ovixSelectionOption option) {
  ComPtr<IFIDSet> filterIds;
  ComPtr<IQueryFilterFIDSet> withIds;
  if (SUCCEEDED(filter->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) && withIds) {
    withIds->get_FIDSet(filterIds.put());
  }
  if (!filterIds) return IdSetSelection::FillIdSet(filter, option);
  ComPtr<IClass> schema;
  VARIANT_BOOL hasOID = VARIANT_FALSE;
  if (FAILED(table_->QueryInterface(IID_IClass, schema.put_void())) || !schema ||
      FAILED(schema->get_HasOID(&hasOID)) || hasOID != VARIANT_TRUE) {
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_NO_OBJECT_ID_FIELD, IID_IObjectClass);
  }
  BString oidField;
  if (FAILED(selections::OidFieldName(table_.get(), &oidField)) ||
      FAILED(filter->put_SubFields(oidField.get())))
    return E_FAIL;
  auto* made = new (std::nothrow) FIDSetSelectCursor();
  if (!made) return E_OUTOFMEMORY;
  ComPtr<ICursor> cursor;
  HRESULT hr = selections::HandOutInitialized(
      made, [&](FIDSetSelectCursor* c) { return c->Initialize(Self(), filter); }, cursor.put());
  if (FAILED(hr)) return hr;
  return InsertObjectIDs(option == ovixSelectionOptionOnlyOne, cursor.get());
}

}  // namespace recordkit
