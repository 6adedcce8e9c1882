// Small helpers shared by the schema value objects (fields, field sets, geometry definitions,
// indexes, index sets): geodatabase codes, boolean conversions, class-identifier checks, text
// copies and the stream version chosen for a document release.
#pragma once
#include <framework/clone.h>
#include <interfaces/geodatabase/version_support.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <platform/oleauto.h>
#include <platform/stream.h>
#include <platform/text.h>
#include <zyqcore/string.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace recordkit {

namespace schema {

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
  return Guarded([&] {
    object = new T(nullptr);
    HRESULT hr = copy(object);
    if (FAILED(hr)) {
      object->InternalRelease();
      return hr;
    }
    *clone = object;
    return S_OK;
  });
}

// True when the object answers IPersist with exactly that class identifier.
bool HasClassId(IUnknown* object, const CLSID& clsid);

// IClone::Assign of a value object: E_FAIL unless the source is of class `clsid` and answers I;
// then `copy(source as I)` does the work.
template <class I, class Copy>
HRESULT AssignFrom(IClone* source, const CLSID& clsid, Copy copy) {
  if (!source) return E_POINTER;
  if (!HasClassId(source, clsid)) return E_FAIL;
  ComPtr<I> typed;
  if (FAILED(source->QueryInterface(IidOf<I>(), typed.put_void())) || !typed) return E_FAIL;
  return copy(typed.get());
}

// IClone::IsEqual of a value object: false (S_FALSE) unless the other object is of class `clsid`
// and answers I; then `compare(other as I)` answers.
template <class I, class Compare>
HRESULT IsEqualAs(IClone* other, const CLSID& clsid, VARIANT_BOOL* equal, Compare compare) {
  if (!equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  if (!HasClassId(other, clsid)) return S_FALSE;
  ComPtr<I> typed;
  if (FAILED(other->QueryInterface(IidOf<I>(), typed.put_void())) || !typed) return S_FALSE;
  return compare(typed.get());
}

// IDocumentVersionSupport::IsSupportedAtVersion of an object written by every release but the
// first.
HRESULT SupportedAfterFirstRelease(ovixTarvolaVersion release, VARIANT_BOOL* supported);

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

using framework::CloneAs;

// The slots of a list of definitions (fields, indexes): each holds one reference or is empty.
template <class I>
using Slots = std::vector<ComPtr<I>>;

// The item of a slot with a new reference: E_INVALIDARG outside the list, E_FAIL for an empty slot.
template <class I>
HRESULT GetSlot(const Slots<I>& slots, LONG index, I** item) {
  if (!item) return E_POINTER;
  *item = nullptr;
  if (index < 0 || index >= static_cast<LONG>(slots.size())) return E_INVALIDARG;
  const ComPtr<I>& slot = slots[static_cast<size_t>(index)];
  if (!slot) return E_FAIL;
  return slot.CopyTo(item);
}

// Replaces the slots by `count` empty ones.
template <class I>
HRESULT ResetSlots(Slots<I>* slots, LONG count) {
  if (count < 0) return E_INVALIDARG;
  return Guarded(
      [&] {
        Slots<I>(static_cast<size_t>(count)).swap(*slots);
        return S_OK;
      },
      E_OUTOFMEMORY);
}

// The position of the first filled slot whose name (as `nameOf` reads it) equals the name without
// regard to case; -1 when none does.
template <class I, class NameOf>
HRESULT FindSlotByName(const Slots<I>& slots, BSTR name, LONG* index, NameOf nameOf) {
  if (!name || !index) return E_POINTER;
  *index = -1;
  for (size_t i = 0; i < slots.size(); ++i) {
    BString text;
    if (slots[i] && SUCCEEDED(nameOf(slots[i].get(), &text)) && text.get() &&
        _wcsicmp(text.get(), name) == 0) {
      *index = static_cast<LONG>(i);
      break;
    }
  }
  return S_OK;
}

// Two lists read through their count and item getters are equal when they have as many slots and,
// slot by slot, both are empty or the first item's IClone finds the second equal.
template <class List, class Item>
HRESULT SlotsEqual(List* a, List* b, HRESULT (List::*count)(LONG*),
                   HRESULT (List::*get)(LONG, Item**), bool* equal) {
  *equal = false;
  LONG countA = 0, countB = 0;
  HRESULT hr = (a->*count)(&countA);
  if (SUCCEEDED(hr)) hr = (b->*count)(&countB);
  if (FAILED(hr)) return hr;
  if (countA != countB) return S_OK;
  for (LONG i = 0; i < countA; ++i) {
    ComPtr<Item> itemA, itemB;
    (a->*get)(i, itemA.put());
    (b->*get)(i, itemB.put());
    if (!itemA && !itemB) continue;
    ComPtr<IClone> cloneA, cloneB;
    if (itemA) itemA->QueryInterface(IID_IClone, cloneA.put_void());
    if (itemB) itemB->QueryInterface(IID_IClone, cloneB.put_void());
    VARIANT_BOOL same = VARIANT_FALSE;
    if (!cloneA || !cloneB) return S_OK;
    if (FAILED(hr = cloneA->IsEqual(cloneB.get(), &same))) return hr;
    if (!IsTrue(same)) return S_OK;
  }
  *equal = true;
  return S_OK;
}

}  // namespace schema

}  // namespace recordkit
