// Cancel trackers and progressors: how a long operation learns that its caller wants it to stop,
// and the range of the progress bar the caller shows.
#pragma once
#include <ids/system/track_cancel.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IProgressor : IUnknown {
  OVIX_IID(IID_IProgressor);
  virtual HRESULT Show() = 0;
  virtual HRESULT Hide() = 0;
};

OVIX_INTERFACE_TYPE IStepProgressor : IProgressor {
  OVIX_IID(IID_IStepProgressor);
  virtual HRESULT get_MinRange(LONG * value) = 0;
  virtual HRESULT put_MinRange(LONG value) = 0;
  virtual HRESULT get_MaxRange(LONG * value) = 0;
  virtual HRESULT put_MaxRange(LONG value) = 0;
  virtual HRESULT get_Position(LONG * value) = 0;
  virtual HRESULT put_Position(LONG value) = 0;
  virtual HRESULT Step() = 0;
};

OVIX_INTERFACE_TYPE ITrackCancel : IUnknown {
  OVIX_IID(IID_ITrackCancel);
  // Asks the operation to stop at its next poll.
  virtual HRESULT Cancel() = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT get_Progressor(IProgressor * *progressor) = 0;
  virtual HRESULT putref_Progressor(IProgressor * progressor) = 0;
  // The poll of a running operation: S_OK to go on; any other answer asks it to stop.
  virtual HRESULT Continue(VARIANT_BOOL * goOn) = 0;
};
