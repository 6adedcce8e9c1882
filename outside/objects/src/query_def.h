// QueryDef: a query over a workspace's tables held as its three texts (tables, sub-fields, where
// clause). Tables keep one as their current definition, which narrows the columns they fetch.
#pragma once
#include <framework/clone.h>
#include <interfaces/geodatabase/table_impl.h>
#include <platform/bstring.h>

namespace objects {

class QueryDef : public framework::ZYQClone, public IQueryDef {
 public:
  explicit QueryDef(IUnknown* outer) : framework::ZYQClone(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"QueryDef"; }
  HRESULT GetCLSID(CLSID* clsid) override { return GetClassID(clsid); }

  HRESULT get_SubFields(BSTR* subFields) override { return subFields_.CopyTo(subFields); }
  HRESULT put_SubFields(BSTR subFields) override { return Set(subFields_, subFields); }
  HRESULT get_Tables(BSTR* tables) override { return tables_.CopyTo(tables); }
  HRESULT put_Tables(BSTR tables) override { return Set(tables_, tables); }
  HRESULT get_WhereClause(BSTR* whereClause) override { return whereClause_.CopyTo(whereClause); }
  HRESULT put_WhereClause(BSTR whereClause) override { return Set(whereClause_, whereClause); }

  // Form: version, tables, sub-fields and where clause as string records.
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

 private:
  HRESULT Set(BString& member, BSTR text);

  BString tables_;
  BString subFields_;
  BString whereClause_;
};

}  // namespace objects
