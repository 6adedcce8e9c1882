#include "memory_blob_stream.h"

#include <algorithm>
#include <cstring>

#include <platform/com.h>
#include <platform/guarded.h>
#include <zyqcore/stream_io.h>

#include "byte_array.h"
#include "stream_form.h"

namespace objects {

MemoryBlobStream::~MemoryBlobStream() { Replace(nullptr, 0, false); }

HRESULT MemoryBlobStream::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IMemoryBlobStream)
    return AnswerInterface(static_cast<IMemoryBlobStream*>(this), object);
  if (riid == IID_IMemoryBlobStreamVariant) {
    return AnswerInterface(static_cast<IMemoryBlobStreamVariant*>(this), object);
  }
  return framework::ZYQClone::InternalQueryInterface(riid, object);
}

void MemoryBlobStream::Replace(BYTE* memory, ULONG size, bool owned) {
  if (owned_ && memory_ && memory_ != memory) CoTaskMemFree(memory_);
  memory_ = memory;
  size_ = memory ? size : 0;
  owned_ = memory && owned;
}

BYTE* MemoryBlobStream::NewBlock(ULONG size, const BYTE* source, ULONG copied) {
  if (size == 0) return nullptr;
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(size));
  if (!block) return nullptr;
  if (copied) std::memcpy(block, source, copied);
  std::memset(block + copied, 0, size - copied);
  return block;
}

HRESULT MemoryBlobStream::get_Size(ULONG* size) {
  if (!size) return E_POINTER;
  *size = size_;
  return S_OK;
}

HRESULT MemoryBlobStream::put_Size(ULONG size) {
  if (size == size_ && (owned_ || size == 0)) return S_OK;
  BYTE* block = NewBlock(size, memory_, std::min(size, size_));
  if (size && !block) return E_OUTOFMEMORY;
  Replace(block, size, true);
  SetDirty(true);
  return S_OK;
}

HRESULT MemoryBlobStream::AttachToMemory(BYTE* memory, ULONG size, BOOL takeOwnership) {
  if (!memory && size) return E_POINTER;
  Replace(memory, size, takeOwnership != FALSE);
  SetDirty(true);
  return S_OK;
}

HRESULT MemoryBlobStream::get_Memory(BYTE** memory, ULONG* size) {
  if (!memory || !size) return E_POINTER;
  *memory = memory_;
  *size = size_;
  return S_OK;
}

HRESULT MemoryBlobStream::ImportFromMemory(const BYTE* data, ULONG size) {
  if (!data && size) return E_POINTER;
  // The copy is made before the old block goes, so a part of the stream's own block can be given.
  BYTE* block = NewBlock(size, data, size);
  if (size && !block) return E_OUTOFMEMORY;
  Replace(block, size, true);
  SetDirty(true);
  return S_OK;
}

HRESULT MemoryBlobStream::ImportFromVariant(VARIANT bytes) {
  return Guarded(
      [&] {
        std::vector<BYTE> read;
        HRESULT hr = ReadByteArray(bytes, &read);
        if (FAILED(hr)) return hr;
        return ImportFromMemory(read.data(), static_cast<ULONG>(read.size()));
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

HRESULT MemoryBlobStream::ExportToVariant(VARIANT* bytes) {
  return MakeByteArray(memory_, size_, bytes);
}

HRESULT MemoryBlobStream::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_MemoryBlobStream;
  return S_OK;
}

HRESULT MemoryBlobStream::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  HRESULT hr = ReadFormVersion(stream);
  if (FAILED(hr)) return hr;
  ULONG size = 0;
  hr = ZyqStreamRead(stream, &size, sizeof size);
  if (FAILED(hr)) return hr;
  ULONGLONG remaining = 0;
  // The stream must tell what it holds (object streams can seek): the count is never trusted blind.
  if (!ZyqStreamRemaining(stream, &remaining) || size > remaining) return STG_E_READFAULT;
  BYTE* block = NewBlock(size, nullptr, 0);
  if (size && !block) return E_OUTOFMEMORY;
  hr = size ? ZyqStreamRead(stream, block, size) : S_OK;
  if (FAILED(hr)) {
    CoTaskMemFree(block);
    return hr;
  }
  Replace(block, size, true);
  SetDirty(false);
  return S_OK;
}

HRESULT MemoryBlobStream::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  HRESULT hr = WriteFormVersion(stream);
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &size_, sizeof size_);
  if (SUCCEEDED(hr) && size_) hr = ZyqStreamWrite(stream, memory_, size_);
  if (SUCCEEDED(hr) && clearDirty) SetDirty(false);
  return hr;
}

HRESULT MemoryBlobStream::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = sizeof(SHORT) + sizeof(ULONG) + static_cast<ULONGLONG>(size_);
  return S_OK;
}

}  // namespace objects
