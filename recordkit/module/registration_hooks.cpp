// What recordkit registers beyond its component table: the geodatabase error lookup service, filed
// under the identifier that clients look it up by.
#include <framework/registration_hooks.h>

#include <ids/geodatabase/errors.h>
#include <ids/geodatabase/workspaces.h>

#include <framework/registration.h>

HRESULT RegisterMore(HRESULT tableResult) {
  // The lookup service is filed even when a class failed; its own failure is not reported.
  framework::RegisterELSWithCLSID(CLSID_GeoDatabase, CLSID_GeoDatabaseELS,
                                  L"GeoDatabase Error Lookup Service");
  return tableResult;
}
