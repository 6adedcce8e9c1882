// EmptyCursorImpl: a cursor that yields no rows but carries the fields, and the field map, that a
// search of the table with the given sub-fields would carry.
#pragma once
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/fields.h>
#include <platform/com_ptr.h>

#include <framework/unknown.h>

namespace recordkit {

class EmptyCursorImpl final : public framework::Unknown,
                              public ICursor,
                              public IFeatureCursor,
                              public IEmptyCursorImpl {
 public:
  explicit EmptyCursorImpl(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"EmptyCursorImpl"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT FindField(BSTR name, LONG* index) override;
  HRESULT get_Fields(IFields** fields) override;
  HRESULT NextRow(IRow** row) override;
  HRESULT UpdateRow(IRow* row) override;
  HRESULT DeleteRow() override;
  HRESULT InsertRow(IRowBuffer* buffer, VARIANT* oid) override;
  HRESULT Flush() override;
  HRESULT NextFeature(IFeature** feature) override;
  HRESULT UpdateFeature(IFeature* feature) override;
  HRESULT DeleteFeature() override;
  HRESULT InsertFeature(IFeatureBuffer* buffer, VARIANT* oid) override;

  HRESULT Initialize(ITable* table, BSTR subFields) override;

 private:
  HRESULT SetupFields(ITable* table, BSTR subFields);

  bool isFeatureClass_ = false;
  ComPtr<IFieldsEdit> fields_;
};

}  // namespace recordkit
