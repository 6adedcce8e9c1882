#include "xml_type_map.h"

#include <interfaces/xml/xml_constants.h>
#include <zyqcore/reg_key.h>

namespace xml {

HRESULT LookupXmlTypeClass(const std::wstring& ns, const std::wstring& typeName, CLSID* clsid) {
  if (typeName.empty() || ns.find(L'\\') != std::wstring::npos ||
      typeName.find(L'\\') != std::wstring::npos) {
    return XML_E_UNKNOWNTYPE;
  }
  std::wstring path = L"XMLTypes\\" + ns + L"\\" + typeName;
  CRegKey key;
  if (key.Open(HKEY_CLASSES_ROOT, path.c_str(), KEY_READ) != ERROR_SUCCESS)
    return XML_E_UNKNOWNTYPE;
  wchar_t text[64] = {};
  DWORD bytes = sizeof(text) - sizeof(wchar_t);
  if (key.QueryValue(text, nullptr, &bytes) != ERROR_SUCCESS) return XML_E_UNKNOWNTYPE;
  return FAILED(IIDFromString(text, clsid)) ? XML_E_UNKNOWNTYPE : S_OK;
}

}  // namespace xml
