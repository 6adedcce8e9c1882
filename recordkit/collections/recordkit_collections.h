// recordkit's six persistent collections, each an object collection of one element interface in
// the geodatabase namespace, with the oldest release it can be written for. Filter definitions and
// workspace field infos report their own class name and identifier to the framework; the other
// four keep the template's.
#pragma once
#include <interfaces/geodatabase/collections.h>

#include <framework/xml_object_array.h>

namespace recordkit {

class FieldArray final : public framework::XMLObjectArray<IFieldArray, IField*, FieldArray> {
 public:
  static constexpr const CLSID& kClassId = CLSID_FieldArray;
  explicit FieldArray(IUnknown* outer);
};

class RecordArray final : public framework::XMLObjectArray<IRecordArray, IRecord*, RecordArray> {
 public:
  static constexpr const CLSID& kClassId = CLSID_RecordArray;
  explicit RecordArray(IUnknown* outer);
};

class FilterDefs final : public framework::XMLObjectArray<IFilterDefs, IFilterDef*, FilterDefs> {
 public:
  static constexpr const CLSID& kClassId = CLSID_FilterDefs;
  explicit FilterDefs(IUnknown* outer);
  const wchar_t* GetClassNameW() override { return L"FilterDefs"; }
  HRESULT GetCLSID(CLSID* clsid) override;
};

class WorkspaceFieldInfos final
    : public framework::XMLObjectArray<IWorkspaceFieldInfos, IWorkspaceFieldInfo*,
                                       WorkspaceFieldInfos> {
 public:
  static constexpr const CLSID& kClassId = CLSID_WorkspaceFieldInfos;
  explicit WorkspaceFieldInfos(IUnknown* outer);
  const wchar_t* GetClassNameW() override { return L"WorkspaceFieldInfos"; }
  HRESULT GetCLSID(CLSID* clsid) override;
};

class AttachmentInfoArray final
    : public framework::XMLObjectArray<IAttachmentInfoArray, IAttachmentInfo*,
                                       AttachmentInfoArray> {
 public:
  static constexpr const CLSID& kClassId = CLSID_AttachmentInfoArray;
  explicit AttachmentInfoArray(IUnknown* outer);
};

class AttachmentDataArray final
    : public framework::XMLObjectArray<IAttachmentDataArray, IAttachmentData*,
                                       AttachmentDataArray> {
 public:
  static constexpr const CLSID& kClassId = CLSID_AttachmentDataArray;
  explicit AttachmentDataArray(IUnknown* outer);
};

}  // namespace recordkit
