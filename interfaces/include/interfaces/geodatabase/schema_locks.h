// Schema locks: who holds which level of lock on which table, and the enumeration of such records.
#pragma once
#include <ids/geodatabase/schema_locks.h>
#include <platform/oleauto.h>

enum ovixSchemaLock : int32_t {
  ovixSharedSchemaLock = 1,
  ovixExclusiveSchemaLock = 2,
};

OVIX_INTERFACE_TYPE ISchemaLockInfo : IUnknown {
  OVIX_IID(IID_ISchemaLockInfo);
  virtual HRESULT get_SchemaLockType(ovixSchemaLock * type) = 0;
  virtual HRESULT get_UserName(BSTR * name) = 0;
  virtual HRESULT get_TableName(BSTR * name) = 0;
};

OVIX_INTERFACE_TYPE IEnumSchemaLockInfo : IUnknown {
  OVIX_IID(IID_IEnumSchemaLockInfo);
  // S_FALSE and null past the last record.
  virtual HRESULT Next(ISchemaLockInfo * *info) = 0;
  virtual HRESULT Reset() = 0;
};

// How a producer fills a schema-lock enumeration.
OVIX_INTERFACE_TYPE IEnumSchemaLockInfoImpl : IUnknown {
  OVIX_IID(IID_IEnumSchemaLockInfoImpl);
  // A new record of the level, user name and table name (both copied; null stays null).
  virtual HRESULT AddBasic(ovixSchemaLock type, const wchar_t* userName,
                           const wchar_t* tableName) = 0;
  // Appends a record, shared; null is ignored.
  virtual HRESULT AddInfo(ISchemaLockInfo * info) = 0;
  // Appends every record of another enumeration, from its first.
  virtual HRESULT AddEnum(IEnumSchemaLockInfo * other) = 0;
};
