// Utilities of the data elements.
#pragma once
#include <ids/objects/de_gdb_utilities.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IDEGdbUtilities : IUnknown {
  OVIX_IID(IID_IDEGdbUtilities);
  // The display text of a field type (an ovixFieldType value, 0 to 12), such as "Long Integer"; a
  // value outside the enumeration fails with E_INVALIDARG and gives null.
  virtual HRESULT GetFieldTypeDisplayName(LONG fieldType, BSTR * name) = 0;
};
