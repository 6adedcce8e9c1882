// A streaming writer of XML text (UTF-8): elements are written as they are started, namespace
// prefixes are tracked per element, and the start tag stays open until the element gets content
// so that text which XML cannot carry can still mark its element as escaped (see xml_text.h).
// The text written so far is taken with TakeOutput.
#pragma once
#include <string>
#include <vector>

#include <platform/types.h>

#include <xml/xml_node.h>

namespace xml {

class XmlDocumentWriter {
 public:
  struct Declaration {
    std::wstring prefix;
    std::wstring ns;
  };

  // Starts an element. Prefixes are found for the element's and the attributes' namespaces among
  // the declarations in scope and those given, and declared on the element when missing.
  // E_INVALIDARG for names that are not XML names, attribute values XML cannot carry, an
  // attribute given twice, a prefix declared twice, declarations made as attributes, the escaped
  // mark given as an attribute, or the XML namespaces bound to other prefixes; E_UNEXPECTED for a
  // second root element.
  HRESULT StartElement(const std::wstring& localName, const std::wstring& ns,
                       const std::vector<XmlAttribute>& attributes,
                       const std::vector<Declaration>& declarations, bool empty);
  // E_UNEXPECTED when no element is open.
  HRESULT EndElement();
  // Text of the current element. Text that XML cannot carry marks the element escaped while its
  // start tag is still open; later such text, after the tag was closed, gives E_UNEXPECTED.
  HRESULT WriteText(const std::wstring& text);
  // Ends every open element.
  HRESULT Close();

  // The prefix bound to a namespace in the current scope ("" for the default namespace); false
  // when none. With `attributeUse` the default namespace does not count.
  bool LookupPrefix(const std::wstring& ns, std::wstring* prefix, bool attributeUse = false) const;
  // The namespace bound to a prefix in the current scope; false when the prefix is not bound.
  bool LookupNamespace(const std::wstring& prefix, std::wstring* ns) const;

  int Depth() const { return static_cast<int>(open_.size()); }
  // The text written since the last call.
  std::string TakeOutput();

 private:
  struct OpenElement {
    std::wstring qname;
    std::vector<Declaration> declarations;
    bool escaped = false;
  };
  // A prefix for a namespace, declared on the element being started when it is not in scope.
  std::wstring PrefixFor(const std::wstring& ns, bool attributeUse,
                         std::vector<Declaration>* added);
  void CloseStartTag();

  std::string out_;
  std::vector<OpenElement> open_;
  // The declarations of the element being started (not yet on open_).
  std::vector<Declaration>* pending_ = nullptr;
  bool started_ = false;
  bool startTagOpen_ = false;
  bool rootDone_ = false;
  int nextPrefix_ = 1;
};

}  // namespace xml
