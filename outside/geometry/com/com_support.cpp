#include "com_support.h"

#include <zyqcore/stream_io.h>

#include <geometry/shape_buffer.h>

namespace ovix::geometry {
namespace {
constexpr uint32_t kMaxBlock = 1u << 30;
}

HRESULT ToHResult(Errc code) {
  switch (code) {
    case Errc::InvalidArgument: return E_INVALIDARG;
    case Errc::BadBuffer: return kInvalidData;
    case Errc::NotSupported: return E_NOTIMPL;
    case Errc::EmptyGeometry:
    case Errc::ProjectionFailed:
    case Errc::Backend: return E_FAIL;
  }
  return E_FAIL;
}

HRESULT GeometryFailure() noexcept {
  try {
    throw;
  } catch (const GeometryError& e) {
    return ToHResult(e.code());
  } catch (...) {
    return E_FAIL;
  }
}

Geometry GeometryValueOf(IUnknown* geometry) {
  if (!geometry) throw GeometryError(Errc::InvalidArgument, "no geometry");
  if (ComPtr<IGeometryEngineAccess> access = QueryAs<IGeometryEngineAccess>(geometry))
    return access->Engine();
  ComPtr<IOVIXShape> shape = QueryAs<IOVIXShape>(geometry);
  if (!shape) throw GeometryError(Errc::InvalidArgument, "not a geometry");
  LONG size = 0;
  if (FAILED(shape->get_ShapeSize(&size)) || size < 4)
    throw GeometryError(Errc::InvalidArgument, "no shape buffer");
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  if (FAILED(shape->ExportShape(&size, buffer.data())))
    throw GeometryError(Errc::InvalidArgument, "no shape buffer");
  return ImportShape(buffer.data(),
                     std::min(buffer.size(), static_cast<size_t>(std::max<LONG>(size, 0))));
}

const SpatialReference* SpatialReferenceValueOf(ISpatialReference* reference) {
  if (!reference) return nullptr;
  ComPtr<ISpatialReferenceEngineAccess> access = QueryAs<ISpatialReferenceEngineAccess>(reference);
  if (!access)
    throw GeometryError(Errc::InvalidArgument, "not a spatial reference of this library");
  return &access->Engine();
}

HRESULT SameObject(IUnknown* a, IUnknown* b, VARIANT_BOOL* same) {
  if (!same) return E_POINTER;
  ComPtr<IUnknown> ia = QueryAs<IUnknown>(a);
  ComPtr<IUnknown> ib = QueryAs<IUnknown>(b);
  *same = VB(ia && ia.get() == ib.get());
  return S_OK;
}

HRESULT WriteBlock(IStream* stream, const std::vector<uint8_t>& bytes) {
  if (bytes.size() > kMaxBlock) return E_INVALIDARG;
  uint32_t size = static_cast<uint32_t>(bytes.size());
  HRESULT hr = ZyqStreamWrite(stream, &size, sizeof size);
  if (FAILED(hr) || size == 0) return hr;
  return ZyqStreamWrite(stream, bytes.data(), size);
}

HRESULT ReadBlock(IStream* stream, std::vector<uint8_t>* bytes) {
  uint32_t size = 0;
  HRESULT hr = ZyqStreamRead(stream, &size, sizeof size);
  if (FAILED(hr)) return hr;
  if (size > kMaxBlock) return kInvalidData;
  // Read in slices so that a lying length fails at the stream's end, not at the allocation.
  bytes->clear();
  constexpr uint32_t kSlice = 1u << 16;
  while (bytes->size() < size) {
    uint32_t n = std::min<uint32_t>(kSlice, size - static_cast<uint32_t>(bytes->size()));
    size_t at = bytes->size();
    bytes->resize(at + n);
    hr = ZyqStreamRead(stream, bytes->data() + at, n);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace ovix::geometry
