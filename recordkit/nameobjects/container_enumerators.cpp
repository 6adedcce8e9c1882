#include "nameobjects/container_enumerators.h"

namespace recordkit {

namespace {

// The next class of a walk as a dataset: S_FALSE at the end (also for a success without a class).
template <class Class, class Enumerator>
HRESULT NextDataset(Enumerator* walk, IDataset** dataset) {
  if (!dataset) return E_POINTER;
  *dataset = nullptr;
  ComPtr<Class> next;
  HRESULT hr = walk->Next(next.put());
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE || !next) return S_FALSE;
  return next->QueryInterface(IID_IDataset, reinterpret_cast<void**>(dataset));
}

}  // namespace

HRESULT FeatureClassContainerEnumImpl::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IEnumFeatureClass)
    return AnswerInterface(static_cast<IEnumFeatureClass*>(this), object);
  if (riid == IID_IEnumDataset) return AnswerInterface(static_cast<IEnumDataset*>(this), object);
  if (riid == IID_IFeatureClassContainerEnumImpl) {
    return AnswerInterface(static_cast<IFeatureClassContainerEnumImpl*>(this), object);
  }
  if (riid == IID_ISupportErrorInfo)
    return AnswerInterface(static_cast<ISupportErrorInfo*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FeatureClassContainerEnumImpl::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FeatureClassContainerEnumImpl;
  return S_OK;
}

HRESULT FeatureClassContainerEnumImpl::putref_FeatureClassContainer(
    SHORT walkPlain, IFeatureClassContainer* container) {
  walkPlain_ = walkPlain != 0;
  count_ = 0;
  position_ = 0;
  if (!container) return E_POINTER;
  if (walkPlain_) {
    container_ = ComPtr<IFeatureClassContainer>(container);
    container_->get_ClassCount(&count_);
    return S_OK;
  }
  containerEx_ = QueryAs<IFeatureClassContainerEx>(container);
  if (!containerEx_) return E_POINTER;
  containerEx_->get_ClassCountEx(&count_);
  return S_OK;
}

HRESULT FeatureClassContainerEnumImpl::Next(IFeatureClass** featureClass) {
  if (!featureClass) return E_POINTER;
  *featureClass = nullptr;
  if (!container_ && !containerEx_) return E_FAIL;
  if (position_ >= count_) return S_FALSE;
  LONG index = position_++;
  HRESULT hr = E_FAIL;
  if (walkPlain_ && container_) {
    hr = container_->get_Class(index, featureClass);
  } else if (!walkPlain_ && containerEx_) {
    hr = containerEx_->get_ClassEx(index, featureClass);
  }
  if (FAILED(hr) && *featureClass) {
    (*featureClass)->Release();
    *featureClass = nullptr;
  }
  return FAILED(hr) ? hr : S_OK;
}

HRESULT FeatureClassContainerEnumImpl::Next(IDataset** dataset) {
  return NextDataset<IFeatureClass>(static_cast<IEnumFeatureClass*>(this), dataset);
}

HRESULT ObjectClassContainerEnumImpl::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IEnumObjectClass)
    return AnswerInterface(static_cast<IEnumObjectClass*>(this), object);
  if (riid == IID_IEnumDataset) return AnswerInterface(static_cast<IEnumDataset*>(this), object);
  if (riid == IID_IObjectClassContainerEnumImpl) {
    return AnswerInterface(static_cast<IObjectClassContainerEnumImpl*>(this), object);
  }
  if (riid == IID_ISupportErrorInfo)
    return AnswerInterface(static_cast<ISupportErrorInfo*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT ObjectClassContainerEnumImpl::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_ObjectClassContainerEnumImpl;
  return S_OK;
}

HRESULT ObjectClassContainerEnumImpl::putref_ObjectClassContainer(
    IObjectClassContainer* container) {
  count_ = 0;
  position_ = 0;
  if (!container) {
    container_.reset();
    return E_POINTER;
  }
  container_ = QueryAs<IObjectClassContainerImpl>(container);
  if (!container_) return E_POINTER;
  container->get_ObjectClassCount(&count_);
  return S_OK;
}

HRESULT ObjectClassContainerEnumImpl::Next(IObjectClass** objectClass) {
  if (!objectClass) return E_POINTER;
  *objectClass = nullptr;
  if (!container_) return E_FAIL;
  if (position_ >= count_) return S_FALSE;
  HRESULT hr = container_->get_ObjectClass(position_++, objectClass);
  if (FAILED(hr) && *objectClass) {
    (*objectClass)->Release();
    *objectClass = nullptr;
  }
  return FAILED(hr) ? hr : S_OK;
}

HRESULT ObjectClassContainerEnumImpl::Next(IDataset** dataset) {
  return NextDataset<IObjectClass>(static_cast<IEnumObjectClass*>(this), dataset);
}

}  // namespace recordkit
