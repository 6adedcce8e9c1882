// Field maps between two field sets and the copy of row values through them.
#include <interfaces/geometry/geometry.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <platform/text.h>

#include <new>
#include <string>

#include "recordkitlib/recordkit_util.h"

namespace recordkitlib {

namespace {

// The names of a field set's fields, in position order; with a syntax, their column parts.
HRESULT ComparedNames(IFields* fields, ISQLSyntax* syntax, std::vector<std::wstring>* names) {
  LONG count = 0;
  HRESULT hr = fields->get_FieldCount(&count);
  if (FAILED(hr)) return hr;
  if (count < 0) return E_UNEXPECTED;
  names->reserve(static_cast<size_t>(count));
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IField> field;
    BString name;
    if (FAILED(hr = fields->get_Field(i, field.put()))) return hr;
    if (!field) return E_UNEXPECTED;
    if (FAILED(hr = field->get_Name(&name))) return hr;
    if (syntax) {
      BString database, owner, table, column;
      if (FAILED(hr = syntax->ParseColumnName(name, &database, &owner, &table, &column))) return hr;
      if (column.get()) name = std::move(column);
    }
    names->emplace_back(name.get() ? name.get() : L"");
  }
  return S_OK;
}

// The field set's field at `index` and what decides how a value reaches it.
struct TargetField {
  ovixFieldType type = ovixFieldTypeInteger;
  bool editable = true;
};

HRESULT ReadTargetField(IFields* fields, LONG index, TargetField* out) {
  ComPtr<IField> field;
  HRESULT hr = fields->get_Field(index, field.put());
  if (FAILED(hr)) return hr;
  if (!field) return E_UNEXPECTED;
  if (FAILED(hr = field->get_Type(&out->type))) return hr;
  VARIANT_BOOL editable = VARIANT_TRUE;
  if (FAILED(hr = field->get_Editable(&editable))) return hr;
  out->editable = editable != VARIANT_FALSE;
  return S_OK;
}

// Replaces a geometry value by a clone of it; other values stay as they are.
HRESULT OwnGeometry(VARIANT* value) {
  if (value->vt != VT_UNKNOWN || !value->punkVal) return S_OK;
  ComPtr<IGeometry> geometry;
  ComPtr<IClone> original;
  if (FAILED(value->punkVal->QueryInterface(IID_IGeometry, geometry.put_void())) ||
      FAILED(value->punkVal->QueryInterface(IID_IClone, original.put_void()))) {
    return S_OK;
  }
  ComPtr<IClone> copy;
  HRESULT hr = original->Clone(copy.put());
  if (FAILED(hr)) return hr;
  if (!copy) return E_UNEXPECTED;
  ComPtr<IUnknown> unknown;
  if (FAILED(hr = copy->QueryInterface(IID_IUnknown, unknown.put_void()))) return hr;
  VariantClear(value);
  value->vt = VT_UNKNOWN;
  value->punkVal = unknown.detach();
  return S_OK;
}

bool IsNullOrEmpty(const VARIANT& value) { return value.vt == VT_EMPTY || value.vt == VT_NULL; }

// Writes one value into the target's field, by the way that field takes it.
HRESULT WriteValue(IRowBuffer* target, IRowBufferImpl* impl, LONG index, const TargetField& field,
                   VARIANT* value) {
  if (!impl ||
      (field.editable && field.type != ovixFieldTypeOID && field.type != ovixFieldTypeGlobalID)) {
    return target->put_Value(index, *value);
  }
  HRESULT hr = S_OK;
  if (field.type == ovixFieldTypeOID) {
    if (IsNullOrEmpty(*value)) return S_OK;
    if (FAILED(hr = VariantChangeType(value, value, 0, VT_I4))) return hr;
    return impl->SetOIDValue(value->lVal);
  }
  if (field.type == ovixFieldTypeGlobalID) {
    if (IsNullOrEmpty(*value)) return impl->SetGlobalIDValue2(index, nullptr);
    if (FAILED(hr = VariantChangeType(value, value, 0, VT_BSTR))) return hr;
    return impl->SetGlobalIDValue2(index, value->bstrVal);
  }
  return impl->SetValue(index, *value);
}

}  // namespace

namespace RecordkitUtil {

HRESULT SetupFieldMap(IFields* source, ISQLSyntax* sourceSyntax, IFields* target,
                      ISQLSyntax* targetSyntax, std::vector<LONG>* map) {
  if (!map) return E_POINTER;
  map->clear();
  if (!source || !target) return E_INVALIDARG;
  try {
    std::vector<std::wstring> sourceNames, targetNames;
    HRESULT hr = ComparedNames(source, sourceSyntax ? sourceSyntax : targetSyntax, &sourceNames);
    if (SUCCEEDED(hr))
      hr = ComparedNames(target, targetSyntax ? targetSyntax : sourceSyntax, &targetNames);
    if (FAILED(hr)) return hr;
    std::vector<LONG> built(targetNames.size(), -1);
    for (size_t t = 0; t < targetNames.size(); ++t) {
      for (size_t s = 0; s < sourceNames.size(); ++s) {
        if (_wcsicmp(targetNames[t].c_str(), sourceNames[s].c_str()) == 0) {
          built[t] = static_cast<LONG>(s);
          break;
        }
      }
    }
    *map = std::move(built);
    return S_OK;
  } catch (const std::bad_alloc&) {
    map->clear();
    return E_OUTOFMEMORY;
  }
}

HRESULT SetupIdentityFieldMap(IFields* fields, std::vector<LONG>* map) {
  if (!map) return E_POINTER;
  map->clear();
  if (!fields) return E_INVALIDARG;
  LONG count = 0;
  HRESULT hr = fields->get_FieldCount(&count);
  if (FAILED(hr)) return hr;
  if (count < 0) return E_UNEXPECTED;
  return Guarded([&] {
    map->resize(static_cast<size_t>(count));
    for (LONG i = 0; i < count; ++i) (*map)[static_cast<size_t>(i)] = i;
    return S_OK;
  });
}

HRESULT CopyRowBuffer(IRowBuffer* source, IRowBuffer* target, const std::vector<LONG>& map) {
  if (!source || !target) return E_POINTER;
  ComPtr<IFields> fields;
  HRESULT hr = target->get_Fields(fields.put());
  if (FAILED(hr)) return hr;
  if (!fields) return E_UNEXPECTED;
  ComPtr<IRowBufferImpl> impl;
  target->QueryInterface(IID_IRowBufferImpl, impl.put_void());
  for (size_t t = 0; t < map.size(); ++t) {
    if (map[t] < 0) continue;
    const LONG index = static_cast<LONG>(t);
    TargetField field;
    if (FAILED(hr = ReadTargetField(fields.get(), index, &field))) return hr;
    VARIANT value;
    VariantInit(&value);
    hr = source->get_Value(map[t], &value);
    if (SUCCEEDED(hr)) hr = OwnGeometry(&value);
    if (SUCCEEDED(hr)) hr = WriteValue(target, impl.get(), index, field, &value);
    VariantClear(&value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace RecordkitUtil

}  // namespace recordkitlib
