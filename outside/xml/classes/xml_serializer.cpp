#include "xml_serializer.h"

#include <memory>
#include <vector>

#include <interfaces/xml/xml_constants.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <zyqcore/xml_namespace.h>

#include "bstr_text.h"
#include "xml_attributes.h"
#include "xml_flags.h"
#include "xml_namespaces.h"
#include "xml_node_access.h"
#include "xml_serialize_data.h"

namespace xml {

namespace {

std::shared_ptr<SerializationContext> NewContext(IPropertySet* properties, IXMLFlags* flags) {
  auto context = std::make_shared<SerializationContext>();
  context->properties = ComPtr<IPropertySet>(properties);
  if (flags) {
    context->flags = ComPtr<IXMLFlags>(flags);
  } else {
    context->flags = ComPtr<IXMLFlags>::Adopt(new XMLFlags(nullptr));
  }
  return context;
}

// The namespaces that the attributes of a tree of elements use, in first use order.
void CollectNamespaces(const XmlNode& node, std::vector<std::wstring>* out) {
  auto add = [out](const std::wstring& ns) {
    if (ns.empty()) return;
    for (const std::wstring& known : *out) {
      if (known == ns) return;
    }
    out->push_back(ns);
  };
  if (!node.typeName.empty() || node.nil) add(c_xml_ns_xsi);
  add(node.typeNs);
  for (const XmlAttribute& a : node.attributes) add(a.ns);
  for (const XmlNode& child : node.children) CollectNamespaces(child, out);
}

// A prefix not bound in the writer's scope nor taken by this element's declarations.
HRESULT FreePrefix(IXMLWriter* writer, const std::wstring& ns,
                   const std::vector<XmlDocumentWriter::Declaration>& taken, std::wstring* prefix) {
  std::wstring base;
  if (ns == c_xml_ns_xsi) {
    base = c_bstr_xml_nsprefix_xsi;
  } else if (ns == c_xml_ns_xsd) {
    base = c_bstr_xml_nsprefix_xsd;
  } else if (ns == c_xml_ns_serialization) {
    base = c_bstr_xml_nsprefix_serialization;
  } else if (XmlNamespaceUtil::MapNamespaceToVersion(ns.c_str()) >= 0) {
    base = c_bstr_xml_nsprefix_ovix;
  } else {
    base = L"ns";
  }
  for (int n = 0;; ++n) {
    std::wstring candidate = n == 0 && base != L"ns" ? base : base + std::to_wstring(n + 1);
    bool used = false;
    for (const auto& d : taken) used = used || d.prefix == candidate;
    BString bound;
    if (!used && FAILED(writer->LookupNamespace(BString(candidate.c_str()), &bound))) {
      *prefix = candidate;
      return S_OK;
    }
  }
}

class TreeEmitter {
 public:
  explicit TreeEmitter(IXMLWriter* writer) : writer_(writer) {}

  HRESULT Emit(const XmlNode& root) {
    // Every namespace the tree's attributes use is declared once, on the root, unless the writer
    // already has a prefix for it (a default namespace does not serve: type names need a prefix).
    std::vector<std::wstring> used;
    CollectNamespaces(root, &used);
    std::vector<XmlDocumentWriter::Declaration> declarations;
    for (const std::wstring& ns : used) {
      BString prefix;
      if (SUCCEEDED(writer_->LookupPrefix(BString(ns.c_str()), &prefix)) && !prefix.empty()) {
        prefixes_.push_back({Text(prefix), ns});
        continue;
      }
      std::wstring chosen;
      HRESULT hr = FreePrefix(writer_, ns, declarations, &chosen);
      if (FAILED(hr)) return hr;
      declarations.push_back({chosen, ns});
      prefixes_.push_back({chosen, ns});
    }
    return EmitNode(root, &declarations);
  }

 private:
  const std::wstring& PrefixOf(const std::wstring& ns) const {
    for (const auto& d : prefixes_) {
      if (d.ns == ns) return d.prefix;
    }
    throw E_UNEXPECTED;  // every namespace was collected beforehand
  }

