// Annotation rows: the coverage annotation feature, a feature that also carries the row's stored
// annotation as a block of bytes whose layout belongs to the code that writes and reads it.
#pragma once
#include <ids/geodatabase/annotation.h>
#include <interfaces/objects/memory_blob_stream.h>

OVIX_INTERFACE_TYPE ICoverageAnnotationFeature : IUnknown {
  OVIX_IID(IID_ICoverageAnnotationFeature);
  // The held annotation with a new reference, or null when there is none.
  virtual HRESULT get_AnnotationBlob(IMemoryBlobStream * *blob) = 0;
  // Holds the stream given (null: none) in place of the one held.
  virtual HRESULT putref_AnnotationBlob(IMemoryBlobStream * blob) = 0;
};
