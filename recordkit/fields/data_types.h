// FieldType and IndexType: the geoprocessing data types whose values are fields and indexes. Each
// is the data-type base filled with its names and identifiers; a field type also offers choice
// lists of fields through an outside choice-list class.
#pragma once
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/gp_value.h>
#include <interfaces/geodatabase/indexes.h>
#include <recordkitlib/gp_data_type.h>

#include <framework/unknown.h>

namespace recordkit {

class FieldType final : public framework::Unknown,
                        public recordkitlib::GPDataType,
                        public IFieldType,
                        public IGPChoiceList {
 public:
  explicit FieldType(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FieldType"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // True only for the same COM object.
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;
  HRESULT MakeChoiceList(IArray* values, IGPDomain* domain, IGPCodedValueDomain** choices) override;
};

class IndexType final : public framework::Unknown,
                        public recordkitlib::GPDataType,
                        public IIndexType {
 public:
  explicit IndexType(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"IndexType"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;
};

}  // namespace recordkit
