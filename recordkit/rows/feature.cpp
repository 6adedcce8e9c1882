// The row object's identity, set-up by its table, the value buffer's ownership and the accessors.
#include "rows/feature.h"

#include <ids/strataform/type_library.h>
#include <interfaces/geodatabase/table_impl.h>
#include <platform/com.h>

namespace recordkit {

Feature::Feature(IUnknown* outer, ovixObjectState state)
    : framework::Unknown(outer), originalEnvelope_{}, state_(state) {
  // An empty envelope: minimum above maximum.
  originalEnvelope_ = WKSEnvelope{1.0, 1.0, -1.0, -1.0};
}

Feature::~Feature() {
  FreeValueBuffer();
  ReleaseOriginalValues();
}

HRESULT Feature::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const bool feature = state_ == ovixObjectStateFeature;
  if (feature && riid == IID_IFeature) return AnswerInterface(static_cast<IFeature*>(this), object);
  if (feature && riid == IID_IFeatureEditImpl)
    return AnswerInterface(static_cast<IFeatureEditImpl*>(this), object);
  if (feature && riid == IID_IFeatureBuffer)
    return AnswerInterface(static_cast<IFeatureBuffer*>(this), object);
  if (riid == IID_IRowBuffer)
    return AnswerInterface(static_cast<IRowBuffer*>(static_cast<IFeature*>(this)), object);
  if (riid == IID_IRow) return AnswerInterface(static_cast<IRow*>(this), object);
  if (riid == IID_IRowSetup) return AnswerInterface(static_cast<IRowSetup*>(this), object);
  if (riid == IID_IRowEvents) return AnswerInterface(static_cast<IRowEvents*>(this), object);
  if (riid == IID_IRowBufferImpl)
    return AnswerInterface(static_cast<IRowBufferImpl*>(this), object);
  if (riid == IID_IRowCompare) return AnswerInterface(static_cast<IRowCompare*>(this), object);
  if (state_ != ovixObjectStateRow && riid == IID_IObject)
    return AnswerInterface(static_cast<IObject*>(this), object);
  if (riid == IID_IRelatedObjectEvents)
    return AnswerInterface(static_cast<IRelatedObjectEvents*>(this), object);
  if (riid == IID_IRowImpl) return AnswerInterface(static_cast<IRowImpl*>(this), object);
  if (riid == IID_IRowChanges) return AnswerInterface(static_cast<IRowChanges*>(this), object);
  if (riid == IID_IRowChangesImpl)
    return AnswerInterface(static_cast<IRowChangesImpl*>(this), object);
  if (riid == IID_IRowEdit)
    return AnswerInterface(static_cast<IRowEdit*>(static_cast<IFeatureEdit2*>(this)), object);
  if (riid == IID_IRowSubtypes) return AnswerInterface(static_cast<IRowSubtypes*>(this), object);
  if (riid == IID_IValidate) return AnswerInterface(static_cast<IValidate*>(this), object);
  if (feature) {
    if (riid == IID_IFeatureBufferImpl)
      return AnswerInterface(static_cast<IFeatureBufferImpl*>(this), object);
    if (riid == IID_IFeatureChanges)
      return AnswerInterface(static_cast<IFeatureChanges*>(this), object);
    if (riid == IID_IFeatureChangesImpl)
      return AnswerInterface(static_cast<IFeatureChangesImpl*>(this), object);
    if (riid == IID_IFeatureEvents)
      return AnswerInterface(static_cast<IFeatureEvents*>(this), object);
    if (riid == IID_IFeatureSetup)
      return AnswerInterface(static_cast<IFeatureSetup*>(this), object);
    if (riid == IID_IFeatureEdit) return AnswerInterface(static_cast<IFeatureEdit*>(this), object);
    if (riid == IID_IFeatureEdit2)
      return AnswerInterface(static_cast<IFeatureEdit2*>(this), object);
    if (riid == IID_IFeatureSimplify)
      return AnswerInterface(static_cast<IFeatureSimplify*>(this), object);
    if (riid == IID_IFeatureSimplify2)
      return AnswerInterface(static_cast<IFeatureSimplify2*>(this), object);
    if (riid == IID_IFeatureProject)
      return AnswerInterface(static_cast<IFeatureProject*>(this), object);
    if (riid == IID_IFeatureDraw) return AnswerInterface(static_cast<IFeatureDraw*>(this), object);
  }
  if (riid == IID_IRowStatusImpl)
    return AnswerInterface(static_cast<IRowStatusImpl*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT Feature::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  switch (state_) {
    case ovixObjectStateRow: *clsid = CLSID_Row; break;
    case ovixObjectStateObject: *clsid = CLSID_Object; break;
    default: *clsid = CLSID_Feature; break;
  }
  return S_OK;
}

tagFieldValue* Feature::Slot(LONG index) const {
  if (!values_ || !fieldMap_ || !InRange(index)) return nullptr;
  const LONG slot = fieldMap_[index];
  if (slot < 0 || static_cast<size_t>(slot) >= slotCapacity_) return nullptr;
  return &values_[slot];
}

void Feature::FreeValueBuffer() {
  if (!values_) return;
  ReleaseValues();
  CoTaskMemFree(values_);
  values_ = nullptr;
  slotCapacity_ = 0;
  oidValue_ = nullptr;
  shapeValue_ = nullptr;
}

HRESULT Feature::SetupRow(ITable* table, LONG oidFieldIndex, IMemoryBlobStream* valueBuffer,
                          IFields* fields) {
  if (!fields || !valueBuffer) return E_INVALIDARG;
  BYTE* memory = nullptr;
  ULONG size = 0;
  HRESULT hr = valueBuffer->get_Memory(&memory, &size);
  if (FAILED(hr)) return hr;
  tagFieldValue* buffer = reinterpret_cast<tagFieldValue*>(memory);
  if (buffer != values_) {
    // The row owns the buffer it held; a new one replaces it, so the old one goes now, its slots
    // emptied while the old field set still describes them.
    FreeValueBuffer();
    values_ = buffer;
  }
  if (table != table_.get()) table_ = ComPtr<ITable>(table);
  if (fields != fields_.get()) fields_ = ComPtr<IFields>(fields);
  slotCapacity_ = values_ ? size / sizeof(tagFieldValue) : 0;
  shapeValue_ = nullptr;
  oidValue_ = nullptr;
  fieldMap_ = nullptr;
  fieldTypes_ = nullptr;
  fieldCount_ = 0;

  LONG count = 0;
  if (FAILED(hr = fields->get_FieldCount(&count))) return hr;
  ComPtr<IFieldsInfo> info;
  if (FAILED(hr = fields->QueryInterface(IID_IFieldsInfo, info.put_void()))) return hr;
  LONG* map = nullptr;
  ULONG* types = nullptr;
  if (FAILED(hr = info->get_FieldMap(&map))) return hr;
  if (FAILED(hr = info->get_FieldTypes(&types))) return hr;
  // Without the arrays no field can be reached; the row keeps no fields rather than read past them.
  if (count > 0 && (!map || !types)) return E_FAIL;
  fieldCount_ = count < 0 ? 0 : count;
  fieldMap_ = map;
  fieldTypes_ = types;

  ResetFieldValueStatus();
  ReleaseOriginalValues();

  if (oidFieldIndex == -1 && table_) {
    ComPtr<IClass> tableClass = TableAs<IClass>();
    VARIANT_BOOL hasOID = VARIANT_FALSE;
    if (tableClass && SUCCEEDED(tableClass->get_HasOID(&hasOID)) && hasOID) {
      BString name;
      if (FAILED(tableClass->get_OIDFieldName(&name))) return E_FAIL;
      if (!name.empty()) {
        LONG found = -1;
        if (SUCCEEDED(fields->FindField(name, &found))) oidFieldIndex_ = found;
      }
    }
  } else {
    oidFieldIndex_ = oidFieldIndex;
  }
  oidValue_ = table_ && oidFieldIndex_ >= 0 ? Slot(oidFieldIndex_) : nullptr;
  return S_OK;
}

HRESULT Feature::SetupFeature(LONG shapeFieldIndex, VARIANT_BOOL) {
  tagFieldValue* slot = Slot(shapeFieldIndex);
  if (slot) {
    shapeFieldIndex_ = shapeFieldIndex;
    shapeValue_ = &slot->value.punkVal;
  } else {
    shapeFieldIndex_ = -1;
    shapeValue_ = nullptr;
  }
  return S_OK;
}

HRESULT Feature::ReleaseValues() {
  for (LONG i = 0; i < fieldCount_; ++i) {
    tagFieldValue* slot = Slot(i);
    if (!slot) continue;
    VARIANT& v = slot->value;
    const VARTYPE vt = v.vt;
    if (vt & VT_BYREF) {
      // A reference owns nothing.
    } else if (vt & VT_ARRAY) {
      if (v.parray) SafeArrayDestroy(v.parray);
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
      if (v.punkVal) v.punkVal->Release();
    } else if (vt == VT_BSTR) {
      SysFreeString(v.bstrVal);
    }
    // The whole pointer is cleared, so that two fields sharing a slot free it once.
    v.byref = nullptr;
  }
  return S_OK;
}

HRESULT Feature::get_FieldSet(IFields** fields) {
  if (!fields) return E_FAIL;
  *fields = fields_.get();
  if (!*fields) return E_FAIL;
  (*fields)->AddRef();
  return S_OK;
}

HRESULT Feature::QueryValueBuffer(IMemoryBlobStream* stream) {
  if (!stream) return E_POINTER;
  // Lent, not given: the row keeps ownership of its buffer.
  return stream->AttachToMemory(reinterpret_cast<BYTE*>(values_),
                                static_cast<ULONG>(slotCapacity_ * sizeof(tagFieldValue)), FALSE);
}

HRESULT Feature::get_IsDeleted(VARIANT_BOOL* deleted) {
  if (!deleted) return E_POINTER;
  *deleted = isDeleted_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT Feature::put_IsNew(VARIANT_BOOL isNew) {
  isNew_ = isNew != VARIANT_FALSE;
  if (isNew_) isDeleted_ = false;
  return S_OK;
}

HRESULT Feature::put_IsRecycling(VARIANT_BOOL recycling) {
  isRecycling_ = recycling != VARIANT_FALSE;
  return S_OK;
}

HRESULT Feature::get_IsRecycling(VARIANT_BOOL* recycling) {
  if (!recycling) return E_POINTER;
  *recycling = isRecycling_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT Feature::get_IsNew(VARIANT_BOOL* isNew) {
  if (!isNew) return E_POINTER;
  *isNew = isNew_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT Feature::get_Fields(IFields** fields) {
  if (!fields) return E_POINTER;
  *fields = fields_.get();
  if (!*fields) return E_FAIL;
  (*fields)->AddRef();
  return S_OK;
}

HRESULT Feature::get_HasOID(VARIANT_BOOL* hasOID) {
  if (!hasOID) return E_POINTER;
  *hasOID = oidValue_ && oidValue_->value.vt == VT_I4 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT Feature::get_OID(LONG* oid) {
  if (!oid) return E_POINTER;
  if (!oidValue_ || oidValue_->value.vt != VT_I4) {
    *oid = -1;
    return E_FAIL;
  }
  *oid = oidValue_->value.lVal;
  return S_OK;
}

HRESULT Feature::get_Table(ITable** table) {
  if (!table) return E_POINTER;
  *table = table_.get();
  if (!*table) return E_FAIL;
  (*table)->AddRef();
  return S_OK;
}

HRESULT Feature::get_Class(IObjectClass** objectClass) {
  if (!objectClass) return E_POINTER;
  *objectClass = nullptr;
  ComPtr<IObjectClass> found = TableAs<IObjectClass>();
  if (!found) return E_FAIL;
  *objectClass = found.detach();
  return S_OK;
}

}  // namespace recordkit
