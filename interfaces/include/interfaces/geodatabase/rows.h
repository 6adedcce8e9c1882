// The generic row object as a table row, an object of an object class and a feature. The row
// subsystem gives these interfaces their methods; here they name what a row object answers.
#pragma once
#include <ids/geodatabase.h>
#include <ids/strataform.h>
#include <platform/oleauto.h>

// What a row object is, fixed when it is made.
enum ovixObjectState : int32_t {
  ovixObjectStateRow = 0,
  ovixObjectStateObject = 1,
  ovixObjectStateFeature = 2,
};

OVIX_INTERFACE_TYPE IRow : IUnknown {
  OVIX_IID(IID_IRow);
};

OVIX_INTERFACE_TYPE IObject : IRow {
  OVIX_IID(IID_IObject);
};

OVIX_INTERFACE_TYPE IFeature : IObject {
  OVIX_IID(IID_IFeature);
};
