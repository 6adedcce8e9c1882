// SAFEARRAY: one block of task memory holds a 16-byte prefix (the element VARTYPE sits in its last
// four bytes, just before the descriptor), the descriptor with its bounds and, at creation, the
// elements. Redim moves the elements into a block of their own when they must grow.
//
// Dimensions are given to SafeArrayCreate and indexed in the same order, the first one varying
// fastest; the descriptor keeps its bounds in the reverse order, so rgsabound[0] is the last
// dimension, the one that SafeArrayRedim changes. Strings, variants and interface references held
// in the elements are owned by the array.
#include <cstring>
#include <limits>
#include <utility>

#include <platform/com.h>
#include <platform/oleauto.h>

#include "oleauto/vartype_info.h"

namespace {

constexpr size_t kPrefix = 16;
constexpr ULONG kMaxLocks = 0xFFFF;
// Arrays larger than this are refused rather than attempted.
constexpr size_t kMaxDataBytes = size_t{1} << 40;

size_t DescriptorBytes(UINT dims) {
  return offsetof(SAFEARRAY, rgsabound) + dims * sizeof(SAFEARRAYBOUND);
}

size_t AlignUp(size_t n) { return (n + 15) & ~size_t{15}; }

char* BlockOf(SAFEARRAY* array) { return reinterpret_cast<char*>(array) - kPrefix; }

DWORD& StoredVartype(SAFEARRAY* array) {
  return *reinterpret_cast<DWORD*>(reinterpret_cast<char*>(array) - sizeof(DWORD));
}

void* EmbeddedData(SAFEARRAY* array) {
  return reinterpret_cast<char*>(array) + AlignUp(DescriptorBytes(array->cDims));
}

VARTYPE ElementType(SAFEARRAY* array) { return static_cast<VARTYPE>(StoredVartype(array)); }

// Elements in the whole array; false when the count does not fit.
bool CountElements(const SAFEARRAYBOUND* bounds, UINT dims, size_t elementSize, size_t* count) {
  size_t total = 1;
  for (UINT i = 0; i < dims; ++i) {
    size_t n = bounds[i].cElements;
    if (n != 0 && total > kMaxDataBytes / elementSize / n) return false;
    total *= n;
  }
  *count = total;
  return true;
}

size_t ElementCount(SAFEARRAY* array) {
  size_t total = 1;
  for (UINT i = 0; i < array->cDims; ++i) total *= array->rgsabound[i].cElements;
  return total;
}

bool OwnsElements(VARTYPE vt) {
  return vt == VT_BSTR || vt == VT_VARIANT || vt == VT_UNKNOWN || vt == VT_DISPATCH;
}

void DestroyElements(VARTYPE vt, void* data, size_t count) {
  switch (vt) {
    case VT_BSTR: {
      auto* items = static_cast<BSTR*>(data);
      for (size_t i = 0; i < count; ++i) SysFreeString(std::exchange(items[i], nullptr));
      break;
    }
    case VT_VARIANT: {
      auto* items = static_cast<VARIANT*>(data);
      for (size_t i = 0; i < count; ++i) VariantClear(&items[i]);
      break;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      auto* items = static_cast<IUnknown**>(data);
      for (size_t i = 0; i < count; ++i) {
        if (IUnknown* p = std::exchange(items[i], nullptr)) p->Release();
      }
      break;
    }
    default: break;
  }
}

// Copies `count` elements into zero-filled `to`; on failure what was copied is destroyed again.
HRESULT CopyElements(VARTYPE vt, const void* from, void* to, size_t count, size_t elementSize) {
  switch (vt) {
    case VT_BSTR: {
      auto* source = static_cast<const BSTR*>(from);
      auto* target = static_cast<BSTR*>(to);
      for (size_t i = 0; i < count; ++i) {
        if (!source[i]) continue;
        target[i] = SysAllocStringByteLen(reinterpret_cast<const char*>(source[i]),
                                          SysStringByteLen(source[i]));
        if (!target[i]) {
          DestroyElements(vt, to, i);
          return E_OUTOFMEMORY;
        }
      }
      return S_OK;
    }
    case VT_VARIANT: {
      auto* source = static_cast<const VARIANT*>(from);
      auto* target = static_cast<VARIANT*>(to);
      for (size_t i = 0; i < count; ++i) {
        HRESULT hr = VariantCopy(&target[i], &source[i]);
        if (FAILED(hr)) {
          DestroyElements(vt, to, i);
          return hr;
        }
      }
      return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      auto* source = static_cast<IUnknown* const*>(from);
      auto* target = static_cast<IUnknown**>(to);
      for (size_t i = 0; i < count; ++i) {
        target[i] = source[i];
        if (target[i]) target[i]->AddRef();
      }
      return S_OK;
    }
    default:
      if (count) std::memcpy(to, from, count * elementSize);
      return S_OK;
  }
}

USHORT FeaturesOf(VARTYPE vt) {
  USHORT features = FADF_HAVEVARTYPE;
  switch (vt) {
    case VT_BSTR: return features | FADF_BSTR;
    case VT_VARIANT: return features | FADF_VARIANT;
    case VT_UNKNOWN: return features | FADF_UNKNOWN;
    case VT_DISPATCH: return features | FADF_DISPATCH;
    default: return features;
  }
}

// The descriptor keeps the bounds in reverse order: dimension d (1-based) is rgsabound[cDims - d].
SAFEARRAYBOUND& BoundOf(SAFEARRAY* array, UINT dimension) {
  return array->rgsabound[array->cDims - dimension];
}

// The element at `indices` (first dimension first), or null outside the bounds.
void* ElementAt(SAFEARRAY* array, const LONG* indices) {
  size_t offset = 0;
  size_t stride = 1;
  for (UINT d = 1; d <= array->cDims; ++d) {
    const SAFEARRAYBOUND& bound = BoundOf(array, d);
    int64_t i = static_cast<int64_t>(indices[d - 1]) - bound.lLbound;
    if (i < 0 || i >= static_cast<int64_t>(bound.cElements)) return nullptr;
    offset += static_cast<size_t>(i) * stride;
    stride *= bound.cElements;
  }
  return static_cast<char*>(array->pvData) + offset * array->cbElements;
}

// Keeps the array locked for a scope.
class ScopedLock {
 public:
  explicit ScopedLock(SAFEARRAY* array) : array_(array), hr_(SafeArrayLock(array)) {}
  ~ScopedLock() {
    if (SUCCEEDED(hr_)) SafeArrayUnlock(array_);
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;
  HRESULT result() const { return hr_; }

 private:
  SAFEARRAY* array_;
  HRESULT hr_;
};

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) {
  size_t elementSize = platform::ArrayElementSize(vt);
  if (elementSize == 0 || dims == 0 || dims > std::numeric_limits<USHORT>::max() || !bounds) {
    return nullptr;
  }
  size_t count = 0;
  if (!CountElements(bounds, dims, elementSize, &count)) return nullptr;
  size_t headerBytes = AlignUp(DescriptorBytes(dims));
  size_t dataBytes = count * elementSize;
  // Zero-filled: empty strings, empty variants and null interfaces need no further setting up.
  auto* block = static_cast<char*>(CoTaskMemAlloc(kPrefix + headerBytes + dataBytes));
  if (!block) return nullptr;
  std::memset(block, 0, kPrefix + headerBytes + dataBytes);
  auto* array = reinterpret_cast<SAFEARRAY*>(block + kPrefix);
  array->cDims = static_cast<USHORT>(dims);
  array->fFeatures = FeaturesOf(vt);
  array->cbElements = static_cast<ULONG>(elementSize);
  array->cLocks = 0;
  array->pvData = EmbeddedData(array);
  for (UINT d = 1; d <= dims; ++d) BoundOf(array, d) = bounds[d - 1];
  StoredVartype(array) = vt;
  return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
  SAFEARRAYBOUND bound{elements, lowerBound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  if (array->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  DestroyElements(ElementType(array), array->pvData, ElementCount(array));
  if (array->pvData != EmbeddedData(array)) CoTaskMemFree(array->pvData);
  CoTaskMemFree(BlockOf(array));
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  if (__atomic_add_fetch(&array->cLocks, 1, __ATOMIC_SEQ_CST) > kMaxLocks) {
    __atomic_sub_fetch(&array->cLocks, 1, __ATOMIC_SEQ_CST);
    return E_UNEXPECTED;
  }
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  ULONG locks = __atomic_load_n(&array->cLocks, __ATOMIC_SEQ_CST);
  do {
    if (locks == 0) return E_UNEXPECTED;
  } while (!__atomic_compare_exchange_n(&array->cLocks, &locks, locks - 1, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST));
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (!array || !data) return E_INVALIDARG;
  HRESULT hr = SafeArrayLock(array);
  *data = SUCCEEDED(hr) ? array->pvData : nullptr;
  return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, const LONG* indices, void** element) {
  if (!array || !indices || !element) return E_INVALIDARG;
  *element = ElementAt(array, indices);
  return *element ? S_OK : DISP_E_BADINDEX;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value) {
  if (!array || !indices || !value) return E_INVALIDARG;
  ScopedLock lock(array);
  if (FAILED(lock.result())) return lock.result();
  void* element = ElementAt(array, indices);
  if (!element) return DISP_E_BADINDEX;
  VARTYPE vt = ElementType(array);
  // The value is an out-parameter: whatever it held is not freed. Zero is VT_EMPTY for a variant.
  if (OwnsElements(vt)) std::memset(value, 0, array->cbElements);
  return CopyElements(vt, element, value, 1, array->cbElements);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value) {
  if (!array || !indices) return E_INVALIDARG;
  ScopedLock lock(array);
  if (FAILED(lock.result())) return lock.result();
  void* element = ElementAt(array, indices);
  if (!element) return DISP_E_BADINDEX;
  switch (ElementType(array)) {
    case VT_BSTR: {
      // The string itself is passed, not its address.
      auto text = static_cast<BSTR>(const_cast<void*>(value));
      BSTR copy =
          text ? SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text))
               : nullptr;
      if (text && !copy) return E_OUTOFMEMORY;
      SysFreeString(*static_cast<BSTR*>(element));
      *static_cast<BSTR*>(element) = copy;
      return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      // The interface pointer itself is passed.
      auto* object = static_cast<IUnknown*>(const_cast<void*>(value));
      if (object) object->AddRef();
      if (IUnknown* old = std::exchange(*static_cast<IUnknown**>(element), object)) old->Release();
      return S_OK;
    }
    case VT_VARIANT:
      if (!value) return E_INVALIDARG;
      return VariantCopy(static_cast<VARIANT*>(element), static_cast<const VARIANT*>(value));
    default:
      if (!value) return E_INVALIDARG;
      std::memcpy(element, value, array->cbElements);
      return S_OK;
  }
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
  *bound = BoundOf(array, dim).lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& b = BoundOf(array, dim);
  *bound = static_cast<LONG>(static_cast<int64_t>(b.lLbound) + b.cElements - 1);
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array ? array->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* array) { return array ? array->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
  if (!array || !vt) return E_INVALIDARG;
  *vt = ElementType(array);
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy) {
  if (!copy) return E_INVALIDARG;
  *copy = nullptr;
  if (!source) return S_OK;
  VARTYPE vt = ElementType(source);
  SAFEARRAYBOUND bounds[1];
  // Bounds in creation order, read back from the descriptor.
  auto* ordered =
      source->cDims == 1
          ? bounds
          : static_cast<SAFEARRAYBOUND*>(CoTaskMemAlloc(source->cDims * sizeof(SAFEARRAYBOUND)));
  if (!ordered) return E_OUTOFMEMORY;
  for (UINT d = 1; d <= source->cDims; ++d) ordered[d - 1] = BoundOf(source, d);
  SAFEARRAY* target = SafeArrayCreate(vt, source->cDims, ordered);
  if (ordered != bounds) CoTaskMemFree(ordered);
  if (!target) return E_OUTOFMEMORY;
  HRESULT hr =
      CopyElements(vt, source->pvData, target->pvData, ElementCount(source), source->cbElements);
  if (FAILED(hr)) {
    // What CopyElements made it has already destroyed; the rest is still zero.
    SafeArrayDestroy(target);
    return hr;
  }
  *copy = target;
  return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (array->cLocks > 0 || (array->fFeatures & FADF_FIXEDSIZE)) return DISP_E_ARRAYISLOCKED;
  SAFEARRAYBOUND& last = array->rgsabound[0];
  size_t oldCount = ElementCount(array);
  size_t slice = last.cElements ? oldCount / last.cElements : 0;
  // The size of one slice of the last dimension, also when it held no element.
  if (last.cElements == 0) {
    slice = 1;
    for (UINT i = 1; i < array->cDims; ++i) slice *= array->rgsabound[i].cElements;
  }
  if (slice != 0 && bound->cElements > kMaxDataBytes / array->cbElements / slice)
    return E_OUTOFMEMORY;
  size_t newCount = slice * bound->cElements;
  size_t elementSize = array->cbElements;
  char* data = static_cast<char*>(array->pvData);
  if (newCount > oldCount) {
    char* grown = nullptr;
    if (array->pvData == EmbeddedData(array)) {
      grown = static_cast<char*>(CoTaskMemAlloc(newCount * elementSize));
      if (grown) std::memcpy(grown, data, oldCount * elementSize);
    } else {
      grown = static_cast<char*>(CoTaskMemRealloc(data, newCount * elementSize));
    }
    if (!grown) return E_OUTOFMEMORY;
    std::memset(grown + oldCount * elementSize, 0, (newCount - oldCount) * elementSize);
    array->pvData = grown;
  } else if (newCount < oldCount) {
    // The block keeps its size: shrinking cannot fail this way.
    DestroyElements(ElementType(array), data + newCount * elementSize, oldCount - newCount);
  }
  last = *bound;
  return S_OK;
}
