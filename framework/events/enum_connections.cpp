#include <framework/enum_connections.h>

#include <new>

namespace framework {

CEnumConnections_::CEnumConnections_(ConnectionPoint* point) : Unknown(nullptr), point_(point) {
  point_->EnumCreated();
  point_->AddRef();
}

CEnumConnections_::~CEnumConnections_() {
  point_->EnumDeleted();
  point_->Release();
}

HRESULT CEnumConnections_::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IEnumConnections)
    return AnswerInterface(static_cast<IEnumConnections*>(this), object);
  return Unknown::InternalQueryInterface(riid, object);
}

HRESULT CEnumConnections_::Next(ULONG count, CONNECTDATA* connections, ULONG* fetched) {
  if (!connections || (!fetched && count > 1)) return E_POINTER;
  ULONG handed = 0;
  while (handed < count && position_ < point_->ConnectionCount()) {
    const ConnectionPoint::Connection& record = point_->ConnectionAt(position_++);
    if (record.pending || !record.sink) continue;
    record.sink->AddRef();
    connections[handed].pUnk = record.sink;
    connections[handed].dwCookie = record.cookie;
    ++handed;
  }
  if (fetched) *fetched = handed;
  return handed == count ? S_OK : S_FALSE;
}

HRESULT CEnumConnections_::Skip(ULONG count) {
  if (count == 0) return S_OK;
  LONG end = point_->ConnectionCount();
  LONG position = position_;
  ULONG skipped = 0;
  while (skipped < count && position < end) {
    if (!point_->ConnectionAt(position).pending) ++skipped;
    ++position;
  }
  // S_OK only when a record stands where the walk stopped.
  if (skipped < count || position >= end) {
    position_ = end;
    return S_FALSE;
  }
  position_ = position;
  return S_OK;
}

HRESULT CEnumConnections_::Reset() {
  position_ = 0;
  return S_OK;
}

HRESULT CEnumConnections_::Clone(IEnumConnections** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  auto* clone = new (std::nothrow) CEnumConnections_(point_);
  if (!clone) return E_OUTOFMEMORY;
  clone->position_ = position_;
  *copy = static_cast<IEnumConnections*>(clone);
  return S_OK;
}

}  // namespace framework
