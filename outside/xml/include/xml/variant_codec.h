// The XML form of a VARIANT that is not an object: the namespace and local name of its type
// (written as xsi:type), its text, and whether its element is nil.
//
// Types: VT_I1 xs:byte, VT_UI1 xs:unsignedByte, VT_I2 xs:short, VT_UI2 xs:unsignedShort, VT_I4
// xs:int, VT_UI4 xs:unsignedInt, VT_I8 xs:long, VT_UI8 xs:unsignedLong, VT_R4 xs:float, VT_R8
// xs:double, VT_CY xs:decimal, VT_DATE xs:dateTime, VT_BSTR xs:string, VT_BOOL xs:boolean, a
// one-dimensional VT_ARRAY | VT_UI1 xs:base64Binary; VT_EMPTY, VT_INT, VT_UINT and VT_ERROR have
// types of the serializer's namespace (Empty, Int, UInt, Error). VT_NULL is a nil element without
// a type. A null string, byte array or object is a nil element of its type (objects: Unknown or
// Dispatch of the serializer's namespace). A value held by reference is written as the value.
#pragma once
#include <string>
#include <string_view>

#include <platform/oleauto.h>

namespace xml {

namespace variant_codec {

struct TypedText {
  std::wstring typeNs;
  std::wstring typeName;
  std::wstring text;
  bool nil = false;
};

// S_OK with the form; S_FALSE for an object that is not null (VT_UNKNOWN, VT_DISPATCH), which the
// caller writes by its own serialisation; DISP_E_BADVARTYPE for arrays of other types, arrays of
// more than one dimension, VT_DECIMAL, VT_RECORD and the other kinds no value can hold.
HRESULT Encode(const VARIANT& value, TypedText* form);

// Reads a value of one of those types. An element without a type reads as VT_BSTR (VT_NULL when
// nil), as does one of an XML Schema type not listed above. S_FALSE, with `value` untouched, for
// a type of any other namespace: an object type. DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW for text
// that is not a value of the type.
HRESULT Decode(std::wstring_view typeNs, std::wstring_view typeName, std::wstring_view text,
               bool nil, VARIANT* value);

}  // namespace variant_codec

}  // namespace xml
