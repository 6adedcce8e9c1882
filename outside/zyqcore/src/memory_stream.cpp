// The memory stream: one buffer shared by a stream and its clones, each with its own position.
#include <zyqcore/memory_stream.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <platform/com.h>
#include <platform/guarded.h>

namespace {

// A memory stream holds at most this many bytes.
constexpr ULONGLONG kMaxSize = 0x7FFFFFFFu;

struct SharedBuffer {
  std::mutex mutex;
  std::vector<BYTE> bytes;
};

class MemoryStream final : public IStream, public IObjectStream {
 public:
  explicit MemoryStream(std::shared_ptr<SharedBuffer> buffer, ULONGLONG position = 0,
                        ovixTarvolaVersion version = ovixTarvolaVersionCurrent)
      : buffer_(std::move(buffer)), position_(position), version_(version) {}

  // IUnknown, shared by both interfaces.
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IStream || riid == IID_ISequentialStream) {
      *object = static_cast<IStream*>(this);
    } else if (riid == IID_IObjectStream) {
      *object = static_cast<IObjectStream*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // ISequentialStream.
  HRESULT Read(void* data, ULONG bytes, ULONG* read) override {
    if (read) *read = 0;
    if (!data && bytes) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(buffer_->mutex);
    const ULONGLONG size = buffer_->bytes.size();
    const ULONG n =
        position_ >= size ? 0 : static_cast<ULONG>(std::min<ULONGLONG>(bytes, size - position_));
    if (n) std::memcpy(data, buffer_->bytes.data() + position_, n);
    position_ += n;
    if (read) *read = n;
    return S_OK;
  }

  HRESULT Write(const void* data, ULONG bytes, ULONG* written) override {
    if (written) *written = 0;
    if (!data && bytes) return STG_E_INVALIDPOINTER;
    if (bytes == 0) return S_OK;
    std::lock_guard lock(buffer_->mutex);
    const ULONGLONG end = position_ + bytes;
    if (end > kMaxSize) return STG_E_MEDIUMFULL;
    auto& buffer = buffer_->bytes;
    return Guarded([&] {
      if (end > buffer.size()) {
        if (end > buffer.capacity())
          buffer.reserve(std::max<size_t>(static_cast<size_t>(end), buffer.capacity() * 2));
        buffer.resize(static_cast<size_t>(end));
      }
      std::memcpy(buffer.data() + position_, data, bytes);
      position_ = end;
      if (written) *written = bytes;
      return S_OK;
    });
  }

  // IStream.
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    std::lock_guard lock(buffer_->mutex);
    LONGLONG base = 0;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(position_); break;
      case STREAM_SEEK_END: base = static_cast<LONGLONG>(buffer_->bytes.size()); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    if ((move.QuadPart < 0 && base + move.QuadPart < 0) ||
        (move.QuadPart > 0 && static_cast<ULONGLONG>(move.QuadPart) > kMaxSize)) {
      return STG_E_INVALIDFUNCTION;
    }
    position_ = static_cast<ULONGLONG>(base + move.QuadPart);
    if (newPosition) newPosition->QuadPart = position_;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER size) override {
    if (size.QuadPart > kMaxSize) return STG_E_MEDIUMFULL;
    std::lock_guard lock(buffer_->mutex);
    return Guarded([&] {
      buffer_->bytes.resize(static_cast<size_t>(size.QuadPart));
      return S_OK;
    });
  }

  HRESULT CopyTo(IStream* target, ULARGE_INTEGER bytes, ULARGE_INTEGER* read,
                 ULARGE_INTEGER* written) override {
    if (read) read->QuadPart = 0;
    if (written) written->QuadPart = 0;
    if (!target) return STG_E_INVALIDPOINTER;
    return Guarded([&] {
      std::vector<BYTE> chunk;
      {
        std::lock_guard lock(buffer_->mutex);
        const ULONGLONG size = buffer_->bytes.size();
        const ULONGLONG n = position_ >= size ? 0 : std::min(bytes.QuadPart, size - position_);
        // Copied out first so that a target that is a clone of this stream sees consistent bytes.
        chunk.assign(buffer_->bytes.begin() + static_cast<ptrdiff_t>(position_),
                     buffer_->bytes.begin() + static_cast<ptrdiff_t>(position_ + n));
        position_ += n;
      }
      if (read) read->QuadPart = chunk.size();
      ULONG done = 0;
      HRESULT hr = target->Write(chunk.data(), static_cast<ULONG>(chunk.size()), &done);
      if (written) written->QuadPart = done;
      return hr;
    });
  }

  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }

  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    std::lock_guard lock(buffer_->mutex);
    stat->cbSize.QuadPart = buffer_->bytes.size();
    return S_OK;
  }

  HRESULT Clone(IStream** copy) override {
    if (!copy) return STG_E_INVALIDPOINTER;
    *copy = nullptr;
    auto* clone = new (std::nothrow) MemoryStream(buffer_, position_, version_);
    if (!clone) return E_OUTOFMEMORY;
    *copy = static_cast<IStream*>(clone);
    return S_OK;
  }

  // IObjectStream.
  HRESULT get_Stream(IStream** stream) override {
    if (!stream) return E_POINTER;
    *stream = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT get_DocumentVersion(ovixTarvolaVersion* version) override {
    if (!version) return E_POINTER;
    *version = version_;
    return S_OK;
  }
  HRESULT put_DocumentVersion(ovixTarvolaVersion version) override {
    if (version < ovixTarvolaVersion0 || version > ovixTarvolaVersionCurrent) return E_INVALIDARG;
    version_ = version;
    return S_OK;
  }

 private:
  ~MemoryStream() = default;

  std::atomic<ULONG> refs_{1};
  std::shared_ptr<SharedBuffer> buffer_;
  ULONGLONG position_;
  ovixTarvolaVersion version_;
};

MemoryStream* NewMemoryStream() {
  return Guarded([] { return new MemoryStream(std::make_shared<SharedBuffer>()); },
                 OnException<MemoryStream*>{nullptr});
}

}  // namespace

HRESULT CreateMemoryStream(IStream** stream) {
  if (!stream) return E_POINTER;
  MemoryStream* created = NewMemoryStream();
  *stream = created ? static_cast<IStream*>(created) : nullptr;
  return created ? S_OK : E_OUTOFMEMORY;
}

HRESULT CreateMemoryStream(IObjectStream** stream) {
  if (!stream) return E_POINTER;
  MemoryStream* created = NewMemoryStream();
  *stream = created ? static_cast<IObjectStream*>(created) : nullptr;
  return created ? S_OK : E_OUTOFMEMORY;
}
