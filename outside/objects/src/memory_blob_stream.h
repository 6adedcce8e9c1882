// MemoryBlobStream: a block of bytes in task memory, owned by the stream or lent to it, with a byte
// array VARIANT form.
#pragma once
#include <framework/clone.h>
#include <interfaces/objects/memory_blob_stream.h>

namespace objects {

class MemoryBlobStream : public framework::ZYQClone,
                         public IMemoryBlobStream,
                         public IMemoryBlobStreamVariant {
 public:
  explicit MemoryBlobStream(IUnknown* outer) : framework::ZYQClone(outer) {}
  ~MemoryBlobStream() override;
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"MemoryBlobStream"; }
  HRESULT GetCLSID(CLSID* clsid) override { return GetClassID(clsid); }

  HRESULT get_Size(ULONG* size) override;
  HRESULT put_Size(ULONG size) override;
  HRESULT AttachToMemory(BYTE* memory, ULONG size, BOOL takeOwnership) override;
  HRESULT get_Memory(BYTE** memory, ULONG* size) override;
  HRESULT ImportFromMemory(const BYTE* data, ULONG size) override;

  HRESULT ImportFromVariant(VARIANT bytes) override;
  HRESULT ExportToVariant(VARIANT* bytes) override;

  // Form: version, the 32-bit byte count, the bytes.
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

 private:
  // Replaces the block, freeing the old one when the stream owned it.
  void Replace(BYTE* memory, ULONG size, bool owned);
  // A new task-memory block holding `size` bytes: the first `copied` taken from `source`, the rest
  // zero. Null when memory runs out (or for size 0).
  static BYTE* NewBlock(ULONG size, const BYTE* source, ULONG copied);

  BYTE* memory_ = nullptr;
  ULONG size_ = 0;
  bool owned_ = false;
};

}  // namespace objects