  HRESULT EmitNode(const XmlNode& node,
                   const std::vector<XmlDocumentWriter::Declaration>* declarations) {
    ComPtr<XMLAttributes> attributes = ComPtr<XMLAttributes>::Adopt(new XMLAttributes(nullptr));
    if (!node.typeName.empty()) {
      std::wstring value =
          node.typeNs.empty() ? node.typeName : PrefixOf(node.typeNs) + L":" + node.typeName;
      attributes->Add({c_bstr_xml_attr_type, c_xml_ns_xsi, value});
    }
    if (node.nil) attributes->Add({c_bstr_xml_attr_nil, c_xml_ns_xsi, L"true"});
    for (const XmlAttribute& a : node.attributes) attributes->Add(a);
    ComPtr<XMLNamespaces> namespaces;
    if (declarations) {
      namespaces = ComPtr<XMLNamespaces>::Adopt(new XMLNamespaces(nullptr));
      for (const auto& d : *declarations) namespaces->Add(d);
    }
    const bool empty = node.children.empty() && node.text.empty();
    BString name(node.localName.c_str(), static_cast<UINT>(node.localName.size()));
    BString ns =
        node.ns.empty() ? BString() : BString(node.ns.c_str(), static_cast<UINT>(node.ns.size()));
    HRESULT hr = writer_->StartElement(name, ns, attributes.get(), namespaces.get(),
                                       empty ? VARIANT_TRUE : VARIANT_FALSE);
    if (FAILED(hr) || empty) return hr;
    if (!node.text.empty()) {
      VARIANT text;
      text.vt = VT_BSTR;
      text.bstrVal = NewBstr(node.text);
      hr = writer_->WriteText(text);
      VariantClear(&text);
      if (FAILED(hr)) return hr;
    }
    for (const XmlNode& child : node.children) {
      hr = EmitNode(child, nullptr);
      if (FAILED(hr)) return hr;
    }
    return writer_->EndElement();
  }

  IXMLWriter* writer_;
  std::vector<XmlDocumentWriter::Declaration> prefixes_;
};

}  // namespace

HRESULT XMLSerializer::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IXMLSerializer)
    return AnswerInterface(static_cast<IXMLSerializer*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT XMLSerializer::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_XMLSerializer;
  return S_OK;
}

HRESULT XMLSerializer::WriteObject(IXMLWriter* writer, IPropertySet* properties, IXMLFlags* flags,
                                   BSTR elementName, BSTR elementNamespace, IUnknown* object) {
  return Guarded(
      [&] {
        if (!writer) return E_POINTER;
        std::shared_ptr<SerializationContext> context = NewContext(properties, flags);
        context->documentNs =
            SysStringLen(elementNamespace) ? Text(elementNamespace) : std::wstring(c_xml_ns_ovix);
        XmlNode root;
        HRESULT hr = WriteObjectNode(context, 0, object, &root);
        if (FAILED(hr)) return hr;
        root.localName = SysStringLen(elementName) ? Text(elementName) : root.typeName;
        if (root.localName.empty())
          return E_INVALIDARG;  // neither a name nor a type to name the element by
        root.ns = Text(elementNamespace);
        return TreeEmitter(writer).Emit(root);
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializer::ReadObject(IXMLReader* reader, IPropertySet* properties, IXMLFlags* flags,
                                  IUnknown** object) {
  return Guarded(
      [&] {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!reader) return E_POINTER;
        ComPtr<IXMLNodeAccess> access = QueryAs<IXMLNodeAccess>(reader);
        if (!access) return E_NOINTERFACE;  // a reader of another library
        std::shared_ptr<const XmlNode> document;
        const XmlNode* node = nullptr;
        HRESULT hr = access->GetCurrentNode(&document, &node);
        if (FAILED(hr)) return hr;
        std::shared_ptr<SerializationContext> context = NewContext(properties, flags);
        if (!node->ns.empty()) {
          context->documentNs = node->ns;
        } else if (XmlNamespaceUtil::MapNamespaceToVersion(node->typeNs.c_str()) >= 0) {
          context->documentNs = node->typeNs;
        } else {
          context->documentNs = c_xml_ns_ovix;
        }
        return ReadObjectNode(context, 0, document, node, L"", L"", object);
      },
      E_UNEXPECTED);
}

}  // namespace xml
