#include <framework/clone.h>

#include <cstring>
#include <vector>

#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>

namespace framework {

namespace {

HRESULT Rewind(IStream* stream) {
  LARGE_INTEGER start{0};
  return stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

// The persisted image of an object (its class identifier, length and own data) in a new memory
// stream, positioned at its start.
HRESULT SaveImage(IUnknown* object, ComPtr<IStream>* stream) {
  HRESULT hr = CreateMemoryStream(stream->put());
  if (FAILED(hr)) return hr;
  if (!*stream) return E_OUTOFMEMORY;
  hr = SaveObject(object, stream->get(), FALSE);
  if (FAILED(hr)) return hr;
  return Rewind(stream->get());
}

HRESULT ReadAll(IStream* stream, std::vector<BYTE>* bytes) {
  STATSTG stat{};
  HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME);
  if (FAILED(hr)) return hr;
  // Memory streams hold what this process wrote; an image larger than 4 GiB cannot be compared.
  if (stat.cbSize.QuadPart > 0xFFFFFFFFull) return E_OUTOFMEMORY;
  bytes->resize(static_cast<size_t>(stat.cbSize.QuadPart));
  return bytes->empty() ? S_OK
                        : ZyqStreamRead(stream, bytes->data(), static_cast<ULONG>(bytes->size()));
}

}  // namespace

HRESULT ZYQClone::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IPersistStream || riid == IID_IPersist) {
    return AnswerInterface(static_cast<IPersistStream*>(static_cast<ZYQCloneBase*>(this)), object);
  }
  if (riid == IID_IClone) return AnswerInterface(static_cast<IClone*>(this), object);
  return Unknown::InternalQueryInterface(riid, object);
}

HRESULT ZYQClone::Clone(IClone** clone) {
  if (!clone) return E_INVALIDARG;
  *clone = nullptr;
  return Guarded(
      [&] {
        ComPtr<IPersistStream> persist;
        if (FAILED(ControllingUnknown()->QueryInterface(IID_IPersistStream, persist.put_void())))
          return E_FAIL;
        ComPtr<IStream> stream;
        HRESULT hr = SaveImage(static_cast<IClone*>(this), &stream);
        if (FAILED(hr)) return hr;
        hr = LoadObject(clone, IID_IClone, stream.get());
        if (FAILED(hr)) {
          if (*clone) (*clone)->Release();
          *clone = nullptr;
        }
        return hr;
      },
      OnException<HRESULT>{E_FAIL});
}

HRESULT ZYQClone::Assign(IClone* source) {
  if (!source) return E_INVALIDARG;
  return Guarded(
      [&] {
        ComPtr<IPersistStream> persist;
        if (FAILED(ControllingUnknown()->QueryInterface(IID_IPersistStream, persist.put_void())))
          return E_FAIL;
        ComPtr<IStream> stream;
        HRESULT hr = SaveImage(source, &stream);
        if (FAILED(hr)) return hr;
        CLSID sourceClass = GUID_NULL;
        hr = ZyqStreamRead(stream.get(), &sourceClass, sizeof sourceClass);
        if (FAILED(hr)) return hr;
        CLSID ownClass = GUID_NULL;
        if (FAILED(persist->GetClassID(&ownClass)) || ownClass != sourceClass) return E_FAIL;
        DWORD length = 0;
        hr = ZyqStreamRead(stream.get(), &length, sizeof length);
        if (FAILED(hr)) return hr;
        return persist->Load(stream.get());
      },
      OnException<HRESULT>{E_FAIL});
}

HRESULT ZYQClone::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  if (!other) return S_OK;
  return Guarded(
      [&] {
        ComPtr<IStream> mine, theirs;
        if (FAILED(SaveImage(static_cast<IClone*>(this), &mine)) ||
            FAILED(SaveImage(other, &theirs)))
          return S_OK;
        std::vector<BYTE> a, b;
        if (FAILED(ReadAll(mine.get(), &a)) || FAILED(ReadAll(theirs.get(), &b))) return S_OK;
        if (a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0)
          *equal = VARIANT_TRUE;
        return S_OK;
      },
      OnException<HRESULT>{S_OK});
}

HRESULT ZYQClone::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!identical) return E_POINTER;
  *identical = VARIANT_FALSE;
  if (!other) return S_FALSE;
  ComPtr<IUnknown> mine = QueryAs<IUnknown>(static_cast<IClone*>(this));
  ComPtr<IUnknown> theirs = QueryAs<IUnknown>(other);
  if (mine && mine == theirs) {
    *identical = VARIANT_TRUE;
    return S_OK;
  }
  return S_FALSE;
}

}  // namespace framework
