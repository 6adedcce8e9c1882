// The object stream: a byte stream that also carries the document release being written, through
// which objects are persisted with their class identifiers.
#pragma once
#include <ids/system/object_stream.h>
#include <interfaces/system/tarvola_version.h>
#include <platform/stream.h>

OVIX_INTERFACE_TYPE IObjectStream : IUnknown {
  OVIX_IID(IID_IObjectStream);
  // The byte stream behind the object stream, with a new reference.
  virtual HRESULT get_Stream(IStream * *stream) = 0;
  // The release of the document being written or read.
  virtual HRESULT get_DocumentVersion(ovixTarvolaVersion * version) = 0;
  virtual HRESULT put_DocumentVersion(ovixTarvolaVersion version) = 0;
};
