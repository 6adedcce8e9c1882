// Enumerators that walk the classes of a container by index without copying them:
// FeatureClassContainerEnumImpl over the feature classes of an IFeatureClassContainer (through
// IFeatureClassContainerEx when bound with the flag false), and ObjectClassContainerEnumImpl over
// the object classes of an IObjectClassContainer. Both hand the classes out as datasets too, from
// the same position. The class count is read when the container is bound.
#pragma once
#include <interfaces/geodatabase/datasets.h>
#include <platform/com_ptr.h>
#include <platform/errorinfo.h>

#include <framework/unknown.h>

namespace recordkit {

class FeatureClassContainerEnumImpl final : public framework::Unknown,
                                            public IEnumDataset,
                                            public IEnumFeatureClass,
                                            public ISupportErrorInfo,
                                            public IFeatureClassContainerEnumImpl {
 public:
  explicit FeatureClassContainerEnumImpl(IUnknown* outer) : framework::Unknown(outer) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FeatureClassContainerEnumImpl"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT putref_FeatureClassContainer(SHORT walkPlain, IFeatureClassContainer* container) override;
  // A class the container fails to give is passed over by the next call.
  HRESULT Next(IFeatureClass** featureClass) override;
  HRESULT Next(IDataset** dataset) override;
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }

 private:
  ComPtr<IFeatureClassContainer> container_;
  ComPtr<IFeatureClassContainerEx> containerEx_;
  LONG position_ = 0;
  LONG count_ = 0;
  bool walkPlain_ = true;
};

class ObjectClassContainerEnumImpl final : public framework::Unknown,
                                           public IEnumDataset,
                                           public IEnumObjectClass,
                                           public ISupportErrorInfo,
                                           public IObjectClassContainerEnumImpl {
 public:
  explicit ObjectClassContainerEnumImpl(IUnknown* outer) : framework::Unknown(outer) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"ObjectClassContainerEnumImpl"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT putref_ObjectClassContainer(IObjectClassContainer* container) override;
  HRESULT Next(IObjectClass** objectClass) override;
  HRESULT Next(IDataset** dataset) override;
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }

 private:
  ComPtr<IObjectClassContainerImpl> container_;
  LONG position_ = 0;
  LONG count_ = 0;
};

}  // namespace recordkit
