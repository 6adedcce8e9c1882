// Schema-lock records and their enumeration. SchemaLockInfoImpl is one immutable record (level,
// user name, table name); SchemaLockEnumImpl lists records in the order added, each held once,
// shared with any other enumeration that merged it.
#pragma once
#include <interfaces/geodatabase/schema_locks.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>

#include <vector>

#include <framework/unknown.h>

namespace recordkit {

class SchemaLockInfoImpl final : public framework::Unknown, public ISchemaLockInfo {
 public:
  // Copies both texts; std::bad_alloc when they cannot be had.
  SchemaLockInfoImpl(ovixSchemaLock type, const wchar_t* userName, const wchar_t* tableName);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"SchemaLockInfoImpl"; }

  HRESULT get_SchemaLockType(ovixSchemaLock* type) override;
  HRESULT get_UserName(BSTR* name) override;
  HRESULT get_TableName(BSTR* name) override;

 private:
  ovixSchemaLock type_;
  BString userName_;
  BString tableName_;
};

class SchemaLockEnumImpl final : public framework::Unknown,
                                 public IEnumSchemaLockInfo,
                                 public IEnumSchemaLockInfoImpl {
 public:
  explicit SchemaLockEnumImpl(IUnknown* outer) : framework::Unknown(outer) { records_.reserve(16); }

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"SchemaLockEnumImpl"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT Next(ISchemaLockInfo** info) override;
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT AddBasic(ovixSchemaLock type, const wchar_t* userName, const wchar_t* tableName) override;
  HRESULT AddInfo(ISchemaLockInfo* info) override;
  HRESULT AddEnum(IEnumSchemaLockInfo* other) override;

 private:
  std::vector<ComPtr<ISchemaLockInfo>> records_;
  size_t position_ = 0;
};

}  // namespace recordkit
