// Geoprocessing messages: a type, an error code and a description.
#pragma once
#include <ids/objects/gp_message.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IGPMessage : IUnknown {
  OVIX_IID(IID_IGPMessage);
  virtual HRESULT get_Type(LONG * type) = 0;
  virtual HRESULT put_Type(LONG type) = 0;
  virtual HRESULT get_ErrorCode(LONG * code) = 0;
  virtual HRESULT put_ErrorCode(LONG code) = 0;
  // A copy the caller frees; null when none was set.
  virtual HRESULT get_Description(BSTR * text) = 0;
  virtual HRESULT put_Description(BSTR text) = 0;
};
