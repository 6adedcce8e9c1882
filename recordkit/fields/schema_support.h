// Small helpers shared by the schema value objects (fields, field sets, geometry definitions,
// indexes, index sets): geodatabase codes, boolean conversions, class-identifier checks, text
// copies and the stream version chosen for a document release.
#pragma once
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/oleauto.h>
#include <platform/stream.h>
#include <zyqcore/string.h>

#include <cstdint>
#include <new>

namespace schema {

// Geodatabase codes that the schema objects report.
inline constexpr HRESULT kFieldMustNotBeNullable = static_cast<HRESULT>(0x80040659u);
inline constexpr HRESULT kSecondObjectIdField = static_cast<HRESULT>(0x80040705u);
inline constexpr HRESULT kNoSpatialReference = static_cast<HRESULT>(0x80041207u);
inline constexpr HRESULT kUnknownEnumerationText = static_cast<HRESULT>(0x80043066u);

// A VARIANT_BOOL counts as true only when it is exactly VARIANT_TRUE.
inline bool IsTrue(VARIANT_BOOL value) { return value == VARIANT_TRUE; }
inline VARIANT_BOOL AsVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// IClone::IsIdentical of a value object: true and S_OK only for the object's own IClone pointer.
HRESULT AnswerIdentical(IClone* self, IClone* other, VARIANT_BOOL* identical);

// IClone::Clone of a value object: a new T (no outer object) filled by `copy`; the new object is
// destroyed when the copy fails, else handed out with its construction reference.
template <class T, class Copy>
HRESULT CloneNew(IClone** clone, Copy copy) {
  if (!clone) return E_POINTER;
  *clone = nullptr;
  T* object = nullptr;
  try {
    object = new T(nullptr);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  HRESULT hr = copy(object);
  if (FAILED(hr)) {
    object->InternalRelease();
    return hr;
  }
  *clone = object;
  return S_OK;
}

// True when the object answers IPersist with exactly that class identifier.
bool HasClassId(IUnknown* object, const CLSID& clsid);

// The text of a BSTR, embedded NULs included; a null or empty BSTR gives the empty text.
String TextOf(BSTR text);

// A new BSTR with the text (never null: a null string gives the empty text).
HRESULT CopyText(const String& text, BSTR* out);

// The stream version to write for the stream's document release from a table indexed by release;
// -1 when the class cannot be written for that release.
SHORT SaveVersionFor(IStream* stream, const SHORT* table, int32_t count);

// Reads one byte as a flag; any value other than 0 is true.
HRESULT ReadFlag(IStream* stream, bool* flag);
HRESULT WriteFlag(IStream* stream, bool flag);

// The count read from a stream, refused with E_FAIL when it is negative or when fewer than
// `minimumBytesEach` bytes per item remain on a stream that can tell what remains.
HRESULT CheckStreamCount(IStream* stream, LONG count, ULONG minimumBytesEach);

}  // namespace schema
