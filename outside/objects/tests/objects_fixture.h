// The library registered by its own ovixDllRegisterServer into a fresh temporary registry, objects
// created by class identifier, and the byte images of objects in their stream form.
#pragma once
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/windows.h>
#include <test_support/registered_libraries.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>

class ObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(libraries_.registered(), S_OK); }

  template <class I>
  static ComPtr<I> New(REFCLSID clsid) {
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<I>(), object.put_void()),
              S_OK);
    return object;
  }

  // The object's image as written by SaveObject (class identifier, length, own data).
  static std::vector<BYTE> Image(IUnknown* object) {
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateMemoryStream(stream.put()), S_OK);
    EXPECT_EQ(SaveObject(object, stream.get(), TRUE), S_OK);
    return Bytes(stream.get());
  }

  // Everything the stream holds.
  static std::vector<BYTE> Bytes(IStream* stream) {
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    std::vector<BYTE> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    EXPECT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
    if (!bytes.empty()) {
      EXPECT_EQ(ZyqStreamRead(stream, bytes.data(), static_cast<ULONG>(bytes.size())), S_OK);
    }
    return bytes;
  }

  // Reads an object back from an image with LoadObject; answers its result.
  template <class I>
  static HRESULT Load(const std::vector<BYTE>& bytes, ComPtr<I>* object) {
    ComPtr<IStream> stream;
    HRESULT hr = CreateMemoryStream(stream.put());
    if (FAILED(hr)) return hr;
    if (!bytes.empty()) {
      hr = ZyqStreamWrite(stream.get(), bytes.data(), static_cast<ULONG>(bytes.size()));
      if (FAILED(hr)) return hr;
    }
    hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) return hr;
    return LoadObject(object->put(), IidOf<I>(), stream.get());
  }

  // A new object of the class loads these bytes as its own data (IPersistStream::Load); answers
  // the result of Load.
  static HRESULT LoadOwn(REFCLSID clsid, const std::vector<BYTE>& bytes) {
    ComPtr<IPersistStream> object;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStream,
                                  object.put_void());
    if (FAILED(hr)) return hr;
    ComPtr<IStream> stream;
    hr = CreateMemoryStream(stream.put());
    if (FAILED(hr)) return hr;
    if (!bytes.empty()) {
      hr = ZyqStreamWrite(stream.get(), bytes.data(), static_cast<ULONG>(bytes.size()));
      if (FAILED(hr)) return hr;
    }
    hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    return FAILED(hr) ? hr : object->Load(stream.get());
  }

  // The object's own data: its image without the class identifier and length.
  static std::vector<BYTE> OwnData(IUnknown* object) {
    std::vector<BYTE> image = Image(object);
    const size_t header = sizeof(GUID) + sizeof(DWORD);
    return image.size() < header ? std::vector<BYTE>()
                                 : std::vector<BYTE>(image.begin() + header, image.end());
  }

  // The image of an object with the 32-bit value at `offset` of its own data (past the class
  // identifier and length) replaced.
  static std::vector<BYTE> Patched(std::vector<BYTE> image, size_t offset, int32_t value) {
    const size_t at = sizeof(GUID) + sizeof(DWORD) + offset;
    EXPECT_LE(at + sizeof value, image.size());
    if (at + sizeof value <= image.size()) std::memcpy(image.data() + at, &value, sizeof value);
    return image;
  }

 private:
  // Both libraries: the XML forms of the value classes are written through the XML library.
  test_support::RegisteredLibraries libraries_{"ovix_objects", "ovix_xml"};
};
