// Records of record sets. The record-set subsystem gives IRecord its methods; here it names the
// element of record arrays.
#pragma once
#include <ids/geodatabase/records.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IRecord : IUnknown { OVIX_IID(IID_IRecord); };
