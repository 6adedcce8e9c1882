#include "selections/select_cursor.h"

#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/table_impl.h>

#include "selections/selection_support.h"

namespace recordkit {

HRESULT SelectCursor::InitializeBase(ISelectionSet* set) {
  if (!set) return E_POINTER;
  set_ = ComPtr<ISelectionSet>(set);
  HRESULT hr = set->get_Target(target_.put());
  if (FAILED(hr)) return hr;
  if (!target_) return E_FAIL;
  ComPtr<IFeatureClass> featureClass;
  isFeatureClass_ =
      SUCCEEDED(target_->QueryInterface(IID_IFeatureClass, featureClass.put_void())) &&
      featureClass;
  return S_OK;
}

bool SelectCursor::AnswerCursor(REFIID riid, void** object) {
  if (riid == IID_ICursor) {
    *object = static_cast<ICursor*>(this);
  } else if (riid == IID_IFeatureCursor && isFeatureClass_) {
    *object = static_cast<IFeatureCursor*>(this);
  } else {
    return false;
  }
  static_cast<ICursor*>(this)->AddRef();
  return true;
}

HRESULT SelectCursor::get_Fields(IFields** fields) {
  if (!fields) return E_POINTER;
  *fields = nullptr;
  ComPtr<IClass> schema;
  if (!target_ || FAILED(target_->QueryInterface(IID_IClass, schema.put_void())) || !schema)
    return E_FAIL;
  return schema->get_Fields(fields);
}

HRESULT SelectCursor::FindField(BSTR name, LONG* index) {
  if (!index) return E_POINTER;
  *index = -1;
  ComPtr<IFields> fields;
  HRESULT hr = get_Fields(fields.put());
  if (FAILED(hr)) return hr;
  return fields->FindField(name, index);
}

HRESULT SelectCursor::NextFeature(IFeature** feature) {
  if (!feature) return E_POINTER;
  *feature = nullptr;
  ComPtr<IRow> row;
  HRESULT hr = NextRow(row.put());
  if (hr != S_OK) return hr;
  return SUCCEEDED(row->QueryInterface(IID_IFeature, reinterpret_cast<void**>(feature))) ? S_OK
                                                                                         : E_FAIL;
}

HRESULT SelectCursor::InsertFeature(IFeatureBuffer*, VARIANT*) {
  return GDB_E_CURSOR_OPERATION_NOT_ALLOWED;
}

}  // namespace recordkit
