#include "nameobjects/schema_lock_info.h"

#include <new>

#include <platform/guarded.h>

namespace recordkit {

namespace {

BString CopyOf(const wchar_t* text) {
  BString copy(text);
  if (text && !copy.get()) throw std::bad_alloc();
  return copy;
}

}  // namespace

SchemaLockInfoImpl::SchemaLockInfoImpl(ovixSchemaLock type, const wchar_t* userName,
                                       const wchar_t* tableName)
    : framework::Unknown(nullptr),
      type_(type),
      userName_(CopyOf(userName)),
      tableName_(CopyOf(tableName)) {}

HRESULT SchemaLockInfoImpl::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_ISchemaLockInfo)
    return AnswerInterface(static_cast<ISchemaLockInfo*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT SchemaLockInfoImpl::get_SchemaLockType(ovixSchemaLock* type) {
  if (!type) return E_POINTER;
  *type = type_;
  return S_OK;
}

HRESULT SchemaLockInfoImpl::get_UserName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = userName_.copy();
  return userName_.get() && !*name ? E_OUTOFMEMORY : S_OK;
}

HRESULT SchemaLockInfoImpl::get_TableName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = tableName_.copy();
  return tableName_.get() && !*name ? E_OUTOFMEMORY : S_OK;
}

HRESULT SchemaLockEnumImpl::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IEnumSchemaLockInfo)
    return AnswerInterface(static_cast<IEnumSchemaLockInfo*>(this), object);
  if (riid == IID_IEnumSchemaLockInfoImpl) {
    return AnswerInterface(static_cast<IEnumSchemaLockInfoImpl*>(this), object);
  }
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT SchemaLockEnumImpl::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_SchemaLockEnumImpl;
  return S_OK;
}

HRESULT SchemaLockEnumImpl::Next(ISchemaLockInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (position_ >= records_.size()) return S_FALSE;
  return records_[position_++].CopyTo(info);
}

HRESULT SchemaLockEnumImpl::AddBasic(ovixSchemaLock type, const wchar_t* userName,
                                     const wchar_t* tableName) {
  // Nothing is added when the record or the room for it cannot be had.
  return Guarded([&] {
    records_.reserve(records_.size() + 1);
    records_.push_back(
        ComPtr<ISchemaLockInfo>::Adopt(new SchemaLockInfoImpl(type, userName, tableName)));
    return S_OK;
  });
}

HRESULT SchemaLockEnumImpl::AddInfo(ISchemaLockInfo* info) {
  if (!info) return S_OK;
  return Guarded([&] {
    records_.push_back(ComPtr<ISchemaLockInfo>(info));
    return S_OK;
  });
}

HRESULT SchemaLockEnumImpl::AddEnum(IEnumSchemaLockInfo* other) {
  if (!other) return S_OK;
  HRESULT hr = other->Reset();
  if (FAILED(hr)) return hr;
  ComPtr<ISchemaLockInfo> info;
  while (other->Next(info.put()) == S_OK) {
    if (FAILED(hr = AddInfo(info.get()))) return hr;
  }
  return S_OK;
}

}  // namespace recordkit
