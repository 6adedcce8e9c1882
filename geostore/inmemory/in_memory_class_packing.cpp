// The in-memory class's shape packing: a geometry to the bytes a record keeps for it and back, in
// the current form and in the release-9.1 form.
#include <interfaces/geometry/shape.h>

#include <cstring>

#include <pagestore/shape_compressor.h>

#include "geostore/inmemory/in_memory_class_base.h"
#include "geostore/inmemory/na91_shape_compressor.h"

namespace geostore {

namespace {

constexpr LONG kPlainExport = 4;
constexpr LONG kCompressedExport = 0x409;
constexpr LONG kCompressedMultipatchExport = 0xC09;

// An empty geometry is kept as two zero bytes.
HRESULT PackEmpty(StorageBuffer_st& packed) {
  HRESULT hr = ResizeStorageBuffer(&packed, 2);
  if (FAILED(hr)) return hr;
  packed.data[0] = 0;
  packed.data[1] = 0;
  packed.length = 2;
  return S_OK;
}

bool IsEmpty(IGeometry* geometry) {
  VARIANT_BOOL empty = VARIANT_FALSE;
  return SUCCEEDED(geometry->get_IsEmpty(&empty)) && empty;
}

}  // namespace

HRESULT InMemoryClassBase::PackGeometry(IGeometry* geometry, StorageBuffer_st& packed) {
  packed.length = 0;
  if (!geometry) return S_OK;
  if (IsEmpty(geometry)) return PackEmpty(packed);
  ComPtr<IOVIXShape2> shape;
  HRESULT hr = geometry->QueryInterface(IID_IOVIXShape2, shape.put_void());
  if (FAILED(hr)) return hr;
  const bool compress = m_shapeCompressor && m_useShapeCompression;
  const LONG flags = !compress                               ? kPlainExport
                     : m_shapeType == ovixGeometryMultiPatch ? kCompressedMultipatchExport
                                                             : kCompressedExport;
  LONG size = 0;
  if (FAILED(hr = shape->get_ShapeSizeEx(flags, &size))) return hr;
  if (!compress) {
    if (FAILED(hr = ResizeStorageBuffer(&packed, size))) return hr;
    LONG bytes = size;
    if (FAILED(hr = shape->ExportShapeEx(flags, &bytes, packed.data))) return hr;
    packed.length = bytes;
    return S_OK;
  }
  if (FAILED(hr = ResizeStorageBuffer(&m_shapeBuffer, size))) return hr;
  LONG bytes = size;
  if (FAILED(hr = shape->ExportShapeEx(flags, &bytes, m_shapeBuffer.data))) return hr;
  m_shapeBuffer.length = bytes;
  packed.length = bytes;
  const int64_t room = m_shapeCompressor->MaxCompressedSize(m_shapeBuffer.data) + 1;
  if (room > INT32_MAX) return E_OUTOFMEMORY;
  if (FAILED(hr = ResizeStorageBuffer(&packed, static_cast<int32_t>(room)))) return hr;
  LONG compressed = 0;
  if (FAILED(hr = m_shapeCompressor->Compress(m_shapeBuffer.data, packed.data, compressed))) {
    return hr;
  }
  // The stored length is even; the byte that makes it so is not significant.
  if (compressed % 2) packed.data[compressed++] = 0;
  packed.length = compressed;
  return S_OK;
}

HRESULT InMemoryClassBase::BeginUnpack(const uint8_t* data, LONG length, IGeometry** geometry,
                                       ComPtr<IOVIXShape2>* shape) {
  if (!geometry) return E_POINTER;
  HRESULT hr = S_OK;
  if (!*geometry && FAILED(hr = CreateEmptyGeometry(geometry))) return hr;
  if (!*geometry) return E_FAIL;
  if (!data || length == 0) return S_FALSE;
  if (length == 2) {
    hr = (*geometry)->SetEmpty();
    return FAILED(hr) ? hr : S_FALSE;
  }
  return (*geometry)->QueryInterface(IID_IOVIXShape2, shape->put_void());
}

HRESULT InMemoryClassBase::UnPackGeometry(const uint8_t* data, LONG length, bool firstRead,
                                          IGeometry** geometry) {
  ComPtr<IOVIXShape2> shape;
  HRESULT hr = BeginUnpack(data, length, geometry, &shape);
  if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
  if (m_shapeCompressor && m_useShapeCompression) {
    LONG expanded = 0;
    hr = m_shapeCompressor->Expand(data, length, m_expandBuffer.data, m_expandBuffer.capacity,
                                   expanded);
    if (FAILED(hr) && expanded > m_expandBuffer.capacity) {
      if (FAILED(hr = ResizeStorageBuffer(&m_expandBuffer, expanded))) return hr;
      hr = m_shapeCompressor->Expand(data, length, m_expandBuffer.data, m_expandBuffer.capacity,
                                     expanded);
    }
    if (FAILED(hr)) return hr;
    LONG bytes = expanded;
    return shape->ImportShapeEx(1, &bytes, m_expandBuffer.data);
  }
  LONG bytes = length;
  return shape->ImportShapeEx(firstRead ? 0 : 1, &bytes, const_cast<uint8_t*>(data));
}

HRESULT InMemoryClassBase::PackGeometryAs91(IGeometry* geometry, ISpatialReference*,
                                            StorageBuffer_st& packed) {
  packed.length = 0;
  if (!geometry) return S_OK;
  if (!m_useShapeCompression) return E_UNEXPECTED;
  if (IsEmpty(geometry)) return PackEmpty(packed);
  ComPtr<IOVIXShape2> shape;
  HRESULT hr = geometry->QueryInterface(IID_IOVIXShape2, shape.put_void());
  if (FAILED(hr)) return hr;
  LONG size = 0;
  if (FAILED(hr = shape->get_ShapeSizeEx(kPlainExport, &size))) return hr;
  if (size % 2) ++size;
  if (FAILED(hr = ResizeStorageBuffer(&packed, size))) return hr;
  packed.data[size - 1] = 0;
  packed.length = size;
  LONG bytes = size;
  return shape->ExportShapeEx(kPlainExport, &bytes, packed.data);
}

HRESULT InMemoryClassBase::UnPack91Geometry(const uint8_t* data, LONG length, bool firstRead,
                                            ISpatialReference* reference, IGeometry** geometry) {
  ComPtr<IOVIXShape2> shape;
  HRESULT hr = BeginUnpack(data, length, geometry, &shape);
  if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
  if (m_useShapeCompression) {
    NA91ShapeCompressor compressor(reference);
    LONG expanded = 0;
    if (FAILED(hr = compressor.Expand(data, length, &expanded, nullptr))) return hr;
    if (expanded == 0) return S_OK;
    LONG bytes = expanded;
    return shape->ImportShapeEx(1, &bytes, const_cast<uint8_t*>(compressor.Buffer()));
  }
  LONG bytes = length;
  return shape->ImportShapeEx(firstRead ? 0 : 1, &bytes, const_cast<uint8_t*>(data));
}

}  // namespace geostore
