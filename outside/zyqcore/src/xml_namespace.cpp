#include <zyqcore/xml_namespace.h>

#include <interfaces/xml/xml_serialize_data.h>
#include <platform/text.h>

namespace {

constexpr const wchar_t* kNamespaces[ovixTarvolaVersionCount] = {
    L"urn:ovix:geodatabase:r0", L"urn:ovix:geodatabase:r1", L"urn:ovix:geodatabase:r2",
    L"urn:ovix:geodatabase:r3", L"urn:ovix:geodatabase:r4",
};

// A BSTR laid out in static storage: the byte length, the characters and the terminator.
struct StaticBstr {
  uint32_t bytes;
  wchar_t text[24];
};
constexpr StaticBstr kCurrentBstr = {23 * sizeof(wchar_t), L"urn:ovix:geodatabase:r4"};
static_assert(sizeof(L"urn:ovix:geodatabase:r4") == sizeof(kCurrentBstr.text));

}  // namespace

const wchar_t* const c_xml_ns_ovix = kNamespaces[ovixTarvolaVersionCurrent];
const BSTR c_bstr_xml_ns_ovix = const_cast<BSTR>(kCurrentBstr.text);
const wchar_t* const c_xml_ns_ovix_90 = kNamespaces[1];
const wchar_t* const c_xml_ns_ovix_92 = kNamespaces[2];
const wchar_t* const c_xml_ns_ovix_93 = kNamespaces[3];
const wchar_t* const c_xml_ns_ovix_10 = kNamespaces[4];

const wchar_t* XmlNamespaceUtil::MapVersionToNamespace(ovixTarvolaVersion release) {
  if (release < ovixTarvolaVersion0 || release > ovixTarvolaVersionCurrent) return c_xml_ns_ovix;
  return kNamespaces[release];
}

int32_t XmlNamespaceUtil::MapNamespaceToVersion(const wchar_t* ns) {
  if (!ns) return -1;
  for (int32_t i = 0; i < ovixTarvolaVersionCount; ++i) {
    if (_wcsicmp(ns, kNamespaces[i]) == 0) return i;
  }
  return -1;
}

HRESULT XmlNamespaceUtil::GetDocumentNamespace(IXMLSerializeData* data, BSTR* ns) {
  if (!ns) return E_POINTER;
  *ns = nullptr;
  if (!data) return E_POINTER;
  return data->get_DocumentNamespace(ns);
}
