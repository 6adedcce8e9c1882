// One element of a parsed or assembled XML document: its name, attributes, text and child
// elements. The reader resolves the element's xsi:type and xsi:nil as it builds the tree, and
// takes back the escaping of text that XML cannot carry, so the tree holds the text as written.
#pragma once
#include <string>
#include <vector>

namespace xml {

struct XmlAttribute {
  std::wstring localName;
  std::wstring ns;
  std::wstring value;
};

struct XmlNode {
  std::wstring localName;
  std::wstring ns;
  std::vector<XmlAttribute> attributes;
  // The character data directly inside the element (mixed content is joined).
  std::wstring text;
  // xsi:type resolved to its namespace and local name; both empty when the element has none.
  std::wstring typeNs;
  std::wstring typeName;
  bool nil = false;
  std::vector<XmlNode> children;

  // The value of an attribute, or null when the element has none of that name and namespace.
  const std::wstring* FindAttribute(std::wstring_view ns, std::wstring_view localName) const {
    for (const XmlAttribute& a : attributes) {
      if (a.ns == ns && a.localName == localName) return &a.value;
    }
    return nullptr;
  }
};

}  // namespace xml
