#include <xml/xml_document_reader.h>

#include <map>
#include <memory>
#include <new>
#include <vector>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <interfaces/xml/xml_constants.h>

#include "xerces_runtime.h"
#include <xml/xml_text.h>

namespace xml {

namespace {

using xercesc::XMLUni;

// Thrown by the handler to stop the parse with a code.
struct ParseAbort {
  HRESULT code;
};

std::wstring Wide(const XMLCh* text) {
  std::wstring out;
  if (!text) return out;
  for (const XMLCh* p = text; *p; ++p) {
    uint32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(p[1]) - 0xDC00);
      ++p;
    }
    out += static_cast<wchar_t>(c);
  }
  return out;
}

std::wstring Wide(const XMLCh* text, XMLSize_t length) {
  std::wstring out;
  out.reserve(length);
  for (XMLSize_t i = 0; i < length; ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
      ++i;
    }
    out += static_cast<wchar_t>(c);
  }
  return out;
}

class TreeBuilder : public xercesc::DefaultHandler {
 public:
  explicit TreeBuilder(XmlNode* root) : root_(root) {}

  void startPrefixMapping(const XMLCh* const prefix, const XMLCh* const uri) override {
    pendingPrefixes_.emplace_back(Wide(prefix), Wide(uri));
  }
  void endPrefixMapping(const XMLCh* const prefix) override {
    auto it = prefixes_.find(Wide(prefix));
    if (it != prefixes_.end() && !it->second.empty()) it->second.pop_back();
  }

  void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const,
                    const xercesc::Attributes& attrs) override {
    if (static_cast<int>(stack_.size()) >= kXmlMaxDepth) throw ParseAbort{XML_E_TOODEEP};
    for (auto& [prefix, ns] : pendingPrefixes_) prefixes_[prefix].push_back(std::move(ns));
    pendingPrefixes_.clear();

    XmlNode* node;
    if (stack_.empty()) {
      node = root_;
    } else {
      stack_.back()->children.emplace_back();
      node = &stack_.back()->children.back();
    }
    // A parent's children grow only while it is the innermost open element, so the pointers on
    // the stack stay valid.
    node->localName = Wide(localname);
    node->ns = Wide(uri);
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
      XmlAttribute a{Wide(attrs.getLocalName(i)), Wide(attrs.getURI(i)), Wide(attrs.getValue(i))};
      if (a.ns == c_xml_ns_xsi && a.localName == c_bstr_xml_attr_type) ResolveType(a.value, node);
      if (a.ns == c_xml_ns_xsi && a.localName == c_bstr_xml_attr_nil) {
        std::wstring_view v = text::Trim(a.value);
        node->nil = v == L"true" || v == L"1";
      }
      node->attributes.push_back(std::move(a));
    }
    stack_.push_back(node);
  }

  void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
    XmlNode* node = stack_.back();
    const std::wstring* escaped =
        node->FindAttribute(c_xml_ns_serialization, c_bstr_xml_attr_escaped);
    if (escaped && text::Trim(*escaped) == L"true") {
      std::wstring plain;
      if (!text::Unescape(node->text, &plain)) throw ParseAbort{XML_E_NOTWELLFORMED};
      node->text = std::move(plain);
    }
    stack_.pop_back();
  }

  void characters(const XMLCh* const chars, const XMLSize_t length) override {
    if (!stack_.empty()) stack_.back()->text += Wide(chars, length);
  }

  void startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
    throw ParseAbort{XML_E_DOCTYPE};
  }

  xercesc::InputSource* resolveEntity(const XMLCh* const, const XMLCh* const) override {
    throw ParseAbort{XML_E_DOCTYPE};
  }

  void warning(const xercesc::SAXParseException&) override {}
  void error(const xercesc::SAXParseException&) override { throw ParseAbort{XML_E_NOTWELLFORMED}; }
  void fatalError(const xercesc::SAXParseException&) override {
    throw ParseAbort{XML_E_NOTWELLFORMED};
  }

 private:
  void ResolveType(const std::wstring& value, XmlNode* node) {
    std::wstring_view qname = text::Trim(value);
    size_t colon = qname.find(L':');
    std::wstring prefix =
        colon == std::wstring_view::npos ? std::wstring() : std::wstring(qname.substr(0, colon));
    std::wstring local(colon == std::wstring_view::npos ? qname : qname.substr(colon + 1));
    if (!text::IsNCName(local) || (!prefix.empty() && !text::IsNCName(prefix))) {
      throw ParseAbort{XML_E_NOTWELLFORMED};
    }
    auto it = prefixes_.find(prefix);
    if (it != prefixes_.end() && !it->second.empty()) {
      node->typeNs = it->second.back();
    } else if (!prefix.empty()) {
      throw ParseAbort{XML_E_NOTWELLFORMED};  // an undeclared prefix
    }
    node->typeName = std::move(local);
  }

  XmlNode* root_;
  std::vector<XmlNode*> stack_;
  std::map<std::wstring, std::vector<std::wstring>> prefixes_;
  std::vector<std::pair<std::wstring, std::wstring>> pendingPrefixes_;
};

}  // namespace

HRESULT ParseXmlDocument(const char* data, size_t size, XmlNode* root) {
  if (!data && size) return E_POINTER;
  try {
    EnsureXercesInitialized();
    std::unique_ptr<xercesc::SAX2XMLReader> parser(xercesc::XMLReaderFactory::createXMLReader());
    parser->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
    parser->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, false);
    parser->setFeature(XMLUni::fgSAX2CoreValidation, false);
    parser->setFeature(XMLUni::fgXercesSchema, false);
    parser->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    parser->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    XmlNode tree;
    TreeBuilder builder(&tree);
    parser->setContentHandler(&builder);
    parser->setLexicalHandler(&builder);
    parser->setErrorHandler(&builder);
    parser->setEntityResolver(&builder);
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(data ? data : ""), size,
                                      "document");
    parser->parse(source);
    if (tree.localName.empty()) return XML_E_NOTWELLFORMED;
    *root = std::move(tree);
    return S_OK;
  } catch (const ParseAbort& abort) {
    return abort.code;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const xercesc::OutOfMemoryException&) {
    return E_OUTOFMEMORY;
  } catch (const xercesc::SAXException&) {
    return XML_E_NOTWELLFORMED;
  } catch (const xercesc::XMLException&) {
    return XML_E_NOTWELLFORMED;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace xml
