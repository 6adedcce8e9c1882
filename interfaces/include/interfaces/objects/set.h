// Sets of objects: each object at most once (by identity), walked in the order added.
#pragma once
#include <ids/objects/set.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE ISet : IUnknown {
  OVIX_IID(IID_ISet);
  // Adds the object (a reference is held); an object already held is not added again (S_FALSE).
  virtual HRESULT Add(IUnknown * object) = 0;
  // Removes the object; S_FALSE when it is not held.
  virtual HRESULT Remove(IUnknown * object) = 0;
  virtual HRESULT RemoveAll() = 0;
  // VARIANT_TRUE when the object is held.
  virtual HRESULT Find(IUnknown * object, VARIANT_BOOL * found) = 0;
  // The next member with a reference, S_OK; S_FALSE and null past the last one.
  virtual HRESULT Next(IUnknown * *object) = 0;
  // Restarts the walk at the first member.
  virtual HRESULT Reset() = 0;
  virtual HRESULT get_Count(LONG * count) = 0;
};
