// Writing and reading the child elements of one XML element for the library's XML forms. Each
// call that the serialisation element refuses throws its code (an HRESULT), so that a form reads
// as a list of elements inside the guard. Readers answer nothing for an element that is absent.
#pragma once
#include <interfaces/xml/xml_constants.h>
#include <interfaces/xml/xml_serialize.h>
#include <interfaces/xml/xml_serialize_data.h>
#include <platform/bstring.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com_support.h"

namespace ovix::geometry {

// Answers kInvalidData when an element holds a value that the form cannot take.
[[noreturn]] void ThrowMalformed();

// Widens text stored as Latin-1 bytes; narrows it back, refusing characters above U+00FF.
std::wstring WidenLatin1(const std::string& text);
std::string NarrowLatin1(const std::wstring& text);

class XmlElementWriter {
 public:
  explicit XmlElementWriter(IXMLSerializeData* data) : data_(data) {}
  // The element's type, in the namespace of the document being written.
  void Type(const wchar_t* typeName);
  void Text(const wchar_t* name, const std::wstring& text);
  void Integer(const wchar_t* name, LONG value);
  void Double(const wchar_t* name, double value);
  void Boolean(const wchar_t* name, bool value);
  void Bytes(const wchar_t* name, const std::vector<uint8_t>& bytes);
  void Object(const wchar_t* name, IUnknown* object);
  // A serializer flag; false when never set.
  bool Flag(const wchar_t* name);

 private:
  IXMLSerializeData* data_;
};

class XmlElementReader {
 public:
  explicit XmlElementReader(IXMLSerializeData* data) : data_(data) {}
  std::optional<std::wstring> Text(const wchar_t* name);
  std::optional<LONG> Integer(const wchar_t* name);
  std::optional<double> Double(const wchar_t* name);
  std::optional<bool> Boolean(const wchar_t* name);
  std::optional<std::vector<uint8_t>> Bytes(const wchar_t* name);
  // The object of an element, created from the class identifier written beside it (or from the
  // type given, in the document's namespace); a nil element gives a null pointer.
  std::optional<ComPtr<IUnknown>> Object(const wchar_t* name, const wchar_t* typeName);
  // The number of child elements.
  LONG Count();

 private:
  std::optional<LONG> Find(const wchar_t* name);
  IXMLSerializeData* data_;
};

}  // namespace ovix::geometry
