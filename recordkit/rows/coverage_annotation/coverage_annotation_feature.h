// CoverageAnnotationFeature: the row object of coverage annotation classes. It aggregates the
// generic feature, which answers everything a row is asked (values, shape, storing, set-up), and
// holds the row's stored annotation as a memory blob stream that the stores set and the
// annotation layer reads.
#pragma once
#include <interfaces/geodatabase/annotation.h>
#include <platform/com_ptr.h>

#include <framework/unknown.h>

namespace recordkit {

class CoverageAnnotationFeature final : public framework::Unknown,
                                        public ICoverageAnnotationFeature {
 public:
  // Creates the inner feature with this object as its outer. When that fails the construction
  // fails too (the code in the thread's error information, the factory answering a failure): an
  // object without its feature could answer none of a row's interfaces.
  explicit CoverageAnnotationFeature(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"CoverageAnnotationFeature"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_AnnotationBlob(IMemoryBlobStream** blob) override;
  HRESULT putref_AnnotationBlob(IMemoryBlobStream* blob) override;

 private:
  // The inner feature's own (non-delegating) unknown; released after the blob, ending its life.
  ComPtr<IUnknown> inner_;
  ComPtr<IMemoryBlobStream> annotationBlob_;
};

}  // namespace recordkit
