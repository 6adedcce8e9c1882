#include "rows/coverage_annotation/coverage_annotation_feature.h"

#include <ids/strataform/type_library.h>
#include <interfaces/framework/class_id.h>
#include <zyqcore/create_instance.h>

#include <cwchar>
#include <iterator>

namespace recordkit {

CoverageAnnotationFeature::CoverageAnnotationFeature(IUnknown* outer) : framework::Unknown(outer) {
  // Calls that the inner feature makes through its outer while it is being made must not end this
  // object's life.
  InternalAddRef();
  HRESULT hr = ZyqCreateInstance(CLSID_Feature, ControllingUnknown(), CLSCTX_INPROC_SERVER,
                                 IID_IUnknown, inner_.put_void());
  if (SUCCEEDED(hr) && !inner_) hr = E_NOINTERFACE;
  if (FAILED(hr)) {
    inner_.reset();
    wchar_t text[96];
    std::swprintf(text, std::size(text),
                  L"The feature of a coverage annotation feature could not be created: %08X",
                  static_cast<unsigned>(hr));
    throw Error(hr, text, 0, IID_ICoverageAnnotationFeature);
  }
  InternalRelease();
}

HRESULT CoverageAnnotationFeature::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid == IID_ICoverageAnnotationFeature) {
    return AnswerInterface(static_cast<ICoverageAnnotationFeature*>(this), object);
  }
  if (riid == IID_IUnknown || riid == IID_IClassID)
    return framework::Unknown::InternalQueryInterface(riid, object);
  // Everything else is the inner feature's, answered through this object's identity.
  if (!inner_) return E_NOINTERFACE;
  return inner_->QueryInterface(riid, object);
}

HRESULT CoverageAnnotationFeature::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_CoverageAnnotationFeature;
  return S_OK;
}

HRESULT CoverageAnnotationFeature::get_AnnotationBlob(IMemoryBlobStream** blob) {
  return annotationBlob_.CopyTo(blob);
}

HRESULT CoverageAnnotationFeature::putref_AnnotationBlob(IMemoryBlobStream* blob) {
  if (blob != annotationBlob_.get()) annotationBlob_ = ComPtr<IMemoryBlobStream>(blob);
  return S_OK;
}

}  // namespace recordkit
