#include "collections/recordkit_collections.h"

#include <zyqcore/xml_namespace.h>

namespace recordkit {

namespace {

template <class T>
HRESULT AnswerClassId(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = T::kClassId;
  return S_OK;
}

}  // namespace

// Field and record arrays write their type in the elements' namespace under the elements' own
// type name.
FieldArray::FieldArray(IUnknown* outer)
    : XMLObjectArray(outer, L"Field", c_xml_ns_ovix, nullptr, nullptr, ovixTarvolaVersion1) {}

RecordArray::RecordArray(IUnknown* outer)
    : XMLObjectArray(outer, L"Record", c_xml_ns_ovix, nullptr, nullptr, ovixTarvolaVersion1) {}

FilterDefs::FilterDefs(IUnknown* outer)
    : XMLObjectArray(outer, L"FilterDef", c_xml_ns_ovix, c_xml_ns_ovix, L"FilterDef",
                     ovixTarvolaVersion2) {}
HRESULT FilterDefs::GetCLSID(CLSID* clsid) { return AnswerClassId<FilterDefs>(clsid); }

WorkspaceFieldInfos::WorkspaceFieldInfos(IUnknown* outer)
    : XMLObjectArray(outer, L"WorkspaceFieldInfo", c_xml_ns_ovix, c_xml_ns_ovix,
                     L"WorkspaceFieldInfo", ovixTarvolaVersion4) {}
HRESULT WorkspaceFieldInfos::GetCLSID(CLSID* clsid) {
  return AnswerClassId<WorkspaceFieldInfos>(clsid);
}

AttachmentInfoArray::AttachmentInfoArray(IUnknown* outer)
    : XMLObjectArray(outer, L"AttachmentInfo", c_xml_ns_ovix, c_xml_ns_ovix, L"AttachmentInfo",
                     ovixTarvolaVersion4) {}

AttachmentDataArray::AttachmentDataArray(IUnknown* outer)
    : XMLObjectArray(outer, L"AttachmentData", c_xml_ns_ovix, c_xml_ns_ovix, L"AttachmentData",
                     ovixTarvolaVersion4) {}

}  // namespace recordkit
