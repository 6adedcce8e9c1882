// The texts of the XML serialisation library: namespaces and their usual prefixes, the XML Schema
// type names that typed values are written with, the nil attribute, serializer flags, and the
// failure codes of its readers. The BSTR constants live in static storage and are never freed.
#pragma once
#include <cstddef>
#include <cstdint>

#include <platform/oleauto.h>

namespace xml_detail {
// A BSTR laid out in static storage: the byte length, then the characters and the terminator.
template <std::size_t N>
struct StaticBstr {
  uint32_t bytes;
  wchar_t text[N];
};
template <std::size_t N>
constexpr StaticBstr<N> MakeStaticBstr(const wchar_t (&text)[N]) {
  StaticBstr<N> r{};
  r.bytes = static_cast<uint32_t>((N - 1) * sizeof(wchar_t));
  for (std::size_t i = 0; i < N; ++i) r.text[i] = text[i];
  return r;
}
}  // namespace xml_detail

#define OVIX_XML_STATIC_BSTR(name, literal)                                   \
  inline constexpr auto name##_storage = xml_detail::MakeStaticBstr(literal); \
  inline const BSTR name = const_cast<BSTR>(name##_storage.text)

// Namespaces.
inline constexpr const wchar_t* c_xml_ns_xsi = L"http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const wchar_t* c_xml_ns_xsd = L"http://www.w3.org/2001/XMLSchema";
// The serializer's own attributes (the class identifier of an object element, the escaped-text
// mark) and the types of the VARIANT kinds that XML Schema has no type for.
inline constexpr const wchar_t* c_xml_ns_serialization = L"urn:ovix:xml:serialization";
OVIX_XML_STATIC_BSTR(c_bstr_xml_ns_xsi, L"http://www.w3.org/2001/XMLSchema-instance");
OVIX_XML_STATIC_BSTR(c_bstr_xml_ns_xsd, L"http://www.w3.org/2001/XMLSchema");
OVIX_XML_STATIC_BSTR(c_bstr_xml_ns_serialization, L"urn:ovix:xml:serialization");

// Prefixes the writers declare for those namespaces and for the geodatabase namespace.
OVIX_XML_STATIC_BSTR(c_bstr_xml_nsprefix_xsi, L"xsi");
OVIX_XML_STATIC_BSTR(c_bstr_xml_nsprefix_xsd, L"xs");
OVIX_XML_STATIC_BSTR(c_bstr_xml_nsprefix_ovix, L"ovix");
OVIX_XML_STATIC_BSTR(c_bstr_xml_nsprefix_serialization, L"ovs");

// Attributes: xsi:type, xsi:nil, and the serializer's own.
OVIX_XML_STATIC_BSTR(c_bstr_xml_attr_type, L"type");
OVIX_XML_STATIC_BSTR(c_bstr_xml_attr_nil, L"nil");
OVIX_XML_STATIC_BSTR(c_bstr_xml_attr_clsid, L"clsid");
OVIX_XML_STATIC_BSTR(c_bstr_xml_attr_escaped, L"escaped");
OVIX_XML_STATIC_BSTR(c_bstr_xml_attr_dispatch, L"dispatch");

// XML Schema type names (local names in c_xml_ns_xsd) of typed values.
inline constexpr const wchar_t* c_xml_type_xsd_anyType = L"anyType";
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_I1, L"byte");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_I2, L"short");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_I4, L"int");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_I8, L"long");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_UI1, L"unsignedByte");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_UI2, L"unsignedShort");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_UI4, L"unsignedInt");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_UI8, L"unsignedLong");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_R4, L"float");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_R8, L"double");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_CY, L"decimal");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_DATE, L"dateTime");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_BSTR, L"string");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_BOOL, L"boolean");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_ARRAY_UI1, L"base64Binary");
// Type names in c_xml_ns_serialization of the kinds that have no XML Schema type.
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_EMPTY, L"Empty");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_INT, L"Int");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_UINT, L"UInt");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_ERROR, L"Error");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_UNKNOWN, L"Unknown");
OVIX_XML_STATIC_BSTR(c_bstr_xml_VT_DISPATCH, L"Dispatch");

// The element that holds a binary geometry's bytes.
OVIX_XML_STATIC_BSTR(c_bstr_xml_element_Bytes, L"Bytes");

// Serializer flags.
OVIX_XML_STATIC_BSTR(c_bstr_xml_serialize_NoSpatialReference, L"NoSpatialReference");
OVIX_XML_STATIC_BSTR(c_bstr_xml_serialize_XMLBinary, L"XMLBinary");

#undef OVIX_XML_STATIC_BSTR

// Failure codes of the XML readers.
// The document is not well-formed XML (or holds characters the reader cannot take).
inline constexpr HRESULT XML_E_NOTWELLFORMED = MakeHResult(0x8004F600u);
// The document carries a document type declaration, which is not read.
inline constexpr HRESULT XML_E_DOCTYPE = MakeHResult(0x8004F601u);
// Elements or objects are nested deeper than the readers and writers go.
inline constexpr HRESULT XML_E_TOODEEP = MakeHResult(0x8004F602u);
// No class is known for the type of an object element.
inline constexpr HRESULT XML_E_UNKNOWNTYPE = MakeHResult(0x8004F603u);
