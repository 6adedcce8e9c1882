// Stream and XML scaffolding shared by the schema value objects (fields, field sets, indexes, index
// sets): the guard that turns allocation failures into codes, the version word that opens every
// stream form, the count and object records of a definition list, the typed XML element and the
// objects read back from named XML elements.
#pragma once
#include <interfaces/xml/xml_serialize_data.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <platform/stream.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/xml_namespace.h>

#include <new>

#include "fields/schema_support.h"

namespace recordkit {

namespace schema {

// Reads the version word of a stream form; E_FAIL for a version newer than `current`.
HRESULT ReadVersion(IStream* stream, USHORT current, USHORT* version);

// IPersistStream::Load of a value object: the version word, then `content(version)` under the
// guard. The object is clean afterwards whenever the version word was accepted.
template <class Content>
HRESULT LoadVersioned(IStream* stream, USHORT current, bool* dirty, Content content) {
  if (!stream) return E_POINTER;
  USHORT version = 0;
  HRESULT hr = ReadVersion(stream, current, &version);
  if (FAILED(hr)) return hr;
  hr = Guarded([&] { return content(version); });
  *dirty = false;
  return hr;
}

// IPersistStream::Save of a value object: the version word, then `content()` under the guard. The
// object is clean afterwards when both were written and `clearDirty` asks for it.
template <class Content>
HRESULT SaveVersioned(IStream* stream, USHORT version, BOOL clearDirty, bool* dirty,
                      Content content) {
  if (!stream) return E_POINTER;
  HRESULT hr = Guarded([&] {
    HRESULT result = ZyqStreamWrite(stream, &version, sizeof version);
    return SUCCEEDED(result) ? content() : result;
  });
  if (FAILED(hr)) return hr;
  if (clearDirty) *dirty = false;
  return S_OK;
}

// The smallest object record of a list on a stream: a class identifier and a byte length.
inline constexpr ULONG kObjectRecordBytes = sizeof(GUID) + sizeof(ULONG);

// Writes a list as its count and one object record a slot (an empty slot as a null record).
template <class I>
HRESULT SaveSlots(IStream* stream, const Slots<I>& slots, BOOL clearDirty) {
  LONG count = static_cast<LONG>(slots.size());
  HRESULT hr = ZyqStreamWrite(stream, &count, sizeof count);
  for (size_t i = 0; SUCCEEDED(hr) && i < slots.size(); ++i)
    hr = SaveObject(slots[i].get(), stream, clearDirty);
  return hr;
}

// Reads a list written by SaveSlots: the count is refused when negative (E_INVALIDARG) or larger
// than the stream can hold at an object record and `extraBytesEach` more a slot; then
// `reset(count)` sizes the list and `put(i, item)` fills each slot whose record holds an object.
template <class I, class Reset, class Put>
HRESULT LoadSlots(IStream* stream, ULONG extraBytesEach, LONG* count, Reset reset, Put put) {
  *count = 0;
  HRESULT hr = ZyqStreamRead(stream, count, sizeof *count);
  if (FAILED(hr)) return hr;
  if (*count < 0) return E_INVALIDARG;
  if (FAILED(hr = CheckStreamCount(stream, *count, kObjectRecordBytes + extraBytesEach))) return hr;
  if (FAILED(hr = reset(*count))) return hr;
  for (LONG i = 0; i < *count; ++i) {
    ComPtr<I> item;
    if (FAILED(hr = LoadObject(item.put(), IidOf<I>(), stream))) return hr;
    if (item && FAILED(hr = put(i, item.get()))) return hr;
  }
  return S_OK;
}

// IXMLSerialize::Serialize of a value object: the element's type name in the system's namespace,
// then `content()`, all under the guard.
template <class Content>
HRESULT SerializeTyped(IXMLSerializeData* data, const wchar_t* typeName, Content content) {
  if (!data) return E_POINTER;
  return Guarded([&] {
    HRESULT hr = data->put_TypeName(BString(typeName));
    if (SUCCEEDED(hr)) hr = data->put_TypeNamespace(c_bstr_xml_ns_ovix);
    return FAILED(hr) ? hr : content();
  });
}

// The object of a named element, read as the given type in the system's namespace: S_OK when the
// element was read (the object may still be null), S_FALSE and no object when it is absent.
HRESULT GetElementObject(IXMLSerializeData* data, const wchar_t* element, const wchar_t* typeName,
                         ComPtr<IUnknown>* object);

// Reads the object of an element whose type is named like the element and hands it to `put` as I
// (null when it does not answer I); nothing is handed when the element is absent or empty.
template <class I, class Put>
HRESULT DeserializeObjectElement(IXMLSerializeData* data, const wchar_t* element, Put put) {
  ComPtr<IUnknown> object;
  HRESULT hr = GetElementObject(data, element, element, &object);
  if (hr != S_OK || !object) return FAILED(hr) ? hr : S_OK;
  ComPtr<I> typed;
  object->QueryInterface(IidOf<I>(), typed.put_void());
  return put(typed.get());
}

}  // namespace schema

}  // namespace recordkit
