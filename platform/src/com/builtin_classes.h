// Classes built into the runtime, found by CoGetClassObject after the classes registered in the
// process and before the registry.
#pragma once
#include <platform/unknown.h>

namespace platform {

// The factory of the standard component-category manager (CLSID_StdComponentCategoriesMgr).
HRESULT CreateCategoryManagerFactory(IClassFactory** factory);
// The factory of the error-records store (CLSID_OVIXExtendedErrorInfo).
HRESULT CreateErrorRecordsFactory(IClassFactory** factory);

}  // namespace platform
