// GPValue: the base of values that geoprocessing tools take as parameters (fields, indexes). It
// keeps the value's class and data-type class, hands out the data type, persists its own flags
// ahead of the derived class's content and answers the generic described properties.
#pragma once
#include <interfaces/geodatabase/gp_value.h>
#include <interfaces/xml/xml_serialize_data.h>
#include <platform/api.h>
#include <platform/stream.h>

namespace recordkitlib {

class OVIX_EXPORT GPValue : public IGPValue, public IGPDescribe {
 public:
  // Flag of a value derived from another parameter at run time: only its flags are persisted.
  static constexpr USHORT kDerived = 0x0001;

  // A new object of the value's data-type class.
  HRESULT get_DataType(IGPDataType** type) override;

  USHORT ValueFlags() const { return flags_; }
  void SetDerived(bool derived) { flags_ = derived ? (flags_ | kDerived) : (flags_ & ~kDerived); }

 protected:
  GPValue(const CLSID& valueClass, const CLSID& dataTypeClass)
      : valueClass_(valueClass), dataTypeClass_(dataTypeClass) {}
  virtual ~GPValue() = default;

  // The base's part of Empty: the flags are cleared.
  HRESULT EmptyValue();
  // The base's part of the stream form: its 16-bit flags.
  HRESULT SaveValue(IStream* stream, BOOL clearDirty);
  HRESULT LoadValue(IStream* stream);
  // The base's part of the XML form: an integer element "ValueFlags" when any flag is set.
  HRESULT SerializeValue(IXMLSerializeData* data);
  HRESULT DeserializeValue(IXMLSerializeData* data);
  // The generic properties: "DataType" (the data type's name) and "IsEmpty"; E_INVALIDARG for a
  // null or unknown name.
  HRESULT DescribeValue(BSTR name, VARIANT* value);

  static HRESULT DescribeString(const wchar_t* text, VARIANT* value);
  static HRESULT DescribeLong(LONG number, VARIANT* value);
  static HRESULT DescribeBoolean(bool flag, VARIANT* value);
  // The display text of an enumeration value, or the enumeration's name when there is none.
  static HRESULT DescribeType(const wchar_t* displayText, const wchar_t* enumName,
                              const wchar_t* extra, VARIANT* value);

  const CLSID& ValueClass() const { return valueClass_; }

 private:
  CLSID valueClass_;
  CLSID dataTypeClass_;
  USHORT flags_ = 0;
};

}  // namespace recordkitlib
