// How the library's serializer reaches the element tree of a reader of the same library: the
// document read (kept alive by the caller's share) and the element the reader stands on.
#pragma once
#include <memory>

#include <ids/xml/library.h>
#include <platform/unknown.h>

#include <xml/xml_node.h>

namespace xml {

struct IXMLNodeAccess : IUnknown {
  OVIX_IID(IID_IXMLNodeAccess);
  // E_UNEXPECTED before a document was read.
  virtual HRESULT GetCurrentNode(std::shared_ptr<const XmlNode>* document,
                                 const XmlNode** current) = 0;
};

}  // namespace xml
