// The enumerator of a connection point's live connections. It walks the point's own array (not a
// copy), passing over records whose removal is pending, and keeps the point alive.
#pragma once
#include <framework/connection_point.h>

namespace framework {

class CEnumConnections_ : public Unknown, public IEnumConnections {
 public:
  explicit CEnumConnections_(ConnectionPoint* point);
  ~CEnumConnections_() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"EnumConnections"; }

  HRESULT Next(ULONG count, CONNECTDATA* connections, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumConnections** copy) override;

 private:
  LONG position_ = 0;
  ConnectionPoint* point_;
};

}  // namespace framework
