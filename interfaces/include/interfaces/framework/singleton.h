// A class factory that keeps one instance per thread.
#pragma once
#include <ids/framework/singleton.h>
#include <platform/unknown.h>

OVIX_INTERFACE_TYPE ISingleton : IUnknown {
  OVIX_IID(IID_ISingleton);
  // Drops the calling thread's instance when nobody but the factory holds it.
  virtual HRESULT ReleaseInstanceIfUnused() = 0;
};
