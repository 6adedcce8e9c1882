// Stream helpers: exact reads and writes, embedded objects with their class identifiers, and the
// version a class writes for the document release of a stream.
#pragma once
#include <interfaces/system/object_stream.h>
#include <platform/stream.h>
#include <zyqcore/api.h>

// Writes exactly `bytes` bytes; a short write fails with STG_E_WRITEFAULT. `moved`, when given,
// receives the bytes written.
ZYQ_API HRESULT ZyqStreamWrite(IStream* stream, const void* data, ULONG bytes,
                               ULONG* moved = nullptr);
// Reads exactly `bytes` bytes; a short read fails with STG_E_READFAULT (never S_OK or S_FALSE).
ZYQ_API HRESULT ZyqStreamRead(IStream* stream, void* data, ULONG bytes, ULONG* moved = nullptr);
// The bytes between the stream's position and its end, for readers that check a count before they
// trust it; false when the stream cannot tell.
ZYQ_API bool ZyqStreamRemaining(IStream* stream, ULONGLONG* remaining);

// The release of the document that the stream is written for: the object stream's own setting,
// the newest release for any other stream.
ZYQ_API ovixTarvolaVersion ZyqStreamGetDocumentVersion(IStream* stream);
// The version a class writes for `release` from its table of versions indexed by release: a
// release past the table takes the last entry; -1 when the class cannot be written (also for a
// negative release or an empty table).
ZYQ_API SHORT ZyqStreamGetSaveVersion(int32_t release, int32_t count, const SHORT* table);

// Writes an object as its 16-byte class identifier, the 32-bit byte length of its own data and
// that data (its IPersistStream form). A null object is written as GUID_NULL with length 0, so an
// object whose class identifier is GUID_NULL is refused with E_UNEXPECTED. The stream must be able
// to seek (the length is filled in after the data).
ZYQ_API HRESULT SaveObject(IUnknown* object, IStream* stream, BOOL clearDirty);
// Reads one object written by SaveObject: creates it by class identifier, loads it, checks that it
// read exactly its length, and stores the interface asked for (null, with S_OK, for an absent
// object). Objects nested more than 256 deep inside one another fail with E_FAIL.
ZYQ_API HRESULT LoadObject(void** object, REFIID iid, IStream* stream, IUnknown* outer = nullptr);

template <class T>
HRESULT LoadObject(T** object, REFIID iid, IStream* stream, IUnknown* outer = nullptr) {
  return LoadObject(reinterpret_cast<void**>(object), iid, stream, outer);
}
