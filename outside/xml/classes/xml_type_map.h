// The class of an XML type, for object elements that carry no class identifier (documents that
// other writers made). A type maps to a class through the registry: the default value of the key
// HKEY_CLASSES_ROOT\XMLTypes\<namespace>\<type name> holds the class identifier in braces.
#pragma once
#include <string>

#include <platform/guid.h>

namespace xml {

// XML_E_UNKNOWNTYPE when no class is registered for the type (or the names cannot form a key).
HRESULT LookupXmlTypeClass(const std::wstring& ns, const std::wstring& typeName, CLSID* clsid);

}  // namespace xml
