// What the OLE Automation calls know about each VARTYPE: which types a variant may hold and how
// large an array element of each type is.
#pragma once
#include <cstddef>

#include <platform/oleauto.h>

namespace platform {

// Bytes of one array element of type `vt` (no flags), 0 when arrays of that type are not kept.
size_t ArrayElementSize(VARTYPE vt);
// Whether a variant may carry `vt`, flags included.
bool IsValidVariantType(VARTYPE vt);

}  // namespace platform
