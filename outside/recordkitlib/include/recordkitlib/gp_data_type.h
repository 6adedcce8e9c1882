// GPDataType: the base of geoprocessing data types whose values are schema objects (field types,
// index types). A type is stateless beyond the names and identifiers it is built with: it creates
// values of its value class, recognises its own kind of types and values by interface, and every
// instance equals every other of the same kind.
#pragma once
#include <interfaces/geodatabase/gp_value.h>
#include <interfaces/system/clone.h>
#include <platform/api.h>

#include <string>

namespace recordkitlib {

// The type names of the field and index data types and their help file.
inline constexpr const wchar_t* c_FieldTypeName = L"Field";
inline constexpr const wchar_t* c_IndexTypeName = L"Index";
inline constexpr const wchar_t* c_ovixDataTypeHelpfile = L"ovix_data_types.chm";

class OVIX_EXPORT GPDataType : public IGPDataType, public IClone {
 public:
  struct Identity {
    const wchar_t* name;
    const wchar_t* displayName;  // null: the name
    const wchar_t* helpFile;
    CLSID typeClass;
    CLSID factoryClass;
    CLSID valueClass;
    CLSID controlClass;
    IID typeInterface;
    IID valueInterface;
  };

  HRESULT get_Name(BSTR* name) override;
  HRESULT get_DisplayName(BSTR* name) override;
  HRESULT get_ControlCLSID(CLSID* control) override;
  HRESULT get_FullName(BSTR* name) override;
  HRESULT get_HelpFile(BSTR* file) override;
  HRESULT get_HelpContext(LONG* context) override;
  HRESULT get_MetadataFile(BSTR* file) override;
  // A new object of the value class set from the text.
  HRESULT CreateValue(BSTR text, IGPValue** value) override;
  // S_OK when the type answers this type's interface, else E_FAIL.
  HRESULT ValidateDataType(IGPDataType* type, IGPMessage** message) override;
  // S_OK when the value answers the value interface, else E_FAIL.
  HRESULT ValidateValue(IGPValue* value, IGPMessage** message) override;

  // A new object of the type class; Assign takes nothing (types carry no state) from an object of
  // the same kind; IsEqual is true for any object of the same kind.
  HRESULT Clone(IClone** clone) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;

 protected:
  explicit GPDataType(const Identity& identity);
  virtual ~GPDataType() = default;

 private:
  bool IsOwnKind(IUnknown* object) const;

  std::wstring name_;
  std::wstring displayName_;
  std::wstring helpFile_;
  Identity identity_;
};

}  // namespace recordkitlib
