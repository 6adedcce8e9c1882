// GeometryServer: the geometry library's geometry service under recordkit's own class identifier.
// It aggregates the service object and answers its interfaces as its own.
#pragma once
#include <platform/com_ptr.h>

#include <framework/unknown.h>

namespace recordkit {

class GeometryServer final : public framework::Unknown {
 public:
  explicit GeometryServer(IUnknown* outer);

  // IUnknown and IClassID are the framework's; every other interface is the service object's.
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"GeometryServer"; }
  HRESULT GetCLSID(CLSID* clsid) override;

 private:
  // The service object's non-delegating unknown; null when it could not be created.
  ComPtr<IUnknown> inner_;
};

}  // namespace recordkit
