// The XML namespaces of the system's own types, one per document release.
#pragma once
#include <interfaces/system/tarvola_version.h>
#include <platform/oleauto.h>
#include <zyqcore/api.h>

// The namespace of the newest release, as text and as a BSTR that must not be freed.
extern ZYQ_API const wchar_t* const c_xml_ns_ovix;
extern ZYQ_API const BSTR c_bstr_xml_ns_ovix;
// The namespaces of earlier releases (release 1 to 4; release 4 is the newest).
extern ZYQ_API const wchar_t* const c_xml_ns_ovix_90;
extern ZYQ_API const wchar_t* const c_xml_ns_ovix_92;
extern ZYQ_API const wchar_t* const c_xml_ns_ovix_93;
extern ZYQ_API const wchar_t* const c_xml_ns_ovix_10;

struct IXMLSerializeData;

class ZYQ_API XmlNamespaceUtil {
 public:
  // The namespace of a release; a release outside the known ones gives the newest namespace.
  static const wchar_t* MapVersionToNamespace(ovixTarvolaVersion release);
  // The release of a namespace, compared without regard to case; -1 for an unknown namespace.
  static int32_t MapNamespaceToVersion(const wchar_t* ns);
  // The namespace of the document that an XML element being written or read belongs to, as a new
  // BSTR; E_POINTER for a null element or out pointer.
  static HRESULT GetDocumentNamespace(IXMLSerializeData* data, BSTR* ns);
};
