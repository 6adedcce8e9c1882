// The release of a geodatabase as its workspace reports it: three signed numbers, major, minor and
// bugfix, where a negative bugfix marks a pre-release build of major.minor.
#pragma once
#include <ids/geodatabase/workspace_release.h>
#include <platform/unknown.h>

OVIX_INTERFACE_TYPE IGeodatabaseRelease : IUnknown {
  OVIX_IID(IID_IGeodatabaseRelease);
  virtual HRESULT get_MajorVersion(LONG * major) = 0;
  virtual HRESULT get_MinorVersion(LONG * minor) = 0;
  virtual HRESULT get_BugfixVersion(LONG * bugfix) = 0;
};
