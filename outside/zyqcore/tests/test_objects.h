// Shared pieces of the tests: memory-stream helpers and a reference-counted base for the small
// COM objects that the tests define.
#pragma once
#include <atomic>
#include <vector>

#include <gtest/gtest.h>
#include <platform/com_ptr.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>

namespace zyqtest {

// One interface I and IUnknown; Answers names the further identifiers that give I.
template <class I>
class TestObject : public I {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == I::kIid || Answers(riid)) {
      *object = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }

 protected:
  virtual ~TestObject() = default;
  virtual bool Answers(REFIID) const { return false; }

 private:
  std::atomic<ULONG> refs_{1};
};

inline ComPtr<IStream> NewStream() {
  ComPtr<IStream> stream;
  EXPECT_EQ(CreateMemoryStream(stream.put()), S_OK);
  return stream;
}

inline void Rewind(IStream* stream) {
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
}

inline ULONGLONG Position(IStream* stream) {
  ULARGE_INTEGER pos{};
  EXPECT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &pos), S_OK);
  return pos.QuadPart;
}

// A stream holding exactly these bytes, positioned at the start.
inline ComPtr<IStream> StreamOf(const std::vector<BYTE>& bytes) {
  auto stream = NewStream();
  EXPECT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr), S_OK);
  Rewind(stream.get());
  return stream;
}

// Everything the stream holds.
inline std::vector<BYTE> BytesOf(IStream* stream) {
  STATSTG stat{};
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  std::vector<BYTE> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
  Rewind(stream);
  EXPECT_EQ(ZyqStreamRead(stream, bytes.data(), static_cast<ULONG>(bytes.size())), S_OK);
  return bytes;
}

}  // namespace zyqtest
