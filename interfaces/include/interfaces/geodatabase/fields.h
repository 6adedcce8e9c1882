// Field definitions. The field subsystem gives IField its methods; here it names the element of field arrays.
#pragma once
#include <ids/geodatabase.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IField : IUnknown {
  OVIX_IID(IID_IField);
};
