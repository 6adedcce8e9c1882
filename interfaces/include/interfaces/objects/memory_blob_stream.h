// Memory blob streams: a block of bytes in memory, owned by the stream or lent to it.
#pragma once
#include <ids/objects/memory_blob_stream.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IMemoryBlobStream : IUnknown {
  OVIX_IID(IID_IMemoryBlobStream);
  virtual HRESULT get_Size(ULONG * size) = 0;
  // Grows (with zero bytes) or shrinks the block; a lent block is first copied into one of the
  // stream's own, so the lender's memory is never resized.
  virtual HRESULT put_Size(ULONG size) = 0;
  // Makes the stream refer to `memory` (of `size` bytes). With `takeOwnership` the stream frees it
  // with CoTaskMemFree; without it the caller keeps it and must keep it alive while the stream
  // refers to it. The block held before is dropped.
  virtual HRESULT AttachToMemory(BYTE * memory, ULONG size, BOOL takeOwnership) = 0;
  // The address and size of the block; the address is null for an empty stream. The stream keeps
  // whatever ownership it has.
  virtual HRESULT get_Memory(BYTE * *memory, ULONG * size) = 0;
  // Replaces the content with a copy of `size` bytes.
  virtual HRESULT ImportFromMemory(const BYTE* data, ULONG size) = 0;
};

OVIX_INTERFACE_TYPE IMemoryBlobStreamVariant : IUnknown {
  OVIX_IID(IID_IMemoryBlobStreamVariant);
  // Replaces the content with the bytes of a one-dimensional VT_ARRAY | VT_UI1 (a VT_BYREF to one
  // is read through); any other value fails with E_INVALIDARG.
  virtual HRESULT ImportFromVariant(VARIANT bytes) = 0;
  // The content as a new zero-based VT_ARRAY | VT_UI1 (the target is cleared first).
  virtual HRESULT ExportToVariant(VARIANT * bytes) = 0;
};
