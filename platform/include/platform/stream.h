// Byte streams and stream persistence.
#pragma once
#include <platform/unknown.h>

OVIX_INTERFACE_TYPE ISequentialStream : IUnknown {
  OVIX_IID(IID_ISequentialStream);
  virtual HRESULT Read(void* data, ULONG bytes, ULONG* read) = 0;
  virtual HRESULT Write(const void* data, ULONG bytes, ULONG* written) = 0;
};

enum STREAM_SEEK : DWORD {
  STREAM_SEEK_SET = 0,
  STREAM_SEEK_CUR = 1,
  STREAM_SEEK_END = 2,
};

enum STATFLAG : DWORD {
  STATFLAG_DEFAULT = 0,
  STATFLAG_NONAME = 1,
};

enum STGTY : DWORD {
  STGTY_STORAGE = 1,
  STGTY_STREAM = 2,
  STGTY_LOCKBYTES = 3,
  STGTY_PROPERTY = 4,
};

struct STATSTG {
  LPOLESTR pwcsName;
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};

OVIX_INTERFACE_TYPE IStream : ISequentialStream {
  OVIX_IID(IID_IStream);
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER * newPosition) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
  virtual HRESULT CopyTo(IStream * target, ULARGE_INTEGER bytes, ULARGE_INTEGER * read,
                         ULARGE_INTEGER * written) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER bytes, DWORD lockType) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER bytes, DWORD lockType) = 0;
  virtual HRESULT Stat(STATSTG * stat, DWORD flags) = 0;
  virtual HRESULT Clone(IStream * *copy) = 0;
};

OVIX_INTERFACE_TYPE IPersist : IUnknown {
  OVIX_IID(IID_IPersist);
  virtual HRESULT GetClassID(CLSID * clsid) = 0;
};

OVIX_INTERFACE_TYPE IPersistStream : IPersist {
  OVIX_IID(IID_IPersistStream);
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream * stream) = 0;
  virtual HRESULT Save(IStream * stream, BOOL clearDirty) = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER * size) = 0;
};
